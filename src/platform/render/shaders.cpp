/*
 * Compiles and links GLSL programs, and holds the GLSL for lit meshes, their shadow pass, the sky,
 * sprites and the UI. build() compiles both stages, binds the attribute slots, links, and swaps
 * the new program in only after the link succeeds, so a failed build leaves the earlier program in
 * use. location() then looks uniforms up by name and remembers the answers until the next build().
 * Attribute names given to build() have to match the `in` names of the vertex source. The GL
 * calls, those in the destructor included, need the owning context to be current.
 */
#include "platform/render/gl_program.hpp"

#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- GlProgram ----------------------------------------------------------------------
GlProgram::~GlProgram() {
    if (id_) gl::DeleteProgram(id_);
}

// Zeroing o.id_ leaves one owner, so o's destructor does not delete the program taken over.
// Without the self check a self-move would delete the program and lose its id.
GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        if (id_) gl::DeleteProgram(id_);
        id_ = o.id_;
        locations_ = std::move(o.locations_);
        o.id_ = 0;
    }
    return *this;
}

namespace {

// Returns a shader the caller must delete, or 0 with the driver's log in *error; nothing is left
// allocated on failure.
GLuint compile(GLenum type, const char* source, const std::string& name, std::string* error) {
    GLuint s = gl::CreateShader(type);
    gl::ShaderSource(s, 1, &source, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminating zero and is 0 when there is no log. One
        // zeroed byte at least keeps log.data() a valid empty string.
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        gl::GetShaderInfoLog(s, length, nullptr, log.data());
        if (error)
            *error = name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log.data();
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool GlProgram::build(const std::string& name, const char* vertex, const char* fragment,
                      std::initializer_list<Attribute> attributes, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        gl::DeleteShader(vs);
        return false;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, vs);
    gl::AttachShader(p, fs);
    // Slots take effect at the next link, so this has to come before LinkProgram. A matrix fills
    // one slot per column: aModel at 3 takes 3 to 6, which is why aNormalMatrix starts at 7.
    for (const Attribute& a : attributes) gl::BindAttribLocation(p, a.slot, a.name);
    gl::LinkProgram(p);
    // Attached shaders are only marked here and go away with the program, also when the link
    // failed and p is deleted below.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        gl::GetProgramInfoLog(p, length, nullptr, log.data());
        if (error) *error = name + " program: " + log.data();
        gl::DeleteProgram(p);
        return false;
    }
    if (id_) gl::DeleteProgram(id_);
    id_ = p;
    // Locations belong to one link; kept ones could address other uniforms in the new program.
    locations_.clear();
    return true;
}

// Names that the linked program does not use give -1, which is cached too; GL ignores uniform
// writes to -1.
GLint GlProgram::location(const char* uniform) {
    auto it = locations_.find(std::string_view(uniform));
    if (it != locations_.end()) return it->second;
    GLint l = gl::GetUniformLocation(id_, uniform);
    locations_.emplace(uniform, l);
    return l;
}

// ---- Sources --------------------------------------------------------------------------
namespace shaders {

// uUvTransform scales by xy, then shifts by zw: uv 0.25 with scale 2 and shift 0.5 becomes 1.0.
// Colour and emission are flat because they are constant over an instance.
const char* const kLitVertex = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in mat4 aModel;          // per instance from here on
in mat3 aNormalMatrix;
in vec4 aColor;
in vec3 aEmission;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPosition;
flat out vec4 vColor;
flat out vec3 vEmission;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vNormal = aNormalMatrix * aNormal;
    vColor = aColor;
    vEmission = aEmission;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vLightPosition = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// shadowFactor() maps light clip space to 0..1 and treats points outside the map as lit. The bias
// grows from 0.0015 facing the light to 0.0045 at grazing angles, against self-shadowing. Four
// taps half a texel off are averaged: two lit taps at strength 0.8 give mix(1, 0.5, 0.8) = 0.6.
// Normals flip on back faces, so both sides take light. Emission is added before premultiplying,
// so it fades with alpha.
const char* const kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPosition;
flat in vec4 vColor;
flat in vec3 vEmission;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uUnlit;
uniform int uAlphaTest;
uniform int uPremultiply;
uniform int uShadows;
uniform float uCutoff;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColor;

float shadowFactor(float ndotl) {
    vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - ndotl);
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2((i & 1) == 0 ? -0.5 : 0.5, (i & 2) == 0 ? -0.5 : 0.5) * uShadowTexel;
        lit += texture(uShadowMap, vec3(p.xy + o, p.z - bias));
    }
    return mix(1.0, lit * 0.25, uShadowStrength);
}

void main() {
    vec4 albedo = texture(uTexture, vUv) * vColor;
    if (uAlphaTest != 0 && albedo.a < uCutoff) discard;
    vec3 rgb = albedo.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndotl = max(dot(n, uToLight), 0.0);
        float shadow = (uShadows != 0 && ndotl > 0.0) ? shadowFactor(ndotl) : 1.0;
        rgb = albedo.rgb * (uAmbient + uLightColor * ndotl * shadow);
    }
    rgb += vEmission;
    if (uPremultiply != 0) rgb *= albedo.a;
    fragColor = vec4(rgb, albedo.a);
}
)";

// Applies the same model and light matrices as kLitVertex; if they differed, the depths compared
// in shadowFactor() would not agree.
const char* const kShadowVertex = R"(#version 330 core
in vec3 aPosition;
in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

// Depth is written without any fragment output, so the body stays empty.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Vertex ids 0, 1, 2 give (-1,-1), (3,-1), (-1,3), one triangle that covers the screen without a
// vertex buffer. Depth lands on the far plane at 1, so a depth test against a buffer cleared to 1
// must accept equal values.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID & 1) == 0 ? -1.0 : 3.0, (gl_VertexID & 2) == 0 ? -1.0 : 3.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray runs from the near to the far point of the pixel, so the camera's position cancels
// out. Upwards, d.y = 0.25 is already halfway to the zenith colour; downwards, the ground colour
// is reached in full at d.y = -1/6.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(d.y)) : mix(uHorizon, uGround, min(1.0, -d.y * 6.0));
    fragColor = vec4(c, 1.0);
}
)";

// There is no model matrix: positions arrive in world space.
const char* const kSpriteVertex = R"(#version 330 core
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The threshold lies below 1/255, so the faintest 8-bit alpha step still draws while emptier
// pixels write neither colour nor depth.
const char* const kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// vLocal keeps the position from before uTransform, so clip and circle are tested in the units of
// aPosition. Flat values come from one vertex per triangle, so its vertices must all carry the
// same ones.
const char* const kUiVertex = R"(#version 330 core
in vec2 aPosition;
in vec2 aUv;
in vec4 aColor;
in vec4 aClip;
in vec3 aCircle;
uniform mat4 uTransform;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vClip;
flat out vec3 vCircle;
void main() {
    vLocal = aPosition;
    vUv = aUv;
    vColor = aColor;
    vClip = aClip;
    vCircle = aCircle;
    gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

// A negative clip width turns clipping off. The circle's edge fades over one unit: with radius 10,
// coverage is 1 at distance 9.5, 0.5 at 10 and 0 at 10.5.
const char* const kUiFragment = R"(#version 330 core
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vClip;
flat in vec3 vCircle;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    if (vClip.z >= 0.0 && (vLocal.x < vClip.x || vLocal.y < vClip.y || vLocal.x > vClip.x + vClip.z ||
                           vLocal.y > vClip.y + vClip.w)) discard;
    vec4 c = texture(uTexture, vUv) * vColor;
    if (vCircle.z > 0.0) c.a *= clamp(vCircle.z - distance(vLocal, vCircle.xy) + 0.5, 0.0, 1.0);
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

}  // namespace shaders
}  // namespace Halvenmark::Fennick::Platform
