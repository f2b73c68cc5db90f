#pragma once
// Internal to engine/render/gl: shader bodies (GLSL ES 3.00 subset, no #version line).
namespace engine::gl::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kPrepassVertex;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

} // namespace engine::gl::shaders
