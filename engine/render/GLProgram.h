// A linked GLSL ES 3.00 program and its uniform locations, looked up once by name.
#pragma once

#include <string>

#include "engine/platform/GLApi.h"

namespace engine {

class GLProgram {
public:
    GLProgram() = default;
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;
    ~GLProgram();

    // Compiles and links; on failure logs the compiler's message under `label` and returns false.
    bool Build(const char* label, const char* vertexSource, const char* fragmentSource);
    // Builds on the first call only, so that a program no frame has needed yet costs nothing at
    // start-up; later calls say whether that build worked (a failure is logged once).
    bool BuildOnce(const char* label, const char* vertexSource, const char* fragmentSource);
    GLuint id() const { return program_; }
    // -1 when the program has no such active uniform.
    GLint Uniform(const char* name) const;

private:
    GLuint program_ = 0;
    bool tried_ = false;
};

}  // namespace engine
