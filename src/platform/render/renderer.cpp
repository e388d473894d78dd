/*
 * Builds and owns the GPU resources that drawing code uses: shader programs, meshes, textures,
 * render textures, the shadow map and streamed vertex buffers. Renderer::create runs State::init,
 * then registers the built-in meshes and the soft particle texture through the same createMesh and
 * createTexture that callers use. The public methods trade plain ids for entries in the maps in
 * State, and an unknown id gives a harmless result (white, zero size, false or nothing). Pictures
 * have their top row first on the CPU and their bottom row first in GL, so uploads and read backs
 * both pass through flipRows. All of it needs a current GL context.
 */
#include "platform/render/renderer.hpp"

#include "platform/render/renderer_state.hpp"

namespace Halvenmark::Fennick::Platform {
namespace {

// Output row y comes from source row height - 1 - y: with height 3, rows 0, 1, 2 are filled from
// 2, 1, 0. Flipping twice restores the picture, so one function serves both directions. Rows are
// taken as tightly packed, with no padding between them.
std::vector<std::uint8_t> flipRows(const std::uint8_t* data, int width, int height, int channels) {
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> out(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(data + static_cast<std::size_t>(height - 1 - y) * row, row, out.data() + static_cast<std::size_t>(y) * row);
    return out;
}

// Changes the texture currently bound to GL_TEXTURE_2D, so bind first. A mipmapped minification
// filter samples correctly only once the texture has its full chain of levels, which is why
// createTexture calls GenerateMipmap as well.
void setSampling(const TextureOptions& o) {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      o.mipmaps ? (o.linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                                : (o.linearFilter ? GL_LINEAR : GL_NEAREST));
    // Magnification reads level 0 only, so GL accepts no mipmap filter here.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.linearFilter ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = o.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

// Red lands in the lowest byte and alpha in the highest, which on a little-endian machine lies in
// memory as r, g, b, a, the order a four-byte colour attribute reads. Channels are clamped, then
// rounded: (1, 0.5, 0, 1) gives the bytes 255, 128, 0, 255 and so 0xFF0080FF.
std::uint32_t packColor(const Color& c) {
    const auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0f)); };
    return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

// Points the per-instance attributes of the bound vertex array at one batch inside a shared
// buffer. The batch start is folded into the byte offsets, so a draw's instance 0 reads element
// firstInstance. The mesh's vertex array must be bound before the call, since GL records these
// pointers in it; createMesh has already enabled the slots and set their divisor.
void bindInstances(GLuint buffer, std::size_t firstInstance) {
    // VertexAttribPointer captures whichever buffer is bound to GL_ARRAY_BUFFER at the time of the
    // call, so this bind has to come before the pointers.
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = firstInstance * sizeof(InstanceData);
    const auto at = [&](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    constexpr auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    // A matrix attribute takes one slot per column: four Vec4 columns for the model matrix here,
    // and three Vec3 columns for the normal matrix below.
    for (GLuint c = 0; c < 4; ++c)
        gl::VertexAttribPointer(kInstanceModelSlot + c, 4, GL_FLOAT, GL_FALSE, stride,
                                at(offsetof(InstanceData, model) + c * sizeof(Vec4)));
    for (GLuint c = 0; c < 3; ++c)
        gl::VertexAttribPointer(kInstanceNormalSlot + c, 3, GL_FLOAT, GL_FALSE, stride,
                                at(offsetof(InstanceData, normal) + c * sizeof(Vec3)));
    gl::VertexAttribPointer(kInstanceColorSlot, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
    gl::VertexAttribPointer(kInstanceEmissionSlot, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, emission)));
}

// Replaces the buffer's contents from offset 0; whatever lay beyond `bytes` stays there as stale
// data, so draws must keep to the count just uploaded. The buffer is left bound to
// GL_ARRAY_BUFFER.
void StreamBuffer::upload(const void* data, std::size_t bytes) {
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
        // Growing at least twofold keeps reallocations rare when sizes creep up: from capacity
        // 1000, a request for 1200 allocates 2000, while one for 5000 allocates exactly 5000. The
        // capacity never shrinks.
        capacity = std::max(bytes, capacity * 2);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// ---- State ------------------------------------------------------------------------
Renderer::State::~State() {
    // The GL context must still be current here. GL ignores the name 0 in its delete calls, so
    // objects whose names are still 0 need no checks.
    for (auto& [id, m] : meshes) destroyMesh(m);
    for (auto& [id, t] : textures) destroyTexture(t);
    gl::DeleteBuffers(1, &instanceStream.vbo);
    for (StreamBuffer* s : {&spriteStream, &uiStream}) {
        gl::DeleteBuffers(1, &s->vbo);
        gl::DeleteVertexArrays(1, &s->vao);
    }
    gl::DeleteVertexArrays(1, &emptyVao);
    gl::DeleteTextures(1, &white);
    gl::DeleteTextures(1, &shadowTexture);
    gl::DeleteFramebuffers(1, &shadowFramebuffer);
    gl::DeleteFramebuffers(1, &sceneFramebuffer);
    gl::DeleteTextures(1, &sceneColor);
    gl::DeleteRenderbuffers(1, &sceneDepth);
}

// Makes the shadow map exist at `size` texels per side, and returns at once if it already does. A
// change of size gives the same texture object new storage, so its name and its framebuffer stay
// valid.
bool Renderer::State::ensureShadowMap(int size, std::string* error) {
    if (shadowTexture && size == shadowSize) return true;
    // Depth texture with hardware comparison.
    if (!shadowTexture) gl::GenTextures(1, &shadowTexture);
    gl::BindTexture(GL_TEXTURE_2D, shadowTexture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // With comparison on, linear filtering lets GL blend the results of neighbouring depth tests,
    // which softens shadow edges.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the outcome of a test instead of a depth: a reference of 0.4 against a
    // stored 0.5 passes and gives 1, while 0.6 fails and gives 0.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadowFramebuffer) gl::GenFramebuffers(1, &shadowFramebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // The framebuffer has depth only, so colour output and reading are switched off; some GL
    // versions treat it as incomplete otherwise.
    gl::DrawBuffer(GL_NONE);
    gl::ReadBuffer(GL_NONE);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (error) *error = "renderer: shadow map framebuffer is incomplete";
        return false;
    }
    // Stored only after the completeness check, so asking again for a size that has just failed
    // tries once more instead of taking the early return.
    shadowSize = size;
    return true;
}

// Keeps one offscreen colour and depth target at the requested pixel size. The objects are
// generated once and only their storage is replaced when the size changes. Leaves framebuffer 0
// bound after a rebuild.
bool Renderer::State::ensureSceneTarget(glm::ivec2 size) {
    if (sceneFramebuffer && size == sceneSize) return true;
    if (!sceneFramebuffer) {
        gl::GenFramebuffers(1, &sceneFramebuffer);
        gl::GenTextures(1, &sceneColor);
        gl::GenRenderbuffers(1, &sceneDepth);
    }
    gl::BindTexture(GL_TEXTURE_2D, sceneColor);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minification filter expects mipmaps, and this texture has only level 0, so the
    // filter must be set for it to be sampled.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Depth goes into a renderbuffer because it is needed only for testing while drawing; unlike
    // the shadow map, it can't be sampled as a texture.
    gl::BindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    // A failed build records size 0, so the next request for a real size doesn't match and builds
    // again.
    sceneSize = complete ? size : glm::ivec2(0);
    return complete;
}

// Frees the GL objects and resets the record, but leaves the map entry to the caller:
// Renderer::destroyMesh erases it, and the destructor lets the whole map go.
void Renderer::State::destroyMesh(GpuMesh& m) {
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
    gl::DeleteVertexArrays(1, &m.vao);
    m = {};
}

// Serves plain and render textures alike, and also a half-built render texture that has no map
// entry yet; the framebuffer and depth buffer are deleted only if they were made.
void Renderer::State::destroyTexture(GpuTexture& t) {
    if (t.framebuffer) gl::DeleteFramebuffers(1, &t.framebuffer);
    if (t.depthBuffer) gl::DeleteRenderbuffers(1, &t.depthBuffer);
    gl::DeleteTextures(1, &t.texture);
    t = {};
}

// Lets drawing code bind a texture without checking the id: 0 and ids already destroyed both give
// the white texel, which leaves a colour multiplied by it unchanged.
GLuint Renderer::State::textureOrWhite(TextureId id) const {
    if (id == 0) return white;
    auto it = textures.find(id);
    return it == textures.end() ? white : it->second.texture;
}

// Creates everything that doesn't depend on the caller's resources. It stops at the first failure
// and returns false; create then drops the State, whose destructor releases what was made so far.
bool Renderer::State::init(std::string* error) {
    using namespace shaders;
    // The numbers tie shader inputs to attribute slots and must match the layouts set elsewhere:
    // slots 0 to 2 and the instance slots in createMesh and bindInstances, and the sprite and
    // interface slots at the end of this function.
    if (!lit.build("lit", kLitVertex, kLitFragment,
                   {{"aPosition", 0}, {"aNormal", 1}, {"aUv", 2}, {"aModel", kInstanceModelSlot},
                    {"aNormalMatrix", kInstanceNormalSlot}, {"aColor", kInstanceColorSlot},
                    {"aEmission", kInstanceEmissionSlot}},
                   error))
        return false;
    if (!shadow.build("shadow", kShadowVertex, kShadowFragment, {{"aPosition", 0}, {"aModel", kInstanceModelSlot}},
                      error))
        return false;
    if (!sky.build("sky", kSkyVertex, kSkyFragment, {}, error)) return false;
    if (!sprite.build("sprite", kSpriteVertex, kSpriteFragment, {{"aPosition", 0}, {"aUv", 1}, {"aColor", 2}}, error))
        return false;
    if (!ui.build("interface", kUiVertex, kUiFragment,
                  {{"aPosition", 0}, {"aUv", 1}, {"aColor", 2}, {"aClip", 3}, {"aCircle", 4}}, error))
        return false;
    gl::GenBuffers(1, &instanceStream.vbo);
    // Sampler uniforms hold texture unit numbers and keep them for the life of the program, so
    // setting them once is enough. A program has to be in use while its uniforms are set. The lit
    // shader reads its texture from unit 0 and the shadow map from unit 1.
    lit.use();
    lit.set("uTexture", 0);
    lit.set("uShadowMap", 1);
    sprite.use();
    sprite.set("uTexture", 0);
    ui.use();
    ui.set("uTexture", 0);

    // A core profile context refuses to draw without a bound vertex array, even when the shader
    // takes no vertex attributes, as with the sky program above.
    gl::GenVertexArrays(1, &emptyVao);

    const std::uint8_t px[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &white);
    gl::BindTexture(GL_TEXTURE_2D, white);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    setSampling({true, false, true});

    // The same size as the default of RenderFrame::shadowMapSize.
    if (!ensureShadowMap(2048, error)) return false;

    // Streamed vertex layouts.
    gl::GenVertexArrays(1, &spriteStream.vao);
    gl::GenBuffers(1, &spriteStream.vbo);
    gl::BindVertexArray(spriteStream.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteStream.vbo);
    // Works on the vertex array and the array buffer bound at the time, so both binds must come
    // before each group of calls.
    const auto attrib = [](GLuint slot, GLint n, GLenum type, GLboolean norm, GLsizei stride, std::size_t offset) {
        gl::EnableVertexAttribArray(slot);
        gl::VertexAttribPointer(slot, n, type, norm, stride, reinterpret_cast<const void*>(offset));
    };
    attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
    attrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), offsetof(SpriteVertex, uv));
    // Four normalised bytes: the shader sees 255 as 1.0. This is the layout packColor produces.
    attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
    gl::GenVertexArrays(1, &uiStream.vao);
    gl::GenBuffers(1, &uiStream.vbo);
    gl::BindVertexArray(uiStream.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiStream.vbo);
    attrib(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, position));
    attrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, uv));
    attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offsetof(UiVertex, color));
    attrib(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, clip));
    attrib(4, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, circle));
    gl::BindVertexArray(0);
    return true;
}

// ---- Renderer -----------------------------------------------------------------------
Renderer::Renderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where renderer_state.hpp makes State a complete type; the unique_ptr can't delete
// an incomplete one.
Renderer::~Renderer() = default;

// Returns null and fills `error` if there is no context or init fails. The GL functions are
// pointers loaded at run time, so a null GetString shows that no context has been set up yet.
std::unique_ptr<Renderer> Renderer::create(std::string* error) {
    if (!gl::GetString) {
        if (error) *error = "renderer: no OpenGL context (create the Window first)";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    if (!state->init(error)) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer(std::move(state)));
    // Built-ins take the first ids, in the order of BuiltinMesh.
    r->state_->nextMesh = 1;
    // Ids match BuiltinMesh only because createMesh hands them out in sequence from 1 and each of
    // these calls succeeds. A rejected mesh wouldn't use up an id, and every later built-in would
    // shift down by one.
    for (MeshId id = 1; id <= kBuiltinMeshCount; ++id) r->createMesh(makeBuiltinMesh(static_cast<BuiltinMesh>(id)));
    Image disc{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Distance from the centre of the 64-pixel square, which lies between pixels 31 and
            // 32, as a fraction of the 32-pixel radius. A corner gives about 1.39, which the next
            // line clamps to alpha 0.
            const float d = glm::length(Vec2(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f)) / 32.0f;
            const float a = clamp01(1.0f - d);
            // The smoothstep curve a * a * (3 - 2a) eases the falloff at both ends: halfway out, a
            // = 0.5 gives 0.5 and is stored as 128. Colour stays white, so only alpha shapes the
            // disc.
            disc.rgba[static_cast<std::size_t>(y * 64 + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * a * (3 - 2 * a) * 255));
        }
    r->state_->softParticle = r->createTexture(disc, {true, true, false});
    return r;
}

// ---- Meshes ---------------------------------------------------------------------------
MeshId Renderer::createMesh(const MeshData& mesh) {
    // Returns 0 for a mesh without indices or with normals or uvs that don't pair up with the
    // positions. The index check matters because the GPU would otherwise read past the vertex
    // buffer; it also rejects any index into a mesh with no vertices.
    const std::size_t n = mesh.positions.size();
    if (mesh.indices.empty() || mesh.normals.size() != n || mesh.uvs.size() != n) return 0;
    for (std::uint32_t i : mesh.indices)
        if (i >= n) return 0;
    struct Vertex {
        Vec3 p, n;
        Vec2 uv;
    };
    std::vector<Vertex> vertices(n);
    for (std::size_t i = 0; i < n; ++i) vertices[i] = {mesh.positions[i], mesh.normals[i], mesh.uvs[i]};

    GpuMesh g;
    // The bounding sphere is centred on the box's centre and reaches the farthest vertex: a 1 x 1
    // x 1 box about the origin gets a radius of about 0.87.
    const Bounds b = mesh.bounds();
    g.center = b.center;
    for (const Vec3& p : mesh.positions) g.radius = std::max(g.radius, glm::length(p - b.center));
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                   GL_STATIC_DRAW);
    // The element buffer binding is stored in the vertex array, so it must be made while g.vao is
    // bound. Unbinding the vertex array at the end keeps later buffer binds from changing this
    // mesh.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    for (GLuint slot = 0; slot < 3; ++slot) gl::EnableVertexAttribArray(slot);
    // Per-instance slots; their pointers are set for each batch (bindInstances).
    for (GLuint slot = kInstanceModelSlot; slot <= kInstanceEmissionSlot; ++slot) {
        gl::EnableVertexAttribArray(slot);
        // Divisor 1 advances these attributes once per instance instead of once per vertex.
        gl::VertexAttribDivisor(slot, 1);
    }
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, p)));
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, n)));
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    gl::BindVertexArray(0);
    // Ids only count up and aren't reused, so a handle kept after destroyMesh finds nothing
    // instead of someone else's mesh.
    const MeshId id = state_->nextMesh++;
    state_->meshes[id] = g;
    return id;
}

std::optional<MeshId> Renderer::loadMesh(const std::string& path, std::string* error) {
    auto data = loadObj(path, error);
    if (!data) return std::nullopt;
    MeshId id = createMesh(*data);
    // createMesh reports every rejection as 0, so this one message covers all of its checks.
    if (!id) {
        if (error) *error = path + ": mesh has no usable triangles";
        return std::nullopt;
    }
    return id;
}

void Renderer::destroyMesh(MeshId id) {
    // Covers 0 as well as the built-ins, which last as long as the renderer.
    if (id <= kBuiltinMeshCount) return;
    auto it = state_->meshes.find(id);
    if (it == state_->meshes.end()) return;
    state_->destroyMesh(it->second);
    state_->meshes.erase(it);
}

bool Renderer::hasMesh(MeshId id) const { return state_->meshes.contains(id); }

// ---- Textures -------------------------------------------------------------------------
TextureId Renderer::createTexture(const Image& image, const TextureOptions& options) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return 0;
    GpuTexture t;
    t.width = image.width;
    t.height = image.height;
    t.mipmaps = options.mipmaps;
    const auto rows = flipRows(image.rgba.data(), image.width, image.height, 4);
    gl::GenTextures(1, &t.texture);
    gl::BindTexture(GL_TEXTURE_2D, t.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    setSampling(options);
    // Builds the smaller levels from level 0, so it must follow the upload.
    if (options.mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
    const TextureId id = state_->nextTexture++;
    state_->textures[id] = t;
    return id;
}

std::optional<TextureId> Renderer::loadTexture(const std::string& path, std::string* error,
                                               const TextureOptions& options) {
    auto image = loadImage(path, error);
    if (!image) return std::nullopt;
    // Checked before the upload because GL would only raise an error flag for an oversized image
    // and leave the texture without storage.
    GLint limit = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (image->width > limit || image->height > limit) {
        if (error)
            *error = path + ": image " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                     " is larger than the GPU's " + std::to_string(limit) + " px limit";
        return std::nullopt;
    }
    return createTexture(*image, options);
}

// Overwrites the pixels in place, keeping the id and storage. That works only at the same size, so
// a different size returns false, as do render textures and unknown ids.
bool Renderer::updateTexture(TextureId id, const Image& image) {
    auto it = state_->textures.find(id);
    if (it == state_->textures.end() || it->second.framebuffer || image.width != it->second.width ||
        image.height != it->second.height || image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return false;
    const auto rows = flipRows(image.rgba.data(), image.width, image.height, 4);
    gl::BindTexture(GL_TEXTURE_2D, it->second.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // The smaller levels still hold the old picture until they are rebuilt.
    if (it->second.mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
    return true;
}

// Turns the atlas's one-byte coverage into white pixels with that coverage as alpha, so the text's
// own colour can tint them. If the alpha array doesn't fit width * height, createTexture returns
// 0.
TextureId Renderer::createFontTexture(const FontAtlas& atlas) {
    Image image;
    image.width = atlas.width;
    image.height = atlas.height;
    image.rgba.resize(atlas.alpha.size() * 4);
    for (std::size_t i = 0; i < atlas.alpha.size(); ++i) {
        image.rgba[4 * i + 0] = image.rgba[4 * i + 1] = image.rgba[4 * i + 2] = 255;
        image.rgba[4 * i + 3] = atlas.alpha[i];
    }
    return createTexture(image, {true, false, false});
}

// Render textures draw their ids from the same counter and map as images, so they can be used
// wherever a TextureId is sampled. Their non-zero framebuffer tells them apart in updateTexture
// and readPixels.
std::optional<TextureId> Renderer::createRenderTexture(int width, int height, int depthBits, std::string* error) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || (depthBits != 0 && depthBits != 16 && depthBits != 24)) {
        if (error)
            *error = "render texture " + std::to_string(width) + " x " + std::to_string(height) + " with " +
                     std::to_string(depthBits) + " depth bits: size must be 1..8192 and depth 0, 16 or 24";
        return std::nullopt;
    }
    GpuTexture t;
    t.width = width;
    t.height = height;
    gl::GenTextures(1, &t.texture);
    gl::BindTexture(GL_TEXTURE_2D, t.texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setSampling({true, false, false});
    gl::GenFramebuffers(1, &t.framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    // With 0 depth bits no depth buffer is attached, and GL then treats the depth test as always
    // passing.
    if (depthBits) {
        gl::GenRenderbuffers(1, &t.depthBuffer);
        gl::BindRenderbuffer(GL_RENDERBUFFER, t.depthBuffer);
        gl::RenderbufferStorage(GL_RENDERBUFFER, depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width, height);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthBuffer);
    }
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // `t` isn't in the map yet, so nothing else would free its objects.
        state_->destroyTexture(t);
        if (error) *error = "render texture " + std::to_string(width) + " x " + std::to_string(height) + ": framebuffer incomplete";
        return std::nullopt;
    }
    const TextureId id = state_->nextTexture++;
    state_->textures[id] = t;
    return id;
}

// Ids still held in frame descriptions then draw as white through textureOrWhite.
void Renderer::destroyTexture(TextureId id) {
    auto it = state_->textures.find(id);
    if (it == state_->textures.end()) return;
    state_->destroyTexture(it->second);
    state_->textures.erase(it);
}

TextureId Renderer::softParticleTexture() const { return state_->softParticle; }

// Gives (0, 0) for id 0 and unknown ids, so check before dividing by it.
Vec2 Renderer::textureSize(TextureId id) const {
    auto it = state_->textures.find(id);
    if (it == state_->textures.end()) return Vec2(0);
    return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
}

// Blocks until the GPU has completed all commands issued so far.
void Renderer::finish() { gl::Finish(); }

// Each GetError call returns one pending flag and clears it, so the loop empties them all. The cap
// of 1000 ends it when GetError keeps failing, as it can without a usable context.
int Renderer::takeGlErrors() {
    int count = 0;
    while (gl::GetError() != GL_NO_ERROR && count < 1000) ++count;
    return count;
}

// ---- Read back --------------------------------------------------------------------------
Image Renderer::readPixels(TextureId target) const {
    Image image;
    GLint viewport[4] = {0, 0, 0, 0};
    if (target) {
        auto it = state_->textures.find(target);
        if (it == state_->textures.end() || !it->second.framebuffer) return image;
        gl::BindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
        gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
        viewport[2] = it->second.width;
        viewport[3] = it->second.height;
    } else {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        // The back buffer's contents are undefined after a buffer swap, so the screen should be
        // read after drawing and before presenting.
        gl::ReadBuffer(GL_BACK);
        viewport[2] = state_->lastScreen.x;
        viewport[3] = state_->lastScreen.y;
    }
    if (viewport[2] <= 0 || viewport[3] <= 0) return image;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(viewport[2]) * static_cast<std::size_t>(viewport[3]) * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    image.width = viewport[2];
    image.height = viewport[3];
    // ReadPixels delivers the bottom row first; Image and the PNG writer get the top row first.
    image.rgba = flipRows(rows.data(), image.width, image.height, 4);
    return image;
}

bool Renderer::screenshot(const std::string& path, std::string* error) const {
    Image image = readPixels(0);
    if (image.empty()) {
        if (error) *error = path + ": nothing has been rendered to the screen yet";
        return false;
    }
    // Blending leaves arbitrary alpha in the back buffer, which would make parts of the saved PNG
    // see-through. Alpha is every fourth byte, starting at index 3.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return writePng(path, image, error);
}

}  // namespace Halvenmark::Fennick::Platform
