/*
 * Defines the OpenGL function pointers as null and fills them through SDL. Both steps expand the
 * same list, so a new entry is defined and loaded together.
 */
#include "platform/render/gl_api.hpp"

#include <SDL.h>

namespace Halvenmark::Fennick::Platform::gl {

#define FENNICK_GL_DEFINE(type, name) type name = nullptr;
FENNICK_GL_FUNCTIONS(FENNICK_GL_DEFINE)
#undef FENNICK_GL_DEFINE

bool loadGl(std::string* error) {
// Stops at the first missing name; pointers before it stay set and later ones are not touched.
#define FENNICK_GL_LOAD(type, name)                                                       \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                      \
    if (!name) {                                                                           \
        if (error) *error = "OpenGL: function gl" #name " is not available";               \
        return false;                                                                      \
    }
    FENNICK_GL_FUNCTIONS(FENNICK_GL_LOAD)
#undef FENNICK_GL_LOAD
    return true;
}

}  // namespace Halvenmark::Fennick::Platform::gl
