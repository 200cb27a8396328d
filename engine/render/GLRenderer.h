// The OpenGL ES 3.0 backend. One frame: clear (depth only when a background covers the screen);
// opaque LitFogged renderers (depth tested and written, back faces culled, sorted by sortOrder
// then front to back, so hidden pixels are not shaded); the background gradient on the far plane
// behind them (the last in sortOrder of the camera's background and the renderers with Gradient
// materials: each covers the whole screen; a software driver draws it first instead, over
// every pixel, which costs it less); Unlit (alpha blended, depth written when the
// material says so), Additive (never writes depth) and LitFogged without depth writes in
// sortOrder, then creation order; a flush; last the UI (GLUIPass); then a flush. Only renderers
// that are enabled on objects active in the hierarchy draw. Meshes are uploaded on first use and
// again when their version changes; per-frame work reuses its buffers, so a steady frame
// allocates nothing. The edge filter (GLEdgeFilter), reading the frame back (GLFrameReader) and
// the scene programs' sources (GLSceneShaders) sit in files of their own.
#pragma once

#include <memory>
#include <vector>

#include "engine/platform/GLApi.h"
#include "engine/render/GLEdgeFilter.h"
#include "engine/render/GLFrameReader.h"
#include "engine/render/GLPassProfile.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"

namespace engine {

class GLUIPass;

class GLRenderer : public Renderer {
public:
    GLRenderer();
    ~GLRenderer() override;

    // Builds shaders and buffers in the current context; false when they do not build.
    bool Init();

    void Render(World& world, int widthPx, int heightPx) override;
    RenderStats stats() const override { return stats_; }
    bool ReadPixelsRGB(std::vector<std::uint8_t>& rgbTopRowFirst, int& width, int& height) override;
    const char* name() const override { return "gles3"; }
    void SetEdgeSmoothing(bool on) override { edgeSmoothing_ = on; }
    bool edgeSmoothing() const override { return edgeSmoothing_; }

    // Frees what was uploaded for a dying mesh (called through the mesh release hook).
    void ReleaseMesh(const Mesh* mesh, std::uint32_t handle);

private:
    struct GpuMesh {
        const Mesh* owner = nullptr;
        std::uint32_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        // Bounds of the vertices in the mesh's own frame.
        glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    };
    // Uniform locations of one of the mesh programs.
    struct MeshProgram {
        GLProgram program;
        GLint model = -1, normalMat = -1, view = -1, proj = -1, color = -1, override_ = -1,
              useOverride = -1, lightDir = -1, lightColor = -1, ambient = -1, fogColor = -1,
              fog = -1;
        void Locate();
    };
    struct GradientProgram {
        GLProgram program;
        GLint top = -1, bottom = -1, invHeight = -1;
    };
    struct DrawEntry {
        const MeshRenderer* renderer;
        int sortOrder;
        std::uint32_t sequence;
        const Material* material;
        const Mesh* mesh;
        // View depth of the object's origin (opaque entries only).
        float depth;
    };

    const GpuMesh* Upload(Mesh& mesh);
    // The sky: before the scene over every pixel (`first`), or behind the opaque scene.
    void DrawGradient(const Material& material, bool first);
    // The camera's rims round the opaque meshes under its rimRoot (see Camera).
    void DrawRims(const Camera& camera, const glm::mat4& view, const glm::mat4& proj);
    // Whether an uploaded mesh, placed by `clip` (projection * view * model), lies wholly
    // outside the view: its vertices need not be shaded.
    bool OutsideView(const Mesh& mesh, const glm::mat4& clip) const;
    void DrawList(std::vector<DrawEntry>& list, const glm::mat4& view, const glm::mat4& proj);
    // The edge filter over the opaque meshes just drawn (their bounds on screen).
    void SmoothEdges(const glm::mat4& viewProj);

    MeshProgram lit_;
    MeshProgram unlit_;
    GradientProgram gradient_;
    GLEdgeFilter edgeFilter_;
    bool edgeSmoothing_ = false;
    GLuint emptyVao_ = 0;
    std::vector<GpuMesh> meshes_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<DrawEntry> backgrounds_, opaque_, transparent_;
    std::unique_ptr<GLUIPass> ui_;
    RenderStats stats_;
    int width_ = 0;
    int height_ = 0;
    bool multisampled_ = false;
    // The sky is drawn before the scene rather than behind it (software drivers).
    bool skyFirst_ = false;
    GLFrameReader reader_;
    GLPassProfile profile_;
};

}  // namespace engine
