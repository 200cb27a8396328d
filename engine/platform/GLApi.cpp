/*
 * Fills the GL entry-point pointers on Windows from the current context through SDL, and adapts
 * shader headers for desktop GL. The pointers defined at the end start null, so LoadGLFunctions
 * has to run there with a context current before the first GL call; elsewhere it just clears
 * missingOut and returns true. The two string functions touch no GL state.
 */
#include "engine/platform/GLApi.h"

#include <SDL.h>

#include <type_traits>

namespace engine {

#if defined(_WIN32)
namespace {
// Desktop GL before 4.1 has no float form of the depth clear value.
using ClearDepthDouble = void(GL_APIENTRY*)(double);
// Set while loading, before glClearDepthf is pointed at the adapter below, so the adapter has a
// target whenever it is reachable.
ClearDepthDouble clearDepthDouble = nullptr;
void GL_APIENTRY ClearDepthFromDouble(GLfloat depth) {
    clearDepthDouble(depth);
}
}  // namespace
#endif

bool LoadGLFunctions(std::string* missingOut) {
    if (missingOut) missingOut->clear();
#if defined(_WIN32)
    bool complete = true;
    auto load = [&](auto& pointer, const char* name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
            SDL_GL_GetProcAddress(name));
        // Decided at compile time: the adapter has this signature, and assigning it to another
        // pointer type would not compile.
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(pointer)>,
                                     PFNGLCLEARDEPTHFPROC>) {
            if (!pointer) {
                clearDepthDouble =
                    reinterpret_cast<ClearDepthDouble>(SDL_GL_GetProcAddress("glClearDepth"));
                if (clearDepthDouble) pointer = ClearDepthFromDouble;
            }
        }
        // Keeps the first missing name; loading goes on with the rest.
        if (!pointer && complete) {
            complete = false;
            if (missingOut) *missingOut = name;
        }
    };
#define QUADRELLE_GL_LOAD(type, name) load(name, #name);
    QUADRELLE_GL_FUNCTIONS(QUADRELLE_GL_LOAD)
#undef QUADRELLE_GL_LOAD
    return complete;
#else
    return true;
#endif
}

bool IsDesktopGLVersion(std::string_view version) {
    // Matches the prefix only at position 0: "OpenGL ES 3.0" gives false, "3.3.0" true, an empty
    // string false.
    return !version.empty() && version.rfind("OpenGL ES", 0) != 0;
}

std::string DesktopShaderSource(std::string_view source) {
    constexpr std::string_view kEs = "#version 300 es";
    std::string out(source);
    const std::size_t at = out.find_first_not_of(" \t\r\n");
    // Leading blanks are skipped but kept in the result; anything else before the directive
    // returns the source unchanged.
    if (at == std::string::npos || out.compare(at, kEs.size(), kEs) != 0) return out;
    const std::size_t end = at + kEs.size();
    // Only the whole directive: "#version 300 esx" is not it.
    if (end < out.size() && out[end] != '\n' && out[end] != '\r' && out[end] != ' ' &&
        out[end] != '\t')
        return out;
    out.replace(at, kEs.size(), "#version 330 core");
    return out;
}

}  // namespace engine

#if defined(_WIN32)
#define QUADRELLE_GL_DEFINE(type, name) type name = nullptr;
QUADRELLE_GL_FUNCTIONS(QUADRELLE_GL_DEFINE)
#undef QUADRELLE_GL_DEFINE
#endif
