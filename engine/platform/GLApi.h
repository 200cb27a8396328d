// The OpenGL ES 3.0 entry points the renderer calls. Linux links them from the system's GLES
// library. Windows has no such library to link: there each entry point is a pointer, loaded
// from the context made current (LoadGLFunctions), which may be a desktop GL 3.3 core context
// when no ES one is offered; shaders then compile in their desktop form.
#pragma once

#if defined(_WIN32)
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <string>
#include <string_view>

#define QUADRELLE_GL_FUNCTIONS(X)                                  \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                 \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)               \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                 \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                             \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                 \
    X(PFNGLBUFFERDATAPROC, glBufferData)                           \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                     \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCLEARDEPTHFPROC, glClearDepthf)                         \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, glCopyTexSubImage2D)             \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLCULLFACEPROC, glCullFace)                               \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                     \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)           \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                     \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)         \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                       \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)           \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                             \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                             \
    X(PFNGLDISABLEPROC, glDisable)                                 \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                           \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                       \
    X(PFNGLENABLEPROC, glEnable)                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLFINISHPROC, glFinish)                                   \
    X(PFNGLFLUSHPROC, glFlush)                                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
    X(PFNGLFRONTFACEPROC, glFrontFace)                             \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                           \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)               \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                 \
    X(PFNGLGETERRORPROC, glGetError)                               \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)             \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)               \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                         \
    X(PFNGLGETSTRINGPROC, glGetString)                             \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                         \
    X(PFNGLREADPIXELSPROC, glReadPixels)                           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)         \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLTEXSTORAGE2DPROC, glTexStorage2D)                       \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                     \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                             \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                             \
    X(PFNGLUNIFORM2IPROC, glUniform2i)                             \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                             \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                             \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLVIEWPORTPROC, glViewport)

#if defined(_WIN32)
#define QUADRELLE_GL_DECLARE(type, name) extern type name;
QUADRELLE_GL_FUNCTIONS(QUADRELLE_GL_DECLARE)
#undef QUADRELLE_GL_DECLARE
#endif

namespace engine {

// Loads every entry point from the context current on this thread. False when one is missing,
// its name then in missingOut. Where the library is linked there is nothing to load.
bool LoadGLFunctions(std::string* missingOut = nullptr);

// Whether a GL_VERSION string names desktop OpenGL rather than OpenGL ES.
bool IsDesktopGLVersion(std::string_view version);

// The form of a GLSL ES 3.00 shader that desktop GL 3.3 core compiles: its "#version 300 es"
// line becomes "#version 330 core". The precision lines stay: they mean nothing there. A source
// in another form is returned as it is.
std::string DesktopShaderSource(std::string_view source);

}  // namespace engine
