#include "engine/render/GLRenderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/GLUIPass.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// The one live GL backend, for the mesh release hook.
GLRenderer* gActive = nullptr;

void ReleaseThroughActive(const Mesh* mesh, std::uint32_t handle) {
    if (gActive) gActive->ReleaseMesh(mesh, handle);
}

const char* kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uColor;
uniform vec4 uOverride;
uniform float uUseOverride;
out vec4 vColor;
void main() {
    vColor = mix(aColor, uOverride, uUseOverride) * uColor;
    gl_Position = uProj * (uView * (uModel * vec4(aPosition, 1.0)));
}
)";

// Diffuse light from one direction plus ambient, then linear fog by view depth, worked out at
// the vertices: the pieces are flat faces and finely divided curves, where this matches shading
// each pixel, and a software rasterizer then only interpolates a colour per pixel.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uColor;
uniform vec4 uOverride;
uniform float uUseOverride;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform vec3 uFog;
out vec4 vColor;
void main() {
    vec4 view = uView * (uModel * vec4(aPosition, 1.0));
    vec4 color = mix(aColor, uOverride, uUseOverride) * uColor;
    float diffuse = max(dot(normalize(uNormalMat * aNormal), uLightDir), 0.0);
    vec3 lit = color.rgb * (uAmbient + uLightColor * diffuse);
    float fog = uFog.z * clamp((-view.z - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    vColor = vec4(mix(lit, uFogColor.rgb, fog), color.a);
    gl_Position = uProj * view;
}
)";

// Lit or not, a mesh's pixel is its interpolated colour.
const char* kColorFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// A triangle that covers the screen.
const char* kGradientVertex = R"(#version 300 es
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // On the far plane: drawn after the opaque scene, it fills only what the scene left empty.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Bottom to top by the pixel's own row, with no value to interpolate (a software rasterizer
// pays for each one at every pixel). A little noise below one step of 8 bits keeps the long
// soft gradient from banding.
const char* kGradientFragment = R"(#version 300 es
precision highp float;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform float uInvHeight;
out vec4 outColor;
void main() {
    vec3 c = mix(uBottom.rgb, uTop.rgb, clamp(gl_FragCoord.y * uInvHeight, 0.0, 1.0));
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    outColor = vec4(c + (n - 0.5) / 255.0, 1.0);
}
)";

// The edge filter: a quad over one rectangle of the window, reading the frame as it stood.
const char* kEdgeVertex = R"(#version 300 es
uniform vec4 uRect;
void main() {
    vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID == 3 ? 1.0 : 0.0,
                       gl_VertexID >= 2 ? 1.0 : 0.0);
    gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
}
)";

// Where the brightness steps sharply, the pixel is blended with its two neighbours across the
// step (the axis along which it changes most): stair steps along a piece's outline soften into
// a ramp, flat areas and gentle shading stay exactly as drawn. Five unfiltered reads a pixel:
// on a software rasterizer filtered reads cost several times as much.
const char* kEdgeFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uFrame;
// Window pixel of the copy's first texel: the copy holds only the rectangles' bounds.
uniform ivec2 uOrigin;
out vec4 outColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
    vec3 m = texelFetch(uFrame, p, 0).rgb;
    vec3 n = texelFetch(uFrame, p + ivec2(0, 1), 0).rgb;
    vec3 s = texelFetch(uFrame, p - ivec2(0, 1), 0).rgb;
    vec3 e = texelFetch(uFrame, p + ivec2(1, 0), 0).rgb;
    vec3 w = texelFetch(uFrame, p - ivec2(1, 0), 0).rgb;
    float lm = luma(m);
    float ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
    float vertical = abs(ln - lm) + abs(ls - lm);
    float horizontal = abs(le - lm) + abs(lw - lm);
    float step = max(vertical, horizontal);
    vec3 across = vertical > horizontal ? 0.5 * (n + s) : 0.5 * (e + w);
    // Half way at a full step: a three-tap ramp across the outline.
    float amount = 0.5 * clamp((step - 0.06) * 6.0, 0.0, 1.0);
    outColor = vec4(mix(m, across, amount), 1.0);
}
)";

// Rectangles closer than this (pixels) are merged into one.
constexpr int kEdgeMergeGap = 24;
// The filter reads the next pixel: rectangles grow by this before the frame is copied.
constexpr int kEdgePad = 4;
constexpr std::size_t kMaxEdgeRects = 4;
// The frame goes to the filter's texture through a buffer of this size (bytes), a band of rows
// at a time: a few rows of the window (and never less than one).
constexpr std::size_t kEdgeCopyBandBytes = 256 * 1024;

Color FindColor(const Material& material, std::string_view name, Color fallback, bool* found) {
    for (const auto& [key, value] : material.colors()) {
        if (key == name) {
            if (found) *found = true;
            return value;
        }
    }
    if (found) *found = false;
    return fallback;
}

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

void SetColor(GLint location, const Color& c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

}  // namespace

std::unique_ptr<Renderer> CreateGLRenderer() {
    auto renderer = std::make_unique<GLRenderer>();
    if (!renderer->Init()) return nullptr;
    return renderer;
}

void GLRenderer::MeshProgram::Locate() {
    model = program.Uniform("uModel");
    normalMat = program.Uniform("uNormalMat");
    view = program.Uniform("uView");
    proj = program.Uniform("uProj");
    color = program.Uniform("uColor");
    override_ = program.Uniform("uOverride");
    useOverride = program.Uniform("uUseOverride");
    lightDir = program.Uniform("uLightDir");
    lightColor = program.Uniform("uLightColor");
    ambient = program.Uniform("uAmbient");
    fogColor = program.Uniform("uFogColor");
    fog = program.Uniform("uFog");
}

GLRenderer::GLRenderer() {
    backgrounds_.reserve(8);
    opaque_.reserve(1024);
    transparent_.reserve(256);
    meshes_.reserve(256);
}

GLRenderer::~GLRenderer() {
    if (gActive == this) {
        gActive = nullptr;
        SetMeshReleaseHook(nullptr);
    }
    ui_.reset();
    for (GpuMesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (edgeTexture_) glDeleteTextures(1, &edgeTexture_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
}

bool GLRenderer::Init() {
    if (!lit_.program.Build("LitFogged", kLitVertex, kColorFragment) ||
        !unlit_.program.Build("Unlit", kUnlitVertex, kColorFragment) ||
        !gradient_.program.Build("Gradient", kGradientVertex, kGradientFragment))
        return false;
    lit_.Locate();
    unlit_.Locate();
    gradient_.top = gradient_.program.Uniform("uTop");
    // The edge filter's program is built when it first runs: a window's first frame goes
    // without it, and with multisampling it never runs.
    edgeRects_.reserve(2 * kMaxEdgeRects + 2);
    edgeSplit_.reserve(2 * kMaxEdgeRects + 2);
    gradient_.bottom = gradient_.program.Uniform("uBottom");
    gradient_.invHeight = gradient_.program.Uniform("uInvHeight");
    glGenVertexArrays(1, &emptyVao_);
    ui_ = std::make_unique<GLUIPass>();
    if (!ui_->Init()) return false;
    // A software driver copies the frame into a texture through a shader of its own, which it
    // compiles on the first copy (about 20 ms of the first frame); reading the pixels out and
    // back in is two plain copies in memory. On a GPU that would stall it: it copies in place.
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    edgeCopyThroughMemory_ = RenderQuality::IsSoftware(rendererName ? rendererName : "") &&
                             HasExtension("GL_EXT_texture_format_BGRA8888") &&
                             HasExtension("GL_EXT_read_format_bgra");
    GLint sampleBuffers = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    multisampled_ = sampleBuffers > 0;
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        QLOG_ERROR("GL set-up failed (error 0x%x)", error);
        return false;
    }
    gActive = this;
    SetMeshReleaseHook(&ReleaseThroughActive);
    return true;
}

void GLRenderer::ReleaseMesh(const Mesh* mesh, std::uint32_t handle) {
    if (handle == 0 || handle > meshes_.size()) return;
    GpuMesh& m = meshes_[handle - 1];
    if (m.owner != mesh) return;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
    freeSlots_.push_back(handle - 1);
}

const GLRenderer::GpuMesh* GLRenderer::Upload(Mesh& mesh) {
    GpuMesh* slot = nullptr;
    // A handle from another backend (or a copied mesh) does not name our slot: upload anew.
    if (mesh.gpuHandle != 0 && mesh.gpuHandle <= meshes_.size() &&
        meshes_[mesh.gpuHandle - 1].owner == &mesh) {
        slot = &meshes_[mesh.gpuHandle - 1];
        if (slot->version == mesh.version) return slot;
    } else {
        std::uint32_t index;
        if (!freeSlots_.empty()) {
            index = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(meshes_.size());
            meshes_.emplace_back();
        }
        slot = &meshes_[index];
        slot->owner = &mesh;
        glGenVertexArrays(1, &slot->vao);
        glGenBuffers(1, &slot->vbo);
        glGenBuffers(1, &slot->ibo);
        glBindVertexArray(slot->vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        mesh.gpuHandle = index + 1;
    }
    slot->version = mesh.version;
    // An index past the vertices would make the GPU read outside the buffer: such a mesh is
    // not drawn (and said once per version).
    const auto vertexCount = static_cast<std::uint32_t>(mesh.vertices.size());
    const bool valid = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                   [vertexCount](std::uint32_t i) { return i < vertexCount; });
    if (!valid) {
        QLOG_ERROR("mesh with %u vertices has indices past them; not drawn", vertexCount);
        slot->indexCount = 0;
        return slot;
    }
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    slot->indexCount = static_cast<GLsizei>(mesh.indices.size() - mesh.indices.size() % 3);
    slot->boundsMin = slot->boundsMax =
        mesh.vertices.empty() ? glm::vec3(0.0f) : mesh.vertices.front().position;
    for (const Vertex& v : mesh.vertices) {
        slot->boundsMin = glm::min(slot->boundsMin, v.position);
        slot->boundsMax = glm::max(slot->boundsMax, v.position);
    }
    return slot;
}

void GLRenderer::DrawGradient(const Material& material) {
    glUseProgram(gradient_.program.id());
    SetColor(gradient_.top, FindColor(material, "_TopColor", Color::White(), nullptr));
    SetColor(gradient_.bottom, FindColor(material, "_BottomColor", Color::White(), nullptr));
    glUniform1f(gradient_.invHeight, height_ > 0 ? 1.0f / static_cast<float>(height_) : 0.0f);
    glBindVertexArray(emptyVao_);
    // Depth-tested against the cleared far plane: pixels the opaque scene covers are skipped.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
}

// Each mesh again, a little larger about the middle of its bounds, only its back faces and in
// one flat colour: behind the mesh itself, this shows only as a band round its silhouette. It
// writes depth, so the sky drawn after it leaves it alone.
void GLRenderer::DrawRims(const Camera& camera, const glm::mat4& view, const glm::mat4& proj) {
    if (!camera.rimRoot || camera.rimWidth <= 0.0f) return;
    bool ready = false;
    for (const DrawEntry& entry : opaque_) {
        const GameObject* object = entry.renderer->gameObject();
        const GameObject* up = object;
        while (up && up != camera.rimRoot) up = up->parent();
        if (!up) continue;
        const std::uint32_t handle = entry.mesh->gpuHandle;
        if (handle == 0 || handle > meshes_.size()) continue;
        const GpuMesh& gpu = meshes_[handle - 1];
        if (gpu.owner != entry.mesh || gpu.indexCount == 0) continue;
        if (!ready) {
            ready = true;
            glUseProgram(unlit_.program.id());
            glUniformMatrix4fv(unlit_.view, 1, GL_FALSE, glm::value_ptr(view));
            glUniformMatrix4fv(unlit_.proj, 1, GL_FALSE, glm::value_ptr(proj));
            SetColor(unlit_.color, Color::White());
            SetColor(unlit_.override_,
                     Color(camera.rimColor.r, camera.rimColor.g, camera.rimColor.b, 1.0f));
            glUniform1f(unlit_.useOverride, 1.0f);
            glDisable(GL_BLEND);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
        }
        const glm::vec3 centre = 0.5f * (gpu.boundsMin + gpu.boundsMax);
        const glm::mat4 grow = glm::translate(glm::mat4(1.0f), centre) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(1.0f + camera.rimWidth)) *
                               glm::translate(glm::mat4(1.0f), -centre);
        const glm::mat4 model = object->localToWorldMatrix() * grow;
        // As in DrawList: a mirroring model turns its faces the usual way round.
        glFrontFace(glm::determinant(glm::mat3(model)) >= 0.0f ? GL_CW : GL_CCW);
        glUniformMatrix4fv(unlit_.model, 1, GL_FALSE, glm::value_ptr(model));
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += gpu.indexCount / 3;
    }
    if (ready) glCullFace(GL_BACK);
}

void GLRenderer::DrawList(std::vector<DrawEntry>& list, const glm::mat4& view,
                          const glm::mat4& proj) {
    // Light and camera are the same for every draw: set them once per program and frame.
    const Light* light = Light::main();
    const glm::vec3 toLight =
        light ? -glm::normalize(light->direction) : glm::normalize(glm::vec3(0.4f, 1.0f, 0.6f));
    const Color lightColor = light ? light->color : Color::White();
    const Color ambient = light ? light->ambient : Color(0.45f, 0.45f, 0.5f);
    bool litReady = false;
    bool unlitReady = false;
    const Material* currentMaterial = nullptr;
    GLuint currentVao = 0;
    GLenum frontFace = 0;

    for (const DrawEntry& entry : list) {
        const MeshRenderer& r = *entry.renderer;
        const Material& material = *entry.material;
        MeshProgram& program = material.shader == ShaderKind::LitFogged ? lit_ : unlit_;
        if (&material != currentMaterial) {
            currentMaterial = &material;
            glUseProgram(program.program.id());
            bool& ready = &program == &lit_ ? litReady : unlitReady;
            if (!ready) {
                ready = true;
                glUniformMatrix4fv(program.view, 1, GL_FALSE, glm::value_ptr(view));
                glUniformMatrix4fv(program.proj, 1, GL_FALSE, glm::value_ptr(proj));
                if (&program == &lit_) {
                    glUniform3f(program.lightDir, toLight.x, toLight.y, toLight.z);
                    glUniform3f(program.lightColor, lightColor.r, lightColor.g, lightColor.b);
                    glUniform3f(program.ambient, ambient.r, ambient.g, ambient.b);
                }
            }
            SetColor(program.color, FindColor(material, "_Color", Color::White(), nullptr));
            if (&program == &lit_) {
                bool fogged = false;
                SetColor(program.fogColor,
                         FindColor(material, "_FogColor", Color::White(), &fogged));
                glUniform3f(program.fog, material.fogStart, material.fogEnd, fogged ? 1.0f : 0.0f);
            }
            switch (material.shader) {
                case ShaderKind::LitFogged:
                    glDisable(GL_BLEND);
                    glEnable(GL_CULL_FACE);
                    glDepthMask(material.depthWrite ? GL_TRUE : GL_FALSE);
                    break;
                case ShaderKind::Unlit:
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    glDisable(GL_CULL_FACE);
                    glDepthMask(material.depthWrite ? GL_TRUE : GL_FALSE);
                    break;
                case ShaderKind::Additive:
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                    glDisable(GL_CULL_FACE);
                    glDepthMask(GL_FALSE);
                    break;
                case ShaderKind::Gradient:
                    break;
            }
        }
        const GpuMesh* gpu = Upload(*r.mesh);
        if (gpu->indexCount == 0) {
            // Upload may have bound the empty mesh's arrays.
            currentVao = 0;
            continue;
        }
        if (gpu->vao != currentVao) {
            currentVao = gpu->vao;
            glBindVertexArray(gpu->vao);
        }
        const glm::mat4 model = r.gameObject()->localToWorldMatrix();
        const glm::mat3 linear(model);
        const float det = glm::determinant(linear);
        // The view mirrors, so a model that mirrors too turns its faces the usual way round.
        const GLenum wantFront = det >= 0.0f ? GL_CW : GL_CCW;
        if (wantFront != frontFace) {
            frontFace = wantFront;
            glFrontFace(frontFace);
        }
        const glm::mat3 normalMat =
            std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(program.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        if (r.overrideVertexColor) {
            SetColor(program.override_, r.vertexColor);
            glUniform1f(program.useOverride, 1.0f);
        } else {
            glUniform1f(program.useOverride, 0.0f);
        }
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += gpu->indexCount / 3;
    }
}

void GLRenderer::Render(World& /*world*/, int widthPx, int heightPx) {
    width_ = widthPx;
    height_ = heightPx;
    stats_ = {};
    UISystem::Layout(widthPx, heightPx);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, widthPx, heightPx);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    const Camera* camera = Camera::main();

    const Material* background = nullptr;
    backgrounds_.clear();
    opaque_.clear();
    transparent_.clear();
    glm::mat4 view(1.0f), proj(1.0f);
    if (camera) {
        if (camera->background && camera->background->shader == ShaderKind::Gradient)
            background = camera->background.get();
        const float aspect =
            heightPx > 0 ? static_cast<float>(widthPx) / static_cast<float>(heightPx) : 1.0f;
        view = camera->ViewMatrix();
        proj = camera->ProjectionMatrix(aspect);
        std::uint32_t sequence = 0;
        for (const MeshRenderer* r : MeshRenderer::All()) {
            ++sequence;
            if (!r->enabled() || r->destroyed() || !r->mesh || !r->material) continue;
            if (r->mesh->indices.empty() && r->material->shader != ShaderKind::Gradient) continue;
            const GameObject* object = r->gameObject();
            if (!object || !object->activeInHierarchy()) continue;
            DrawEntry entry{r, r->sortOrder, sequence, r->material.get(), r->mesh.get(), 0.0f};
            if (r->material->shader != ShaderKind::Gradient &&
                OutsideView(*r->mesh, proj * view * object->localToWorldMatrix()))
                continue;
            switch (r->material->shader) {
                case ShaderKind::Gradient:
                    backgrounds_.push_back(entry);
                    break;
                case ShaderKind::LitFogged: {
                    // Without depth writes the background would cover it: it draws after.
                    if (!entry.material->depthWrite) {
                        transparent_.push_back(entry);
                        break;
                    }
                    // Distance along the view from the object's origin: enough to order whole
                    // pieces front to back.
                    const glm::vec3 origin = object->position();
                    entry.depth = -(view * glm::vec4(origin, 1.0f)).z;
                    opaque_.push_back(entry);
                    break;
                }
                case ShaderKind::Unlit:
                case ShaderKind::Additive:
                    transparent_.push_back(entry);
                    break;
            }
        }
        // Every gradient is opaque and covers the screen: only the last one in draw order shows.
        const auto bySequence = [](const DrawEntry& a, const DrawEntry& b) {
            if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
            return a.sequence < b.sequence;
        };
        if (!backgrounds_.empty())
            background =
                std::max_element(backgrounds_.begin(), backgrounds_.end(), bySequence)->material;
        // Front to back, so that the depth test spares the shading of hidden pieces.
        std::sort(opaque_.begin(), opaque_.end(), [](const DrawEntry& a, const DrawEntry& b) {
            if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
            if (a.depth != b.depth) return a.depth < b.depth;
            return a.sequence < b.sequence;
        });
        std::sort(transparent_.begin(), transparent_.end(), bySequence);
    }

    // A background covers every pixel: its colour needs no clear.
    const Color clear = camera ? camera->clearColor : Color::Black();
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClearDepthf(1.0f);
    glClear(background ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
        DrawList(opaque_, view, proj);
        DrawRims(*camera, view, proj);
        if (background) DrawGradient(*background);
        if (edgeSmoothing_ && !multisampled_ && !opaque_.empty()) {
            CollectEdgeRects(proj * view, widthPx, heightPx);
            SmoothEdges(widthPx, heightPx);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DrawList(transparent_, view, proj);
        glBindVertexArray(0);
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The scene goes to the driver before the UI is batched: a software rasterizer draws it on
    // its own threads while this one lays out the UI (and, in the first frame, builds the UI's
    // shader variants), instead of all of it after the last draw.
    glFlush();
    const RenderStats ui = ui_->Draw(UISystem::drawList(), widthPx, heightPx);
    stats_.drawCalls += ui.drawCalls;
    stats_.triangles += ui.triangles;
    // Hand the frame to the driver now: an offscreen surface is never presented, and without a
    // flush a software driver keeps every frame's commands (and their memory) queued.
    glFlush();
}

bool GLRenderer::OutsideView(const Mesh& mesh, const glm::mat4& clip) const {
    // Known bounds only: a mesh not uploaded yet (or changed since) is drawn, which uploads it.
    const std::uint32_t handle = mesh.gpuHandle;
    if (handle == 0 || handle > meshes_.size()) return false;
    const GpuMesh& gpu = meshes_[handle - 1];
    if (gpu.owner != &mesh || gpu.version != mesh.version) return false;
    // Outside when all eight corners of the bounds lie beyond one plane of the view volume.
    int beyond[6] = {0, 0, 0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 c =
            clip * glm::vec4((corner & 1) ? gpu.boundsMax.x : gpu.boundsMin.x,
                             (corner & 2) ? gpu.boundsMax.y : gpu.boundsMin.y,
                             (corner & 4) ? gpu.boundsMax.z : gpu.boundsMin.z, 1.0f);
        beyond[0] += c.x < -c.w;
        beyond[1] += c.x > c.w;
        beyond[2] += c.y < -c.w;
        beyond[3] += c.y > c.w;
        beyond[4] += c.z < -c.w;
        beyond[5] += c.z > c.w;
    }
    for (const int count : beyond)
        if (count == 8) return true;
    return false;
}

void GLRenderer::CollectEdgeRects(const glm::mat4& viewProj, int widthPx, int heightPx) {
    edgeRects_.clear();
    const PixelRect screen{0, 0, widthPx, heightPx};
    const auto area = [](const PixelRect& r) {
        return static_cast<long long>(r.x1 - r.x0) * static_cast<long long>(r.y1 - r.y0);
    };
    const auto unite = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                         std::max(a.y1, b.y1)};
    };
    const auto near = [](const PixelRect& a, const PixelRect& b) {
        return a.x0 <= b.x1 + kEdgeMergeGap && b.x0 <= a.x1 + kEdgeMergeGap &&
               a.y0 <= b.y1 + kEdgeMergeGap && b.y0 <= a.y1 + kEdgeMergeGap;
    };
    for (const DrawEntry& entry : opaque_) {
        const std::uint32_t handle = entry.mesh->gpuHandle;
        if (handle == 0 || handle > meshes_.size()) continue;
        const GpuMesh& gpu = meshes_[handle - 1];
        if (gpu.owner != entry.mesh || gpu.indexCount == 0) continue;
        const glm::mat4 clip = viewProj * entry.renderer->gameObject()->localToWorldMatrix();
        PixelRect r{widthPx, heightPx, 0, 0};
        bool behind = false;
        for (int corner = 0; corner < 8 && !behind; ++corner) {
            const glm::vec3 p((corner & 1) ? gpu.boundsMax.x : gpu.boundsMin.x,
                              (corner & 2) ? gpu.boundsMax.y : gpu.boundsMin.y,
                              (corner & 4) ? gpu.boundsMax.z : gpu.boundsMin.z);
            const glm::vec4 c = clip * glm::vec4(p, 1.0f);
            if (c.w <= 1e-4f) {
                behind = true;
                break;
            }
            const float x = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(widthPx);
            const float y = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(heightPx);
            r.x0 = std::min(r.x0, static_cast<int>(std::floor(x)) - kEdgePad);
            r.y0 = std::min(r.y0, static_cast<int>(std::floor(y)) - kEdgePad);
            r.x1 = std::max(r.x1, static_cast<int>(std::ceil(x)) + kEdgePad);
            r.y1 = std::max(r.y1, static_cast<int>(std::ceil(y)) + kEdgePad);
        }
        if (behind) r = screen;
        r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, widthPx),
             std::min(r.y1, heightPx)};
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        edgeRects_.push_back(r);
        // Merge while any two are close; past the limit, the pair whose union grows least.
        bool merged = true;
        while (merged && !edgeRects_.empty()) {
            merged = false;
            for (std::size_t i = 0; i < edgeRects_.size() && !merged; ++i)
                for (std::size_t j = i + 1; j < edgeRects_.size() && !merged; ++j)
                    if (near(edgeRects_[i], edgeRects_[j])) {
                        edgeRects_[i] = unite(edgeRects_[i], edgeRects_[j]);
                        edgeRects_.erase(edgeRects_.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    }
            if (!merged && edgeRects_.size() > kMaxEdgeRects) {
                std::size_t bi = 0, bj = 1;
                long long best = -1;
                for (std::size_t i = 0; i < edgeRects_.size(); ++i)
                    for (std::size_t j = i + 1; j < edgeRects_.size(); ++j) {
                        const long long grow = area(unite(edgeRects_[i], edgeRects_[j])) -
                                               area(edgeRects_[i]) - area(edgeRects_[j]);
                        if (best < 0 || grow < best) {
                            best = grow;
                            bi = i;
                            bj = j;
                        }
                    }
                edgeRects_[bi] = unite(edgeRects_[bi], edgeRects_[bj]);
                edgeRects_.erase(edgeRects_.begin() + static_cast<std::ptrdiff_t>(bj));
                merged = true;
            }
        }
    }
    LeaveOutCoveredRows(heightPx);
}

void GLRenderer::LeaveOutCoveredRows(int heightPx) {
    // A panel that lets less than this through hides a stair step under it.
    constexpr float kCoveringAlpha = 0.9f;
    for (const UIDrawItem& item : UISystem::drawList()) {
        // Each panel at most doubles the rectangles: past a few, the lists would have to grow.
        if (edgeRects_.size() > kMaxEdgeRects) break;
        if (item.kind != UIDrawItem::Kind::Panel || !item.image) continue;
        if (item.alpha * item.image->color.a < kCoveringAlpha) continue;
        // Inside the rounded corners only, in window rows counted from the bottom.
        const float radius = std::max(item.image->cornerRadius * item.pixelScale, 0.0f);
        const float left = item.min.x + radius, right = item.min.x + item.size.x - radius;
        const float lowest = item.min.y + item.size.y - radius;
        const int bottom = heightPx - static_cast<int>(std::floor(lowest));
        const int top = heightPx - static_cast<int>(std::ceil(item.min.y + radius));
        // The rows next to the cut keep what the filter reads.
        const int from = bottom + kEdgePad, to = top - kEdgePad;
        if (to <= from) continue;
        edgeSplit_.clear();
        for (const PixelRect& r : edgeRects_) {
            const bool across =
                left <= static_cast<float>(r.x0) && right >= static_cast<float>(r.x1);
            if (!across || from >= r.y1 || to <= r.y0) {
                edgeSplit_.push_back(r);
                continue;
            }
            if (from > r.y0) edgeSplit_.push_back({r.x0, r.y0, r.x1, from});
            if (to < r.y1) edgeSplit_.push_back({r.x0, to, r.x1, r.y1});
        }
        edgeRects_.swap(edgeSplit_);
    }
}

void GLRenderer::SmoothEdges(int widthPx, int heightPx) {
    if (edgeRects_.empty()) return;
    if (!edgeProgram_.id()) {
        if (!edgeProgram_.BuildOnce("EdgeSmoothing", kEdgeVertex, kEdgeFragment)) return;
        edgeFrameLoc_ = edgeProgram_.Uniform("uFrame");
        edgeRectLoc_ = edgeProgram_.Uniform("uRect");
        edgeOriginLoc_ = edgeProgram_.Uniform("uOrigin");
    }
    // The texture holds the rectangles' bounds. Within a driver each copy makes it finish the
    // frame so far, which costs more than copying the pixels between the rectangles: one copy
    // of the bounds. Through memory only the first read waits: one read of each rectangle.
    PixelRect all = edgeRects_.front();
    for (const PixelRect& r : edgeRects_)
        all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
               std::max(all.y1, r.y1)};
    const int copyW = all.x1 - all.x0;
    const int copyH = all.y1 - all.y0;
    glActiveTexture(GL_TEXTURE0);
    // The copy is as large as the bounds have been (in steps of 64 pixels, up to the window),
    // not the whole window: a tower covers a part of it.
    if (!edgeTexture_ || edgeTextureW_ < copyW || edgeTextureH_ < copyH) {
        const auto step = [](int size, int limit) {
            return std::min((size + 63) / 64 * 64, limit);
        };
        const int w = std::max(step(copyW, widthPx), edgeTexture_ ? edgeTextureW_ : 0);
        const int h = std::max(step(copyH, heightPx), edgeTexture_ ? edgeTextureH_ : 0);
        if (edgeTexture_) glDeleteTextures(1, &edgeTexture_);
        glGenTextures(1, &edgeTexture_);
        glBindTexture(GL_TEXTURE_2D, edgeTexture_);
        if (edgeCopyThroughMemory_) {
            // In the window's own byte order, so that neither copy converts.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                         nullptr);
            edgePixels_.resize(std::max(kEdgeCopyBandBytes, static_cast<std::size_t>(w) * 4u));
        } else {
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        edgeTextureW_ = w;
        edgeTextureH_ = h;
    }
    glBindTexture(GL_TEXTURE_2D, edgeTexture_);
    glUseProgram(edgeProgram_.id());
    glUniform1i(edgeFrameLoc_, 0);
    glBindVertexArray(emptyVao_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const float sx = 2.0f / static_cast<float>(widthPx);
    const float sy = 2.0f / static_cast<float>(heightPx);
    glUniform2i(edgeOriginLoc_, all.x0, all.y0);
    if (edgeCopyThroughMemory_) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Only the rectangles (the first read waits for the frame, the others need not), in
        // bands of rows through one small buffer rather than a whole rectangle at once.
        for (const PixelRect& r : edgeRects_) {
            const int w = r.x1 - r.x0;
            const int band = std::max(
                1, static_cast<int>(edgePixels_.size() / (static_cast<std::size_t>(w) * 4u)));
            for (int y = r.y0; y < r.y1; y += band) {
                const int rows = std::min(band, r.y1 - y);
                glReadPixels(r.x0, y, w, rows, GL_BGRA_EXT, GL_UNSIGNED_BYTE, edgePixels_.data());
                glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0 - all.x0, y - all.y0, w, rows, GL_BGRA_EXT,
                                GL_UNSIGNED_BYTE, edgePixels_.data());
            }
        }
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, all.x0, all.y0, copyW, copyH);
    }
    for (const PixelRect& r : edgeRects_) {
        // The outer band only feeds the filter; the inner part is rewritten.
        const PixelRect inner{r.x0 + kEdgePad / 2, r.y0 + kEdgePad / 2, r.x1 - kEdgePad / 2,
                              r.y1 - kEdgePad / 2};
        if (inner.x1 <= inner.x0 || inner.y1 <= inner.y0) continue;
        glUniform4f(edgeRectLoc_, static_cast<float>(inner.x0) * sx - 1.0f,
                    static_cast<float>(inner.y0) * sy - 1.0f,
                    static_cast<float>(inner.x1) * sx - 1.0f,
                    static_cast<float>(inner.y1) * sy - 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats_.drawCalls;
        stats_.triangles += 2;
    }
}

bool GLRenderer::ReadPixelsRGB(std::vector<std::uint8_t>& rgb, int& width, int& height) {
    if (width_ <= 0 || height_ <= 0) return false;
    const int w = width_;
    const int h = height_;
    if (multisampled_) {
        // A multisampled window cannot be read directly: resolve it into a plain buffer first.
        if (!resolveFbo_ || resolveW_ != w || resolveH_ != h) {
            if (!resolveFbo_) glGenFramebuffers(1, &resolveFbo_);
            if (!resolveColor_) glGenRenderbuffers(1, &resolveColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      resolveColor_);
            resolveW_ = w;
            resolveH_ = h;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    readback_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        QLOG_ERROR("reading the frame failed (GL error 0x%x)", error);
        return false;
    }
    width = w;
    height = h;
    rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3u);
    // GL gives the bottom row first.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = readback_.data() + static_cast<std::size_t>(h - 1 - y) * w * 4u;
        std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * w * 3u;
        for (int x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return true;
}

}  // namespace engine
