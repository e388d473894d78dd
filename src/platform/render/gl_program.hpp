#pragma once
// A linked GLSL program with its uniform locations looked up once.

#include "platform/math.hpp"
#include "platform/render/gl_api.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

namespace Halvenmark::Fennick::Platform {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(GlProgram&& o) noexcept : id_(o.id_), locations_(std::move(o.locations_)) { o.id_ = 0; }
    GlProgram& operator=(GlProgram&& o) noexcept;

    struct Attribute {
        const char* name;
        GLuint slot;  // a matrix attribute takes one slot per column from here
    };
    // Compiles and links; `name` prefixes errors.
    bool build(const std::string& name, const char* vertex, const char* fragment,
               std::initializer_list<Attribute> attributes, std::string* error);
    void use() const { gl::UseProgram(id_); }
    GLint location(const char* uniform);

    void set(const char* n, int v) { gl::Uniform1i(location(n), v); }
    void set(const char* n, float v) { gl::Uniform1f(location(n), v); }
    void set(const char* n, const Vec2& v) { gl::Uniform2f(location(n), v.x, v.y); }
    void set(const char* n, const Vec3& v) { gl::Uniform3f(location(n), v.x, v.y, v.z); }
    void set(const char* n, const Vec4& v) { gl::Uniform4f(location(n), v.x, v.y, v.z, v.w); }
    void set(const char* n, const Color& c) { gl::Uniform4f(location(n), c.r, c.g, c.b, c.a); }
    void set(const char* n, const Mat3& m) { gl::UniformMatrix3fv(location(n), 1, GL_FALSE, &m[0][0]); }
    void set(const char* n, const Mat4& m) { gl::UniformMatrix4fv(location(n), 1, GL_FALSE, &m[0][0]); }

private:
    // Looked up by the caller's string literal without building a std::string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations_;
};

// Shader sources (shaders.cpp).
namespace shaders {
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
}  // namespace shaders

}  // namespace Halvenmark::Fennick::Platform
