/*
 * Draws the main camera's view of the registered mesh renderers and then the UI into the window.
 * Render sorts the visible renderers into background, opaque and transparent lists and draws
 * opaque meshes, rims, edge smoothing, transparent meshes and UI in that order, with the sky
 * either before the opaque meshes or after the rims. Upload gives a mesh its buffers when DrawList
 * first meets it; the slot in meshes_ also keeps the bounds that culling, rims and smoothing read.
 * A mesh's handle is its slot index plus one, and counts only while the slot names that mesh as
 * owner.
 */
#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/GLSceneShaders.h"
#include "engine/render/GLUIPass.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// The one live GL backend, for the mesh release hook.
GLRenderer* gActive = nullptr;

// Looks up the live renderer when called, so a mesh released after the backend is gone does
// nothing here.
void ReleaseThroughActive(const Mesh* mesh, std::uint32_t handle) {
    if (gActive) gActive->ReleaseMesh(mesh, handle);
}

// The first entry with a matching key wins. `found` may be null; it tells a colour that was set
// from a fallback of the same value.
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

void SetColor(GLint location, const Color& c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

}  // namespace

// On failure the partly set-up renderer is destroyed here, so the GL context must still be current
// then.
std::unique_ptr<Renderer> CreateGLRenderer() {
    auto renderer = std::make_unique<GLRenderer>();
    if (!renderer->Init()) return nullptr;
    return renderer;
}

// Needs a linked program. A uniform the program lacks gets -1, which glUniform calls ignore, so
// the lit and unlit programs can share one list of names.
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

// Starting capacities, not limits: past them the vectors grow.
GLRenderer::GLRenderer() {
    backgrounds_.reserve(8);
    opaque_.reserve(1024);
    transparent_.reserve(256);
    meshes_.reserve(256);
}

// Removes the release hook before anything else, so that a mesh destroyed later does not reach
// this object. The hook is left alone if another renderer has taken it over. The GL context has to
// be current, as the names are deleted here.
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
}

// Registers the release hook only after the last check, so a renderer that failed to set up is
// never reached through it.
bool GLRenderer::Init() {
    if (!lit_.program.Build("LitFogged", scene_shaders::kLitVertex,
                            scene_shaders::kColorFragment) ||
        !unlit_.program.Build("Unlit", scene_shaders::kUnlitVertex,
                              scene_shaders::kColorFragment) ||
        !gradient_.program.Build("Gradient", scene_shaders::kGradientVertex,
                                 scene_shaders::kGradientFragment))
        return false;
    lit_.Locate();
    unlit_.Locate();
    gradient_.top = gradient_.program.Uniform("uTop");
    gradient_.bottom = gradient_.program.Uniform("uBottom");
    gradient_.invHeight = gradient_.program.Uniform("uInvHeight");
    // Has no attributes: it serves draws that read no vertex buffer, the gradient's triangle and
    // the edge filter's quads.
    glGenVertexArrays(1, &emptyVao_);
    ui_ = std::make_unique<GLUIPass>();
    if (!ui_->Init()) return false;
    edgeFilter_.Init();
    GLint sampleBuffers = 0;
    // GL_SAMPLE_BUFFERS is answered for the bound framebuffer, so the window has to be bound
    // before the query.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    multisampled_ = sampleBuffers > 0;
    // QUADRELLE_FULL_REDRAW keeps the path every driver takes, for comparing pictures.
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    skyFirst_ = RenderQuality::IsSoftware(rendererName ? rendererName : "") &&
                !std::getenv("QUADRELLE_FULL_REDRAW");
    // GL keeps an error flag until it is read, so this one check covers the calls above.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        QLOG_ERROR("GL set-up failed (error 0x%x)", error);
        return false;
    }
    gActive = this;
    SetMeshReleaseHook(&ReleaseThroughActive);
    return true;
}

// Deletes a mesh's GL objects if the handle is in range and the slot still belongs to `mesh`. The
// owner test matters for a copied mesh, which carries the same handle: releasing the copy must
// leave the original's buffers alone.
void GLRenderer::ReleaseMesh(const Mesh* mesh, std::uint32_t handle) {
    if (handle == 0 || handle > meshes_.size()) return;
    GpuMesh& m = meshes_[handle - 1];
    if (m.owner != mesh) return;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    // Clearing the owner makes any old handle to this slot fail the owner test. The slot itself
    // stays in the vector, because the other handles are positions in it, and is handed out again
    // by Upload.
    m = GpuMesh{};
    freeSlots_.push_back(handle - 1);
}

// Returns the mesh's slot with its buffers up to date. The same owner and version return at once,
// the same owner with a new version refills the existing buffers, and anything else takes a free
// or new slot. The pointer leads into meshes_, so it holds only until a later call adds a slot. An
// upload may change the bound vertex array.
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
        // The vertex array remembers its element buffer, so binding the array is enough to draw.
        // The array buffer is remembered only through the glVertexAttribPointer calls below, which
        // need it bound.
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
        // Slot 0 becomes handle 1, which leaves 0 to mean that the mesh has no slot.
        mesh.gpuHandle = index + 1;
    }
    // Recorded before the index check, so that a rejected version takes the early return next time
    // instead of being checked again.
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
    // The array comes first, as it selects the element buffer that the second glBufferData fills.
    // On a refill another mesh's array may still be bound, and writing then would overwrite that
    // mesh's indices.
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Whole triangles only: 100 indices give 100 - 1 = 99.
    slot->indexCount = static_cast<GLsizei>(mesh.indices.size() - mesh.indices.size() % 3);
    // Starting from a real vertex keeps the box tight for a mesh away from its origin; starting
    // from zero would stretch it to include that point.
    slot->boundsMin = slot->boundsMax =
        mesh.vertices.empty() ? glm::vec3(0.0f) : mesh.vertices.front().position;
    for (const Vertex& v : mesh.vertices) {
        slot->boundsMin = glm::min(slot->boundsMin, v.position);
        slot->boundsMax = glm::max(slot->boundsMax, v.position);
    }
    return slot;
}

// Draws the sky as one triangle without vertex buffers. With `first` it paints before the opaque
// scene and needs no depth test; otherwise it fills what the scene left free. It writes no depth
// in either case, so meshes drawn later are not hidden by it. A window height of 0 sends 0 rather
// than dividing by it.
void GLRenderer::DrawGradient(const Material& material, bool first) {
    glUseProgram(gradient_.program.id());
    SetColor(gradient_.top, FindColor(material, "_TopColor", Color::White(), nullptr));
    SetColor(gradient_.bottom, FindColor(material, "_BottomColor", Color::White(), nullptr));
    glUniform1f(gradient_.invHeight, height_ > 0 ? 1.0f / static_cast<float>(height_) : 0.0f);
    glBindVertexArray(emptyVao_);
    // Behind the scene, depth-tested against the cleared far plane: pixels the opaque scene
    // covers are skipped.
    if (first) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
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
        // Climbs the parent chain, so rimRoot itself and everything below it get a rim, while
        // other objects end at null and are skipped.
        const GameObject* up = object;
        while (up && up != camera.rimRoot) up = up->parent();
        if (!up) continue;
        // Nothing is uploaded here. DrawList has just gone through the same list, so a mesh it
        // could draw has a valid slot with indices and bounds.
        const std::uint32_t handle = entry.mesh->gpuHandle;
        if (handle == 0 || handle > meshes_.size()) continue;
        const GpuMesh& gpu = meshes_[handle - 1];
        if (gpu.owner != entry.mesh || gpu.indexCount == 0) continue;
        // State and shared uniforms wait for the first mesh that gets a rim, so a frame without
        // one changes no GL state.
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
        // Applied right to left: move the centre to the origin, scale, move back. With centre 2,
        // half-size 1 and rimWidth 0.1, the side at 3 moves to 2 + 1.1 = 3.1 and the side at 1 to
        // 0.9.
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
    // Render sets GL_BACK once, before the opaque list. Without this line, lit meshes in the
    // transparent list would show their inner faces.
    if (ready) glCullFace(GL_BACK);
}

// Draws the entries in the order given, changing program, blending and culling only when the
// material changes and the vertex array only when the mesh does. The caller sets the depth test
// and which faces are culled; the state of the last material is left in place.
void GLRenderer::DrawList(std::vector<DrawEntry>& list, const glm::mat4& view,
                          const glm::mat4& proj) {
    // Light and camera are the same for every draw: set them once per program and frame.
    const Light* light = Light::main();
    // The shader is given the direction towards the light, hence the minus sign. Without a light,
    // a fixed direction and a grey ambient keep lit meshes visible.
    const glm::vec3 toLight =
        light ? -glm::normalize(light->direction) : glm::normalize(glm::vec3(0.4f, 1.0f, 0.6f));
    const Color lightColor = light ? light->color : Color::White();
    const Color ambient = light ? light->ambient : Color(0.45f, 0.45f, 0.5f);
    bool litReady = false;
    bool unlitReady = false;
    const Material* currentMaterial = nullptr;
    GLuint currentVao = 0;
    // Zero is not a winding, so the first mesh drawn sets glFrontFace whatever an earlier pass
    // such as DrawRims left behind.
    GLenum frontFace = 0;

    for (const DrawEntry& entry : list) {
        const MeshRenderer& r = *entry.renderer;
        const Material& material = *entry.material;
        MeshProgram& program = material.shader == ShaderKind::LitFogged ? lit_ : unlit_;
        // Compared by address, so equal but separate materials count as a change. The program
        // follows from the material, which is why this test can guard glUseProgram too.
        if (&material != currentMaterial) {
            currentMaterial = &material;
            glUseProgram(program.program.id());
            bool& ready = &program == &lit_ ? litReady : unlitReady;
            // Uniforms stay with their program across glUseProgram, so going back to a program
            // needs no second upload of these. The flags are local: each call of DrawList sends
            // them afresh.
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
                // Fog is optional: a material without _FogColor sends 0 as the third component of
                // uFog.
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
                // Adds the colour, weighted by alpha, to what is there: 0.4 at alpha 0.5 raises a
                // channel by 0.2. Depth stays unwritten whatever the material's depthWrite says.
                case ShaderKind::Additive:
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                    glDisable(GL_CULL_FACE);
                    glDepthMask(GL_FALSE);
                    break;
                // Render puts gradients into backgrounds_, so none reaches this list.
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
        // Normals need the inverse transpose to stay perpendicular to a surface scaled unevenly: a
        // scale of (2, 1, 1) gives (0.5, 1, 1). A model flattened by a zero scale has no inverse,
        // so its matrix is used unchanged.
        const glm::mat3 normalMat =
            std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(program.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        if (r.overrideVertexColor) {
            SetColor(program.override_, r.vertexColor);
            glUniform1f(program.useOverride, 1.0f);
        } else {
            // Has to be sent for meshes without an override too, since the uniform keeps the value
            // of the draw before; DrawRims leaves it at 1 in the unlit program.
            glUniform1f(program.useOverride, 0.0f);
        }
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += gpu->indexCount / 3;
    }
}

// Collects, sorts and draws one frame. The entries hold plain pointers to renderers, materials and
// meshes, so none of these may be destroyed between collecting and the last draw. Without a camera
// the window is cleared to black and only the UI is drawn.
void GLRenderer::Render(World& /*world*/, int widthPx, int heightPx) {
    width_ = widthPx;
    height_ = heightPx;
    stats_ = {};
    profile_.BeginFrame();
    UISystem::Layout(widthPx, heightPx);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, widthPx, heightPx);
    // glClear obeys the depth mask and the scissor test, so both have to be reset before the clear
    // below.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    const Camera* camera = Camera::main();

    const Material* background = nullptr;
    backgrounds_.clear();
    opaque_.clear();
    transparent_.clear();
    glm::mat4 view(1.0f), proj(1.0f);
    if (camera) {
        // Only a gradient material counts as the camera's background, and a gradient mesh found
        // below takes its place.
        if (camera->background && camera->background->shader == ShaderKind::Gradient)
            background = camera->background.get();
        const float aspect =
            heightPx > 0 ? static_cast<float>(widthPx) / static_cast<float>(heightPx) : 1.0f;
        view = camera->ViewMatrix();
        proj = camera->ProjectionMatrix(aspect);
        std::uint32_t sequence = 0;
        for (const MeshRenderer* r : MeshRenderer::All()) {
            // Counted before any renderer is skipped, so it is the place in All(). As the last
            // sort key it settles ties, which std::sort would otherwise leave in no fixed order.
            ++sequence;
            if (!r->enabled() || r->destroyed() || !r->mesh || !r->material) continue;
            // A gradient is drawn without its mesh's geometry, so an empty mesh does not rule it
            // out.
            if (r->mesh->indices.empty() && r->material->shader != ShaderKind::Gradient) continue;
            const GameObject* object = r->gameObject();
            if (!object || !object->activeInHierarchy()) continue;
            DrawEntry entry{r, r->sortOrder, sequence, r->material.get(), r->mesh.get(), 0.0f};
            // A gradient fills the screen wherever its object stands, so it is not tested against
            // the view.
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
                    // Points ahead of the camera have negative z in view space: z = -5 gives depth
                    // 5, and the smaller depth sorts first.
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
        // Distance plays no part here: blended meshes are layered by sortOrder, then by their
        // place in All(). Overlapping ones that must cover each other in a certain way need
        // different sort orders.
        std::sort(transparent_.begin(), transparent_.end(), bySequence);
    }

    // A background covers every pixel: its colour needs no clear.
    const Color clear = camera ? camera->clearColor : Color::Black();
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClearDepthf(1.0f);
    glClear(background ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    profile_.End(GLPassProfile::Prepare);
    // A software driver fills the sky for less before the scene, over every pixel, than
    // depth-tested behind it over the pixels left empty: the test costs more per pixel than the
    // few pixels it spares. The opaque scene then covers the sky as it would have hidden it.
    const bool skyFirst = background && skyFirst_;
    if (skyFirst) DrawGradient(*background, true);
    // The sky has two possible places in the frame and both end in this mark, so its time is
    // summed under one name whichever is used.
    profile_.End(GLPassProfile::Gradient);

    if (camera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
        DrawList(opaque_, view, proj);
        profile_.End(GLPassProfile::Opaque);
        DrawRims(*camera, view, proj);
        profile_.End(GLPassProfile::Rims);
        if (background && !skyFirst) DrawGradient(*background, false);
        profile_.End(GLPassProfile::Gradient);
        // Comes after the sky, so that outlines are blended with the finished background, and
        // before the transparent meshes and the UI, which therefore stay unfiltered.
        if (edgeSmoothing_ && !multisampled_ && !opaque_.empty()) SmoothEdges(proj * view);
        profile_.End(GLPassProfile::Edges);
        // The edge filter turns the depth test off; transparent meshes still have to be hidden by
        // the opaque ones.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DrawList(transparent_, view, proj);
        // With no array bound, a later element buffer binding cannot change the last mesh's array.
        glBindVertexArray(0);
        profile_.End(GLPassProfile::Transparent);
    }

    // DrawList leaves the last material's depth mask and culling in place, so they are reset
    // before the UI.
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
    profile_.End(GLPassProfile::UI);
    profile_.EndFrame();
}

// Tests the mesh's box against the view volume, with `clip` leading from mesh space to clip space.
// Doubtful cases return false, because a needless draw costs only time while a wrong true would
// make a mesh vanish. A box near a corner of the view can thus pass without being visible.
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
        // Comparing with w instead of dividing by it also works for corners at or behind the eye,
        // where w is zero or negative. A corner with x = 3 and w = 2 is beyond the right plane, as
        // 3 > 2.
        beyond[0] += c.x < -c.w;
        beyond[1] += c.x > c.w;
        beyond[2] += c.y < -c.w;
        beyond[3] += c.y > c.w;
        beyond[4] += c.z < -c.w;
        beyond[5] += c.z > c.w;
    }
    // All eight must share one plane: with four corners beyond the left and four beyond the right,
    // the box may span the whole view.
    for (const int count : beyond)
        if (count == 8) return true;
    return false;
}

// Runs the edge filter's calls in the order it needs: Begin, the boxes, the covered rows, Apply.
// It has to follow DrawList for the opaque meshes, whose uploads supply the bounds. Apply leaves
// depth test, depth writes, blending and culling off.
void GLRenderer::SmoothEdges(const glm::mat4& viewProj) {
    edgeFilter_.Begin(width_, height_);
    for (const DrawEntry& entry : opaque_) {
        const std::uint32_t handle = entry.mesh->gpuHandle;
        if (handle == 0 || handle > meshes_.size()) continue;
        const GpuMesh& gpu = meshes_[handle - 1];
        if (gpu.owner != entry.mesh || gpu.indexCount == 0) continue;
        edgeFilter_.AddBox(viewProj * entry.renderer->gameObject()->localToWorldMatrix(),
                           gpu.boundsMin, gpu.boundsMax);
    }
    // The UI is drawn later, but Render laid it out at its start, so the panels' places are
    // already known.
    edgeFilter_.LeaveOutCoveredRows(UISystem::drawList());
    const RenderStats drawn = edgeFilter_.Apply(emptyVao_);
    stats_.drawCalls += drawn.drawCalls;
    stats_.triangles += drawn.triangles;
}

// Reads at the size of the last Render, so it fails before the first one. On failure `width` and
// `height` keep their old values.
bool GLRenderer::ReadPixelsRGB(std::vector<std::uint8_t>& rgb, int& width, int& height) {
    if (width_ <= 0 || height_ <= 0) return false;
    if (!reader_.Read(width_, height_, multisampled_, rgb)) return false;
    width = width_;
    height = height_;
    return true;
}

}  // namespace engine
