#pragma once
// Internal to engine/render/gl: the vertex layout that particles and the UI share — position
// (attribute 0, 3 floats), texture coordinate (attribute 2, 2 floats), colour (attribute 3,
// 4 floats), interleaved, 9 floats a vertex.
#include <epoxy/gl.h>

namespace engine::gl {

constexpr int kColoredVertexFloats = 9;

// Makes a vertex array over a fresh buffer in the layout above; the buffer is filled later.
inline void MakeColoredVertexArray(GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = kColoredVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

} // namespace engine::gl
