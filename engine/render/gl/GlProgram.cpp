/*
 * Builds a GL program from two shader bodies and remembers its uniform locations. Compile runs
 * CompileStage for each stage, links the results and leaves id_ nonzero only on success; U then
 * resolves names against that linked program.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace engine::gl {

namespace {

// Desktop GL 3.3 core runs the GLSL ES 3.00 bodies unchanged under this header.
constexpr const char* kHeader = "#version 330 core\n";

// Returns 0 with LOG filled on failure. The header goes first because GLSL wants #version ahead of
// all other code, and the defines precede the body that tests them.
GLuint CompileStage(GLenum stage, const char* body, const std::string& defines, std::string* log) {
    GLuint s = glCreateShader(stage);
    const char* sources[] = {kHeader, defines.c_str(), body};
    glShaderSource(s, 3, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so an empty log still reads as a terminated string.
        std::vector<char> text(size_t(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        *log = text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

bool Program::Compile(const char* name, const char* vertex, const char* fragment,
                      std::string* error, const std::string& defines) {
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, defines, &log);
    if (!vs) {
        *error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, defines, &log);
    if (!fs) {
        glDeleteShader(vs);
        *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(size_t(std::max(len, 1)));
        glGetProgramInfoLog(id_, len, nullptr, text.data());
        *error = std::string(name) + " link: " + text.data();
        glDeleteProgram(id_);
        // Zero keeps the destructor from deleting the program again.
        id_ = 0;
        return false;
    }
    return true;
}

// Asks GL once per name. A name the program lacks caches -1, which glUniform calls silently
// ignore, so variants without some uniform can share the same setup code.
GLint Program::U(const char* uniform) {
    auto it = uniforms_.find(uniform);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, uniform);
    uniforms_[uniform] = loc;
    return loc;
}

} // namespace engine::gl
