// The OpenGL implementation of RenderSystem: shadow map, then per camera the clear, opaque
// meshes, transparent meshes back to front, particles and the camera's UI.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/Mesh.h"
#include "engine/core/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlVertexLayout.h"
#include "engine/render/gl/GlView.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/UiPass.h"

namespace engine {

namespace {

// Shadow map texels a side. The map spans only what the cameras see of the casters' outline
// as the light sees it, so a battle's 512 texels come to about one per two screen pixels;
// a software rasteriser pays for every texel each frame (it was a quarter of the frame at
// 1024).
constexpr int kShadowSizeHigh = 2048;
constexpr int kShadowSizeLow = 512;
// Beyond this radius the shadow map follows the first camera instead of every caster.
constexpr float kMaxShadowRadius = 40;

struct ShadowSetup {
    bool enabled = false;
    int taps = 0; // 1 (hard edge) or 9 (soft edge)
    glm::mat4 viewProj{1};
    float strength = 0;
};

// Index of a lit program variant: unlit, textured, shadow taps (0, 1 or 9).
int LitVariant(bool unlit, bool textured, int taps) {
    int t = taps >= 9 ? 2 : taps >= 1 ? 1 : 0;
    return (unlit ? 6 : 0) + (textured ? 3 : 0) + t;
}
constexpr int kLitVariants = 12;

glm::vec3 Vec(const Color& c) {
    return {c.r, c.g, c.b};
}

bool InMask(const Component* c, uint32_t mask) {
    int layer = c->gameObject() ? c->gameObject()->layer : 0;
    return layer >= 0 && layer < 32 && (mask & (1u << uint32_t(layer)));
}

// World bounds of a mesh's box under MODEL.
void GrowBounds(const Mesh& mesh, const glm::mat4& model, glm::vec3& lo, glm::vec3& hi) {
    glm::vec3 a = mesh.boundsMin(), b = mesh.boundsMax();
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z);
        glm::vec3 w = glm::vec3(model * glm::vec4(corner, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
}

} // namespace

struct RenderSystem::Impl {
    std::shared_ptr<void> context;
    // Lit programs by LitVariant; an unlit one ignores its taps, so those share a build.
    std::array<std::unique_ptr<gl::Program>, kLitVariants> lit;
    std::array<int, kLitVariants> litStamp{}; // the view the variant's frame uniforms are for
    gl::Program* litInUse = nullptr;
    int viewStamp = 0;
    gl::Program prepass, depth, particle;
    RenderQuality quality = RenderQuality::High;
    int shadowSize = kShadowSizeHigh;
    const gl::View* litView = nullptr;
    Light* litLight = nullptr;
    ShadowSetup litShadow;
    gl::MeshCache meshes;
    gl::UiPass ui;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint particleVao = 0, particleVbo = 0;
    std::vector<float> particleData;
    GLuint whiteTex = 0;
    glm::ivec2 size{1, 1};
    RenderStats stats;
    std::string rendererName;
    int frame = 0;
    struct Item {
        MeshRenderer* r;
        glm::mat4 model;
        float distance;
    };
    std::vector<Item> opaque_, transparent_; // kept between frames for their storage

    ~Impl() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (particleVao) glDeleteVertexArrays(1, &particleVao);
        if (particleVbo) glDeleteBuffers(1, &particleVbo);
        if (whiteTex) glDeleteTextures(1, &whiteTex);
    }

    bool CompileLit(std::string* error) {
        for (bool unlit : {false, true})
            for (bool textured : {false, true})
                for (int taps : {0, 1, 9}) {
                    int at = LitVariant(unlit, textured, taps);
                    // LitIndex never asks for these: unlit surfaces take no shadows, and
                    // the low level draws no soft ones.
                    if (at != LitIndex(unlit, textured, taps)) continue;
                    std::string defines = "#define SHADOW_TAPS " + std::to_string(taps) + "\n";
                    if (unlit) defines += "#define UNLIT\n";
                    if (textured) defines += "#define TEXTURED\n";
                    if (quality == RenderQuality::Low) defines += "#define FAST_SPECULAR\n";
                    auto program = std::make_unique<gl::Program>();
                    if (!program->Compile("lit", gl::shaders::kLitVertex, gl::shaders::kLitFragment,
                                          error, defines))
                        return false;
                    lit[size_t(at)] = std::move(program);
                }
        return true;
    }

    // The lit variant for a draw: an unlit one takes no shadows, the low level no soft ones.
    int LitIndex(bool unlit, bool textured, int taps) const {
        if (unlit) taps = 0;
        if (taps >= 9 && quality == RenderQuality::Low) taps = 1;
        return LitVariant(unlit, textured, taps);
    }

    bool Init(std::string* error) {
        const GLubyte* name = glGetString(GL_RENDERER);
        rendererName = name ? reinterpret_cast<const char*>(name) : "unknown";
        quality = ChooseRenderQuality(Settings::Get("render.quality", "auto"), rendererName);
        shadowSize = quality == RenderQuality::Low ? kShadowSizeLow : kShadowSizeHigh;
        Debug::Log(std::string("Render quality ") + ToString(quality) + " on " + rendererName);
        if (!CompileLit(error) ||
            !prepass.Compile("prepass", gl::shaders::kPrepassVertex, gl::shaders::kDepthFragment,
                             error) ||
            !depth.Compile("depth", gl::shaders::kDepthVertex, gl::shaders::kDepthFragment,
                           error) ||
            !particle.Compile("particle", gl::shaders::kParticleVertex,
                              gl::shaders::kParticleFragment, error) ||
            !ui.Init(error))
            return false;

        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // A filtered compare blends four texels' verdicts, which a software rasteriser pays
        // four fetches for; at the low level a texel of the fitted map covers one or two
        // pixels of a battle, so the nearest texel's verdict makes an edge only a little
        // more stepped.
        GLint filter = quality == RenderQuality::Low ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Shadows are a nicety: without a depth target the scene draws unshadowed.
            Debug::LogWarning("Shadow map framebuffer is incomplete; drawing without shadows");
            glDeleteFramebuffers(1, &shadowFbo);
            shadowFbo = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        gl::MakeColoredVertexArray(particleVao, particleVbo);
        return true;
    }

    void Draw(GLenum mode, GLsizei count, bool indexed) {
        if (indexed)
            glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(mode, 0, count);
        stats.drawCalls++;
        if (mode == GL_TRIANGLES) stats.triangles += count / 3;
    }

    static glm::mat4 ModelOf(const Component* c) { return c->transform()->localToWorldMatrix(); }

    ShadowSetup RenderShadows(Light* light, const std::vector<gl::View>& views) {
        ShadowSetup s;
        if (!light || light->shadows == LightShadows::None || !shadowFbo) return s;
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        std::vector<std::pair<MeshRenderer*, glm::mat4>> casters;
        uint32_t casterLayers = 0;
        for (MeshRenderer* r : RenderRegistry::meshRenderers()) {
            if (!r->castShadows || !r->isActiveAndEnabled()) continue;
            Mesh* mesh = r->mesh();
            if (!mesh || mesh->indices.empty()) continue;
            if (r->drawMaterial().blend != BlendMode::Opaque) continue;
            glm::mat4 model = ModelOf(r);
            GrowBounds(*mesh, model, lo, hi);
            casters.push_back({r, model});
            int layer = r->gameObject() ? r->gameObject()->layer : 0;
            if (layer >= 0 && layer < 32) casterLayers |= 1u << uint32_t(layer);
        }
        stats.shadowCasters = int(casters.size());
        if (casters.empty()) return s;
        glm::vec3 centre = (lo + hi) * 0.5f;
        float radius = std::max(0.5f, glm::length(hi - lo) * 0.5f);
        if (radius > kMaxShadowRadius && !views.empty()) {
            centre = views[0].position + views[0].forward * (kMaxShadowRadius * 0.5f);
            radius = kMaxShadowRadius;
        }
        glm::vec3 dir = glm::normalize(light->transform()->forward());
        glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
        // Across the light the map spans the outline of the casters' box as the light sees
        // it (within the sphere around them), not the whole sphere: a flat arena seen from
        // a slanting light fills the map instead of a band of it. Along the light the range
        // stays the sphere's, so receivers below the casters are still inside it.
        glm::vec2 across0(radius), across1(-radius);
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            glm::vec2 p = glm::vec2(view * glm::vec4(corner, 1));
            across0 = glm::min(across0, p);
            across1 = glm::max(across1, p);
        }
        across0 = glm::max(across0, glm::vec2(-radius));
        across1 = glm::min(across1, glm::vec2(radius));
        // Only what the cameras see needs shadows, and a caster that shades a seen point
        // lies across the light where that point does: the map spans no more than the
        // outline of the cameras' views (within the casters' sphere) either.
        glm::vec2 seen0, seen1;
        if (SeenAcrossLight(views, casterLayers, view, centre, radius, &seen0, &seen1)) {
            glm::vec2 lo = glm::max(across0, seen0), hi = glm::min(across1, seen1);
            // No overlap: the cameras see none of the casters; any map will do.
            if (lo.x < hi.x && lo.y < hi.y) across0 = lo, across1 = hi;
        }
        // Half a texel's margin keeps the outermost caster off the map's clamped border.
        glm::vec2 margin = (across1 - across0) / float(shadowSize) + glm::vec2(0.01f);
        across0 -= margin;
        across1 += margin;
        glm::mat4 proj =
            glm::ortho(across0.x, across1.x, across0.y, across1.y, 0.01f, radius * 4.0f);
        s.viewProj = proj * view;
        s.enabled = true;
        s.taps = light->shadows == LightShadows::Hard || quality == RenderQuality::Low ? 1 : 9;
        s.strength = std::clamp(light->shadowStrength, 0.0f, 1.0f);

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        depth.Use();
        // Casters of one mesh and facing go in one instanced draw; depth alone does not
        // depend on the order of drawing. Single-sided casters draw only their faces turned
        // to the light: the nearest surface of a closed mesh is one of those anyway, and the
        // map is rasterised about half as often (a floor slab's underside no longer covers
        // the whole map a second time).
        enum Facing { kBoth, kCounterClockwise, kClockwise };
        struct Caster {
            const gl::GpuMesh* mesh;
            Facing facing;
            glm::mat4 mvp;
        };
        std::vector<Caster> byMesh;
        byMesh.reserve(casters.size());
        for (auto& [r, model] : casters)
            if (const gl::GpuMesh* g = meshes.Get(r->sharedMesh())) {
                // A mirroring model swaps which winding faces the light (the light's own
                // view and projection do not mirror).
                Facing facing = r->drawMaterial().doubleSided            ? kBoth
                                : glm::determinant(glm::mat3(model)) > 0 ? kCounterClockwise
                                                                         : kClockwise;
                byMesh.push_back({g, facing, s.viewProj * model});
            }
        std::stable_sort(byMesh.begin(), byMesh.end(), [](const Caster& a, const Caster& b) {
            if (a.mesh != b.mesh) return std::less<const gl::GpuMesh*>()(a.mesh, b.mesh);
            return a.facing < b.facing;
        });
        glBindBuffer(GL_ARRAY_BUFFER, meshes.instanceBuffer());
        std::vector<glm::mat4> mvps;
        for (size_t i = 0; i < byMesh.size();) {
            const gl::GpuMesh* g = byMesh[i].mesh;
            Facing facing = byMesh[i].facing;
            mvps.clear();
            for (; i < byMesh.size() && byMesh[i].mesh == g && byMesh[i].facing == facing; ++i)
                mvps.push_back(byMesh[i].mvp);
            if (facing == kBoth) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                glFrontFace(facing == kCounterClockwise ? GL_CCW : GL_CW);
            }
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mvps.size() * sizeof(glm::mat4)), mvps.data(),
                         GL_STREAM_DRAW);
            glBindVertexArray(g->vao);
            glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(mvps.size()));
            stats.drawCalls++;
            stats.triangles += g->indexCount / 3 * int(mvps.size());
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return s;
    }

    // The view, light and shadows the lit programs draw with until the next BeginLit; each
    // variant gets them when it is first used for the view.
    // The outline, in the light's view LIGHT, of what the views that draw the casters' layers
    // see within the sphere at CENTRE of RADIUS. False when none sees into it.
    static bool SeenAcrossLight(const std::vector<gl::View>& views, uint32_t casterLayers,
                                const glm::mat4& light, glm::vec3 centre, float radius,
                                glm::vec2* lo, glm::vec2* hi) {
        glm::vec2 a(std::numeric_limits<float>::max()), b(-std::numeric_limits<float>::max());
        bool any = false;
        for (const gl::View& v : views) {
            if (!(v.cullingMask & casterLayers)) continue;
            float along = glm::dot(centre - v.position, v.forward);
            if (along + radius <= 0) continue; // the sphere is behind the camera
            glm::mat4 toWorld = glm::inverse(v.viewProj);
            auto corner = [&](float x, float y, float z) {
                glm::vec4 p = toWorld * glm::vec4(x, y, z, 1);
                return glm::vec3(p) / p.w;
            };
            for (float x : {-1.0f, 1.0f})
                for (float y : {-1.0f, 1.0f}) {
                    // The frustum's edge from its near to its far plane, cut to the depths
                    // the sphere spans.
                    glm::vec3 n = corner(x, y, -1), f = corner(x, y, 1);
                    float dn = glm::dot(n - v.position, v.forward);
                    float df = glm::dot(f - v.position, v.forward);
                    if (df - dn < 1e-6f) continue;
                    float from = std::max(dn, along - radius), to = std::min(df, along + radius);
                    if (from > to) continue;
                    for (float d : {from, to}) {
                        glm::vec3 w = n + (f - n) * ((d - dn) / (df - dn));
                        glm::vec2 p = glm::vec2(light * glm::vec4(w, 1));
                        a = glm::min(a, p);
                        b = glm::max(b, p);
                        any = true;
                    }
                }
        }
        if (!any) return false;
        *lo = a;
        *hi = b;
        return true;
    }

    void BeginLit(const gl::View& v, Light* light, const ShadowSetup& shadow) {
        litView = &v;
        litLight = light;
        litShadow = shadow;
        litInUse = nullptr;
        ++viewStamp;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
    }

    gl::Program& UseLit(int variant) {
        gl::Program* program = lit[size_t(variant)].get();
        if (program != litInUse) {
            program->Use();
            litInUse = program;
        }
        if (litStamp[size_t(variant)] == viewStamp) return *program;
        litStamp[size_t(variant)] = viewStamp;
        gl::Program& p = *program;
        const gl::View& v = *litView;
        glUniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
        glm::vec3 dir(0, -1, 0), color(0);
        if (litLight) {
            dir = glm::normalize(litLight->transform()->forward());
            color = Vec(litLight->color) * litLight->intensity;
        }
        glUniform3fv(p.U("uLightDir"), 1, glm::value_ptr(dir));
        glUniform3fv(p.U("uLightColor"), 1, glm::value_ptr(color));
        glm::vec3 ambient = Vec(RenderSettings::ambientLight);
        glUniform3fv(p.U("uAmbient"), 1, glm::value_ptr(ambient));
        glUniform3fv(p.U("uCameraPos"), 1, glm::value_ptr(v.position));
        glUniformMatrix4fv(p.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(litShadow.viewProj));
        glUniform1f(p.U("uShadowStrength"), litShadow.strength);
        glUniform2f(p.U("uShadowTexel"), 1.0f / float(shadowSize), 1.0f / float(shadowSize));
        glUniform1i(p.U("uTexture"), 0);
        glUniform1i(p.U("uShadowMap"), 1);
        return p;
    }

    void DrawMesh(const gl::View& v, MeshRenderer* r, const glm::mat4& model) {
        const gl::GpuMesh* g = meshes.Get(r->sharedMesh());
        if (!g) return;
        const Material& m = r->drawMaterial();
        GLuint tex = m.mainTexture ? ui.TextureFor(m.mainTexture) : 0;
        int taps = litShadow.enabled && r->receiveShadows ? litShadow.taps : 0;
        gl::Program& p = UseLit(LitIndex(m.unlit, tex != 0, taps));
        glUniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix3fv(p.U("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(p.U("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p.U("uEmission"), m.emission.r, m.emission.g, m.emission.b);
        glUniform1f(p.U("uGloss"), std::clamp(m.glossiness, 0.0f, 1.0f));
        glUniform4f(p.U("uUvTransform"), m.textureScale.x, m.textureScale.y, m.textureOffset.x,
                    m.textureOffset.y);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex);
        SetCulling(v, m, model);
        glBindVertexArray(g->vao);
        Draw(GL_TRIANGLES, g->indexCount, true);
    }

    static void SetCulling(const gl::View& v, const Material& m, const glm::mat4& model) {
        if (m.doubleSided) {
            glDisable(GL_CULL_FACE);
        } else {
            // Mirroring transforms (the camera's own flip, negative scales) swap which
            // winding faces the viewer.
            float det = glm::determinant(glm::mat3(v.view) * glm::mat3(model));
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(det > 0 ? GL_CCW : GL_CW);
        }
    }

    // Lays down the depth of the opaque meshes that cover much of the view before any is
    // shaded. The software renderer spends most of a frame shading; with the nearest depth
    // of the big surfaces known, the lit pass shades each of their pixels about once instead
    // of once per layer. Small meshes would add draw calls for little shading saved. The lit
    // pass keeps its order and LEQUAL test: a pixel still ends with the last surface drawn at
    // its nearest depth, whichever meshes the depth pass held, so the picture is the same.
    // Whether ITEM's bounds seem wider than about a tenth of the view (a rough angular size,
    // or any mesh around the camera).
    static bool CoversMuchOfView(const gl::View& v, const Item& item) {
        const Mesh* mesh = item.r->mesh();
        if (!mesh) return false;
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        GrowBounds(*mesh, item.model, lo, hi);
        float radius = glm::length(hi - lo) * 0.5f;
        float distance = glm::length((lo + hi) * 0.5f - v.position);
        return distance <= radius || radius > distance * 0.1f;
    }

    void DrawDepthPrepass(const gl::View& v, const std::vector<Item>& opaque) {
        prepass.Use();
        glUniformMatrix4fv(prepass.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        GLint uModel = prepass.U("uModel");
        for (auto& item : opaque) {
            if (!CoversMuchOfView(v, item)) continue;
            const gl::GpuMesh* g = meshes.Get(item.r->sharedMesh());
            if (!g) continue;
            glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(item.model));
            SetCulling(v, item.r->drawMaterial(), item.model);
            glBindVertexArray(g->vao);
            Draw(GL_TRIANGLES, g->indexCount, true);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    void DrawMeshes(const gl::View& v, Light* light, const ShadowSetup& shadow) {
        std::vector<Item>& opaque = opaque_;
        std::vector<Item>& transparent = transparent_;
        opaque.clear();
        transparent.clear();
        for (MeshRenderer* r : RenderRegistry::meshRenderers()) {
            if (!r->isActiveAndEnabled() || !InMask(r, v.cullingMask) || !r->mesh()) continue;
            glm::mat4 model = ModelOf(r);
            if (r->drawMaterial().blend != BlendMode::Opaque) {
                float d = glm::length(glm::vec3(model[3]) - v.position);
                transparent.push_back({r, model, d});
            } else {
                opaque.push_back({r, model, 0});
            }
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        if (opaque.size() > 1) DrawDepthPrepass(v, opaque);
        BeginLit(v, light, shadow);
        for (auto& item : opaque)
            DrawMesh(v, item.r, item.model);
        if (transparent.empty()) return;
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const Item& a, const Item& b) { return a.distance > b.distance; });
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (auto& item : transparent) {
            if (item.r->drawMaterial().blend == BlendMode::Additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            DrawMesh(v, item.r, item.model);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void DrawParticles(const gl::View& v) {
        struct Item {
            ParticleSystem* p;
            float distance;
        };
        std::vector<Item> items;
        for (ParticleSystem* p : RenderRegistry::particleSystems()) {
            if (!p->isActiveAndEnabled() || p->particleCount() == 0 || !InMask(p, v.cullingMask))
                continue;
            items.push_back({p, glm::length(p->transform()->position() - v.position)});
        }
        if (items.empty()) return;
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.distance > b.distance; });
        particle.Use();
        glUniformMatrix4fv(particle.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        static const float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (auto& item : items) {
            ParticleSystem* p = item.p;
            glm::mat4 toWorld = p->worldSpace ? glm::mat4(1) : ModelOf(p);
            particleData.clear();
            for (auto& q : p->particles()) {
                glm::vec3 c = glm::vec3(toWorld * glm::vec4(q.position, 1));
                float half = p->SizeOf(q) * 0.5f;
                Color col = p->ColorOf(q);
                for (auto& k : kCorners) {
                    glm::vec3 at = c + (v.right * k[0] + v.up * k[1]) * half;
                    particleData.insert(particleData.end(),
                                        {at.x, at.y, at.z, k[0], k[1], col.r, col.g, col.b, col.a});
                }
            }
            if (p->blend == BlendMode::Additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleData.size() * sizeof(float)),
                         particleData.data(), GL_STREAM_DRAW);
            Draw(GL_TRIANGLES, GLsizei(particleData.size() / 9), false);
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void Clear(const gl::View& v) {
        if (v.clear == gl::ClearMode::None) return;
        GLbitfield bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        if (v.clear == gl::ClearMode::ColorAndDepth) {
            glClearColor(v.background.r, v.background.g, v.background.b, 1);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(bits);
    }

    void RenderFrame() {
        stats = RenderStats{};
        ++frame;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, size.x, size.y);
        std::vector<gl::View> views = gl::CollectViews(size);
        stats.cameras = int(views.size());
        if (views.empty()) {
            // Nothing looks at the scene: show black rather than the last frame.
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        Light* light = Light::main();
        ShadowSetup shadow = RenderShadows(light, views);
        ui.BeginFrame(size, stats);
        for (auto& v : views) {
            glViewport(v.x, v.y, v.width, v.height);
            glScissor(v.x, v.y, v.width, v.height);
            glEnable(GL_SCISSOR_TEST);
            Clear(v);
            DrawMeshes(v, light, shadow);
            DrawParticles(v);
            ui.DrawCameraCanvases(v, stats);
            glDisable(GL_SCISSOR_TEST);
        }
        glViewport(0, 0, size.x, size.y);
        ui.DrawOverlayCanvases(size, stats);
        ui.EndFrame(stats);
        if (frame % 120 == 0) meshes.Collect();
    }
};

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

RenderSystem::~RenderSystem() {
    Untrack(this);
    // GL objects go while the context (held by impl_->context) still exists.
    auto context = impl_->context;
    impl_.reset();
}

RenderSystem* RenderSystem::Install(Engine& engine, std::shared_ptr<void> context,
                                    std::string* error) {
    if (epoxy_gl_version() < 33) {
        if (error)
            *error = "OpenGL 3.3 is not available (the context offers " +
                     std::to_string(epoxy_gl_version()) + ")";
        return nullptr;
    }
    std::unique_ptr<RenderSystem> system(new RenderSystem());
    system->impl_->context = std::move(context);
    std::string why;
    if (!system->impl_->Init(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    auto* installed = static_cast<RenderSystem*>(engine.AddSystem(std::move(system)));
    Track(engine, installed);
    return installed;
}

void RenderSystem::OnRender() {
    impl_->RenderFrame();
}

void RenderSystem::SetDrawableSize(int width, int height) {
    impl_->size = {std::max(1, width), std::max(1, height)};
}

glm::ivec2 RenderSystem::drawableSize() const {
    return impl_->size;
}

void RenderSystem::RenderFrame() {
    impl_->RenderFrame();
}

RgbaImage RenderSystem::ReadPixels() const {
    RgbaImage img(impl_->size.x, impl_->size.y);
    std::vector<uint8_t> raw(img.pixels.size());
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL rows start at the bottom; the window shows an opaque picture.
    size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y) {
        std::copy_n(raw.data() + size_t(img.height - 1 - y) * row, row, img.At(0, y));
        for (int x = 0; x < img.width; ++x)
            img.At(x, y)[3] = 255;
    }
    return img;
}

const RenderStats& RenderSystem::stats() const {
    return impl_->stats;
}

std::string RenderSystem::rendererName() const {
    return impl_->rendererName;
}

RenderQuality RenderSystem::quality() const {
    return impl_->quality;
}

} // namespace engine
