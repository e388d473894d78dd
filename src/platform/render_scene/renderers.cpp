/*
 * Loads mesh files, converts material assets into per-draw materials and turns mesh, mannequin and
 * decal components into entries of the frame's lists. Enabled renderers and lights enter
 * themselves in the scene's render system and leave it when disabled or destroyed. Each draw
 * method resolves its material through a shared helper, which takes the converted asset from the
 * cache and applies the component's tint. Mannequins are built from capsules between bones, found
 * by walking the transform hierarchy at every draw.
 */
#include "platform/render_scene/frame_context.hpp"

#include "platform/animation_scene/animation_controller.hpp"
#include "platform/json_text.hpp"
#include "platform/registration.hpp"
#include "platform/render_scene/renderers.hpp"
#include "platform/runtime.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Halvenmark::Fennick::Platform {

// ---- Mesh files --------------------------------------------------------------------------
bool Mesh::loadFile(Mesh& mesh, const std::filesystem::path& file, std::string& error) {
    std::string text;
    // The read is limited to kMaxAssetFileBytes; on failure the error text comes from the reader.
    if (!readFileBounded(file, kMaxAssetFileBytes, text, error)) return false;
    const std::string name = file.filename().string();
    std::string why;
    auto data = parseObj(text, name, &why);
    if (!data) {
        // "name:12: problem" -> "line 12: problem"; the load error names the file.
        if (why.starts_with(name + ":")) why = why.substr(name.size() + 1);
        // The cast is needed because isdigit is undefined for negative char values. A message
        // without a line number only loses its leading space.
        if (!why.empty() && std::isdigit(static_cast<unsigned char>(why[0]))) why = "line " + why;
        else if (why.starts_with(" ")) why = why.substr(1);
        error = why;
        return false;
    }
    // The mesh is touched only after a successful parse, so a failed load leaves its earlier data
    // in place.
    mesh.data_ = std::move(*data);
    return true;
}

// ---- Materials -----------------------------------------------------------------------------
namespace {

BlendMode blendFromFactors(int src, int dst) {
    constexpr int kOne = 1, kZero = 0, kSrcAlpha = 5, kOneMinusSrcAlpha = 10;
    if (src == kOne && dst == kZero) return BlendMode::Opaque;
    if (src == kSrcAlpha && dst == kOneMinusSrcAlpha) return BlendMode::Alpha;
    if (src == kOne && dst == kOneMinusSrcAlpha) return BlendMode::Premultiplied;
    if ((src == kOne || src == kSrcAlpha) && dst == kOne) return BlendMode::Additive;
    // Any other pair of factors falls back to Auto, which leaves the choice to the keywords and
    // later stages.
    return BlendMode::Auto;
}

Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

const DrawMaterial& MaterialCache::get(const Material& asset, ResourceCache& resources) {
    // Index in the upper half, generation in the lower, so an asset that reuses a slot does not
    // get the entry of the one before it.
    const std::uint64_t key = static_cast<std::uint64_t>(asset.handle().index) << 32 | asset.handle().generation;
    auto [it, added] = entries_.try_emplace(key);
    // Already converted since the last clear(); changes made to the asset in between show up only
    // after the next one. References handed out stay valid while further entries are added, as
    // unordered_map does not move its elements.
    if (!added) return it->second;
    DrawMaterial& m = it->second;
    m.color = asset.color;
    // A render texture wins over the main texture when both are set.
    if (asset.renderTexture) m.texture = resources.renderTexture(*asset.renderTexture);
    else if (asset.mainTexture) m.texture = resources.texture(*asset.mainTexture);
    m.renderQueue = asset.renderQueue;
    if (asset.isKeywordEnabled("_ALPHATEST_ON")) m.keywords |= kAlphaTest;
    if (asset.isKeywordEnabled("_ALPHABLEND_ON")) m.keywords |= kAlphaBlend;
    if (asset.isKeywordEnabled("_ALPHAPREMULTIPLY_ON")) m.keywords |= kAlphaPremultiply;
    if (asset.shader.find("Unlit") != std::string::npos) m.keywords |= kUnlit;
    // -1 stands for "not set". Both factors must be present, or the blend keeps its default.
    const int src = asset.getInt("_SrcBlend", -1), dst = asset.getInt("_DstBlend", -1);
    if (src >= 0 && dst >= 0) m.blend = blendFromFactors(src, dst);
    if (const int z = asset.getInt("_ZWrite", -1); z >= 0) m.depthWrite = z ? Toggle::On : Toggle::Off;
    return m;
}

DrawMaterial drawMaterial(const Material* asset, const Color& tint, FrameContext& context) {
    if (!asset) {
        DrawMaterial m;
        m.color = tint;
        return m;
    }
    // Taken as a copy: tinting the cached entry itself would colour every other item that uses the
    // same asset.
    DrawMaterial m = context.materials.get(*asset, context.resources);
    m.color = m.color * tint;
    return m;
}

BlendMode blendedMode(const DrawMaterial& m) {
    // Opaque is overruled as well as Auto, since these items are always blended.
    if (m.blend != BlendMode::Auto && m.blend != BlendMode::Opaque) return m.blend;
    if (m.keywords & kAlphaPremultiply) return BlendMode::Premultiplied;
    return BlendMode::Alpha;
}

// ---- Registration with the scene ---------------------------------------------------------------
void RenderSystem::add(Renderable& r) {
    // registered_ holds the renderer's slot in the list, which makes adding twice harmless and
    // removal possible without a search.
    if (r.registered_ != Renderable::kNotRegistered) return;
    r.registered_ = renderables_.size();
    renderables_.push_back(&r);
}
void RenderSystem::remove(Renderable& r) {
    if (r.registered_ == Renderable::kNotRegistered) return;
    // The last renderer fills the gap: removing A from A, B, C gives C, B, with C now at slot 0.
    // The list therefore keeps no fixed order. The removed one's own mark must be reset last,
    // because it may itself be the last entry.
    Renderable* last = renderables_.back();
    renderables_[r.registered_] = last;
    last->registered_ = r.registered_;
    renderables_.pop_back();
    r.registered_ = Renderable::kNotRegistered;
}
void RenderSystem::add(Light& l) {
    if (std::find(lights_.begin(), lights_.end(), &l) == lights_.end()) lights_.push_back(&l);
}
void RenderSystem::remove(Light& l) { std::erase(lights_, &l); }

// Overrides have to call this, as the trail and particle systems do, or the renderer is not
// registered.
void Renderable::onEnable() { scene()->system<RenderSystem>().add(*this); }
void Renderable::onDisable() {
    // Unlike enabling, this only looks the system up, and does nothing when there is none.
    if (auto* s = scene()->findSystem<RenderSystem>()) s->remove(*this);
}
// The qualified name skips overrides in derived classes. After an ordinary disable the removal
// finds the renderer unregistered and returns.
void Renderable::onDestroy() { Renderable::onDisable(); }

void Light::onEnable() { scene()->system<RenderSystem>().add(*this); }
void Light::onDisable() {
    if (auto* s = scene()->findSystem<RenderSystem>()) s->remove(*this);
}
void Light::onDestroy() { Light::onDisable(); }

// ---- Meshes ----------------------------------------------------------------------------------
namespace {

BuiltinMesh builtinOf(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box: return BuiltinMesh::Box;
        case MeshShape::Sphere: return BuiltinMesh::Sphere;
        case MeshShape::Capsule: return BuiltinMesh::Capsule;
        case MeshShape::Cylinder: return BuiltinMesh::Cylinder;
        case MeshShape::Plane: return BuiltinMesh::Plane;
        case MeshShape::Quad: return BuiltinMesh::Quad;
    }
    return BuiltinMesh::Box;
}

MeshDraw meshDraw(const Renderable& r, MeshId mesh, const Mat4& world, FrameContext& context) {
    MeshDraw d;
    d.mesh = mesh;
    d.world = world;
    d.layer = r.object().layer();
    d.material = drawMaterial(r.material.get(), r.color, context);
    d.castShadows = r.castShadows;
    d.receiveShadows = r.receiveShadows;
    return d;
}

}  // namespace

Mat4 MeshRenderer::worldMatrix() const {
    // Applied to a vertex from right to left: size first, then offset, then the object's
    // transform. The offset is thus in object units and not stretched by size.
    return glm::scale(glm::translate(transform().localToWorldMatrix(), offset), size);
}

// Bounds in the object's space, before its transform but with size and offset applied. A capsule
// of size (2, 1, 2) at offset (0, 1, 0) gets centre (0, 1, 0) and extents (1, 1, 1).
bool MeshRenderer::localBounds(Bounds& out) const {
    Bounds unit;  // the shape at size 1
    if (const Mesh* m = mesh.get()) {
        unit = m->data().bounds();
    } else {
        switch (shape) {
            case MeshShape::Box: unit.extents = Vec3(0.5f); break;
            case MeshShape::Sphere: unit.extents = Vec3(0.5f); break;
            case MeshShape::Capsule:
            case MeshShape::Cylinder: unit.extents = Vec3(0.5f, 1, 0.5f); break;
            case MeshShape::Plane: unit.extents = Vec3(5, 0, 5); break;
            case MeshShape::Quad: unit.extents = Vec3(0.5f, 0.5f, 0); break;
        }
    }
    out.center = offset + unit.center * size;
    // abs keeps the extents positive when a negative size mirrors the mesh.
    out.extents = glm::abs(unit.extents * size);
    return true;
}

void MeshRenderer::draw(FrameContext& context) const {
    const MeshId id = mesh ? context.resources.mesh(*mesh) : meshId(builtinOf(shape));
    // An id of 0 means there is no mesh to draw.
    if (id == 0) return;
    context.frame.meshes.push_back(meshDraw(*this, id, worldMatrix(), context));
}

// ---- Mannequins ------------------------------------------------------------------------------
namespace {

// With a skeleton its bone names decide (bones may carry hit volumes and
// bodies); without one a bone is a bare transform.
bool isBone(const Transform& t, const Skeleton* skeleton) {
    const SceneObject& o = t.object();
    if (!o.activeInHierarchy()) return false;
    // A component count of 1 is the transform alone.
    return skeleton ? skeleton->findBone(o.name()) >= 0 : o.components().size() == 1;
}

// The skeleton's bones mapped to humanoid finger bones.
bool isFinger(const Transform& t, const Skeleton* skeleton) {
    if (!skeleton) return false;
    const int bone = skeleton->findBone(t.object().name());
    if (bone < 0) return false;
    // Relies on the finger bones lying next to each other in HumanBone, from the left thumb to the
    // right little finger.
    for (int h = static_cast<int>(HumanBone::LeftThumbProximal); h <= static_cast<int>(HumanBone::RightLittleDistal); ++h)
        if (skeleton->humanBone(static_cast<HumanBone>(h)) == bone) return true;
    return false;
}

// Adds one segment from this bone to each child bone, then descends. A child that is not a bone
// ends its branch, so bones below it are not reached. The child decides the thickness: the segment
// leading to a finger bone is already thin.
void collectSegments(const Transform& bone, const Skeleton* skeleton, float radius, float fingerRadius,
                     std::vector<MannequinRenderer::Segment>& out) {
    const Vec3 from = bone.position();
    for (const Transform* child : bone.children()) {
        if (!isBone(*child, skeleton)) continue;
        out.push_back({from, child->position(), isFinger(*child, skeleton) ? fingerRadius : radius});
        collectSegments(*child, skeleton, radius, fingerRadius, out);
    }
}

}  // namespace

const Skeleton* MannequinRenderer::boneNames() const {
    const SkeletonAsset* asset = skeleton.get();
    // Without a skeleton of its own, the mannequin uses the avatar of an animation controller
    // found through getComponent.
    if (!asset)
        if (const auto* animation = getComponent<AnimationController>()) asset = animation->avatar.get();
    // With null, isBone() goes by bare transforms and isFinger() finds no fingers.
    if (!asset || !scene() || !scene()->runtime()) return nullptr;
    AssetError ignored;  // the animation controller reports a broken skeleton
    return asset->get(scene()->runtime()->assets(), ignored).get();
}

Transform* MannequinRenderer::findRoot() const {
    if (rootBone) return rootBone.get();
    // An assigned root bone comes first; the name is searched below this object only when none is
    // set.
    return rootBoneName.empty() ? nullptr : transform().findDeep(rootBoneName);
}

void MannequinRenderer::segments(std::vector<Segment>& out) const {
    if (const Transform* root = findRoot(); root && root->object().activeInHierarchy())
        collectSegments(*root, boneNames(), boneRadius, fingerRadius, out);
}

void MannequinRenderer::segments(std::vector<std::pair<Vec3, Vec3>>& out) const {
    // Scratch storage kept between calls to save allocations, hence the clear. Results are
    // appended to out, whose earlier content stays.
    thread_local std::vector<Segment> all;
    all.clear();
    segments(all);
    for (const Segment& s : all) out.emplace_back(s.from, s.to);
}

void MannequinRenderer::draw(FrameContext& context) const {
    // Resolved once and copied for each part, so all capsules and the head share material, layer
    // and shadow settings.
    const MeshDraw look = meshDraw(*this, meshId(BuiltinMesh::Capsule), Mat4(1), context);
    const Transform* root = findRoot();
    if (!root) {
        // Without a root bone a single upright capsule stands in for the body, unless its height
        // is zero or less.
        if (standInHeight <= 0) return;
        MeshDraw body = look;
        body.world = segmentMatrix(transform().position(), transform().position() + transform().up() * standInHeight,
                                   standInRadius);
        context.frame.meshes.push_back(body);
        return;
    }
    thread_local std::vector<Segment> bones;
    bones.clear();
    segments(bones);
    for (const Segment& s : bones) {
        // Bones at the same spot give no direction to align a capsule with.
        if (glm::length(s.to - s.from) < 1e-4f) continue;
        MeshDraw d = look;
        d.world = segmentMatrix(s.from, s.to, s.radius);
        context.frame.meshes.push_back(d);
    }
    const Transform* head = root->object().name() == headBone ? root : root->findDeep(headBone);
    if (head && headRadius > 0 && head->object().activeInHierarchy()) {
        MeshDraw d = look;
        d.mesh = meshId(BuiltinMesh::Sphere);
        // The sphere mesh has radius 0.5, so a headRadius of 0.1 needs a scale of 0.2. Raising the
        // centre by the radius lets the sphere rest on the head bone.
        d.world = glm::scale(glm::translate(Mat4(1), head->position() + head->up() * headRadius), Vec3(headRadius * 2));
        context.frame.meshes.push_back(d);
    }
}

// ---- Decals ----------------------------------------------------------------------------------
void ProjectorDecal::draw(FrameContext& context) const {
    const DrawMaterial m = drawMaterial(material.get(), color, context);
    Decal d;
    // Only width and height follow size; the depth comes from the object's own scale.
    d.projector = glm::scale(transform().localToWorldMatrix(), Vec3(size, 1));
    // The decal's own texture wins over the material's.
    d.texture = texture ? context.resources.texture(*texture) : m.texture;
    d.color = m.color;
    d.layer = object().layer();
    // A negative queue means none was chosen; decals then use 2500, below the 3000 that lines and
    // particles fall back to.
    d.renderQueue = m.renderQueue >= 0 ? m.renderQueue : 2500;
    context.frame.decals.push_back(d);
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_ASSET(Halvenmark::Fennick::Platform::Mesh)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::MeshRenderer)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::MannequinRenderer)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::ProjectorDecal)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Light)
