/*
 * Checks the first text page in GPU memory: a white block in one corner, transparent elsewhere,
 * and no trace left in the caller's GL state. The test sets unusual state, asks TextTextures for
 * the page, verifies the state, and only then reads the texture back, because reading changes
 * bindings itself. A window is opened just to have a GL context.
 */
#include <epoxy/gl.h>

#include <vector>

#include "engine/render/gl/TextTextures.h"
#include "tests/engine/backend/WindowTestSupport.h"

using namespace engine;

namespace {

// Attaches the texture to a temporary framebuffer and reads it from there as size x size RGBA
// bytes. Only the read binding is touched, and it is left at 0, not at its previous value.
std::vector<uint8_t> ReadTexture(GLuint id, int size) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    // Filled with 7 so that a failed read cannot pass for transparent pixels, which are all zero.
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

} // namespace

TEST(TextPages, FirstPageIsTransparentBesideItsWhiteBlockAndLeavesTheDrawStateAlone) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(window, 64, 64);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With scissoring on and green masked off, a careless clear would miss part of the page or its
    // green channel. The odd clear colour would show up if it were used or not put back.
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    {
        // The inner block destroys the pages while the window and its GL context still exist.
        gl::TextTextures pages;
        GLuint id = pages.whitePage();
        ASSERT_NE(id, 0u);

        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_FALSE(mask[1]);
        EXPECT_TRUE(mask[0] && mask[2] && mask[3]);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_FLOAT_EQ(clear[0], 0.25f);
        EXPECT_FLOAT_EQ(clear[2], 0.75f);
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);

        const int n = gl::TextTextures::kPageSize;
        auto pixels = ReadTexture(id, n);
        // GL keeps an error until it is asked for, so this also catches one raised while the page
        // was made.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        int white = 0, other = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const uint8_t* p = &pixels[(size_t(y) * n + size_t(x)) * 4];
                // The block covers the first 4 x 4 texels, 16 in all. A texel in it that is not
                // fully white is simply not counted, which leaves the total below 16.
                bool inBlock = x < 4 && y < 4;
                if (inBlock && p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255)
                    ++white;
                else if (!inBlock && (p[0] || p[1] || p[2] || p[3]))
                    ++other;
            }
        EXPECT_EQ(white, 16);
        EXPECT_EQ(other, 0);
    }
    // Returns scissor and colour mask to the GL defaults, so that later drawing in this context is
    // not clipped or missing green.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
