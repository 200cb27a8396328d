/*
 * Turns a pair of GLSL sources into a linked program and logs the driver's message when a stage or
 * the link fails. Build sends both sources through Compile and links the results; BuildOnce
 * remembers in tried_ that an attempt was made, so a failing program is not compiled again each
 * frame. Building, looking up uniforms and destroying all need the current context.
 */
#include "engine/render/GLProgram.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

GLuint Compile(const char* label, GLenum type, const char* source) {
    // A desktop GL context (Windows without an ES one) takes the shaders in their desktop form.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::string desktopSource;
    if (IsDesktopGLVersion(version ? version : "")) {
        // desktopSource owns the converted text, so it has to live until glShaderSource has copied
        // it.
        desktopSource = DesktopShaderSource(source);
        source = desktopSource.c_str();
    }
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte, so that the log prints as an empty string when the driver gives no
    // message.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    QLOG_ERROR("shader '%s' (%s) does not compile: %s", label,
               type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLProgram::~GLProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GLProgram::BuildOnce(const char* label, const char* vertexSource, const char* fragmentSource) {
    if (!tried_) Build(label, vertexSource, fragmentSource);
    return program_ != 0;
}

bool GLProgram::Build(const char* label, const char* vertexSource, const char* fragmentSource) {
    tried_ = true;
    GLuint vs = Compile(label, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(label, GL_FRAGMENT_SHADER, fragmentSource);
    // Checked after both compiles, so that errors in both stages are logged in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // While attached, a shader is only marked for deletion; it goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program_, length, nullptr, log.data());
    QLOG_ERROR("shader '%s' does not link: %s", label, log.data());
    glDeleteProgram(program_);
    program_ = 0;
    return false;
}

GLint GLProgram::Uniform(const char* name) const {
    return glGetUniformLocation(program_, name);
}

}  // namespace engine
