#pragma once
// Internal to engine/render/gl: a linked shader program with cached uniform locations.
// Shader bodies are written in the GLSL ES 3.00 subset; Compile adds the desktop header.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine::gl {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False with ERROR set (naming the program) when a stage fails to compile or link.
    // DEFINES (lines of "#define ...") go before both bodies, to pick a variant of them.
    bool Compile(const char* name, const char* vertex, const char* fragment, std::string* error,
                 const std::string& defines = {});
    void Use() const { glUseProgram(id_); }
    GLint U(const char* uniform);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace engine::gl
