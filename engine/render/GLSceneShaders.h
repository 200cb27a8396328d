// GLSL ES 3.00 sources of the scene pass's programs: the mesh programs (lit and fogged, or
// unlit) and the background gradient. GLProgram rewrites the version line where the context
// is desktop GL.
#pragma once

namespace engine::scene_shaders {

extern const char* const kUnlitVertex;
extern const char* const kLitVertex;
extern const char* const kColorFragment;
extern const char* const kGradientVertex;
extern const char* const kGradientFragment;

}  // namespace engine::scene_shaders
