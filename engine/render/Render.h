// What the renderer draws: meshes with per-vertex colours, shared materials with named colour
// properties, mesh renderers on scene objects, a perspective camera and a directional light.
// These are plain data; a rendering backend (OpenGL ES 3.0, or a null one for headless runs)
// reads them once per frame.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    Color color;
};

// Geometry in the object's own frame. Shared between renderers; uploaded by the backend on
// first use and again whenever `version` changes.
class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::uint32_t version = 1;
    // Backend handle, owned by the backend.
    std::uint32_t gpuHandle = 0;

    Mesh() = default;
    // A copy is a new mesh: it gets its own upload, and an assignment counts as a change.
    Mesh(const Mesh& other) : vertices(other.vertices), indices(other.indices) {}
    Mesh& operator=(const Mesh& other) {
        vertices = other.vertices;
        indices = other.indices;
        MarkChanged();
        return *this;
    }
    // Tells the backend that owns gpuHandle to free its buffers.
    ~Mesh();

    void MarkChanged() { ++version; }

    // A cube of side `size` centred on the origin, with edges bevelled by `bevel`.
    static std::shared_ptr<Mesh> BevelledCube(float size, float bevel);
    // A quarter of a rounded column: one cell of a 2 x 2 layer whose outer corner is rounded with
    // `radius`. Frame: the local origin is the centre of the cell, y in [-height/2, height/2];
    // the layer's axis runs through local (-size/2, y, -size/2) and the rounded outer corner is
    // the one towards (+size/2, +size/2). `gap` is the space between neighbouring cells: the two
    // sides facing the axis are pulled back by gap/2, the outer sides lie on the layer's outline.
    // All edges are bevelled. A layer of four: slot k is this mesh turned by k * 90 degrees about
    // +Y (glm::angleAxis, right-handed) and placed at axis + R_k * (size/2, 0, size/2); the turn
    // takes the cell (+x, +z) of the axis to (+x, -z), then (-x, -z), then (-x, +z). With
    // radius == size the four make a round disc.
    static std::shared_ptr<Mesh> ArchQuarter(float size, float height, float radius, float gap);
    // A flat ring in the XZ plane (normal +Y).
    static std::shared_ptr<Mesh> Ring(float innerRadius, float outerRadius, int segments);
    // The wall of a short cylinder about +Y, centred on the origin (normals outward): a ring
    // that reads as a line from any height, where a flat one seen edge-on breaks into specks.
    static std::shared_ptr<Mesh> Band(float radius, float height, int segments);
    // A unit quad in the XY plane centred on the origin (normal +Z).
    static std::shared_ptr<Mesh> Quad();
};

enum class ShaderKind : std::uint8_t {
    // Lit by the scene light, coloured by vertex colours times "_Color", fogged to "_FogColor".
    LitFogged,
    // Vertex colour times "_Color", no light, alpha blended.
    Unlit,
    // Vertex colour times "_Color", additive blending (effects).
    Additive,
    // Full-screen vertical gradient from "_BottomColor" to "_TopColor".
    Gradient,
};

// A material shared by many renderers. Colour properties are addressed by name
// ("_Color", "_TopColor", "_BottomColor", "_FogColor").
class Material {
public:
    explicit Material(ShaderKind kind) : shader(kind) {}

    ShaderKind shader;
    // Fog runs linearly from fogStart to fogEnd in view depth (world units). LitFogged only, and
    // only when the material has a "_FogColor".
    float fogStart = 8.0f;
    float fogEnd = 30.0f;
    // LitFogged and Unlit; Additive never writes depth.
    bool depthWrite = true;

    void SetColor(const std::string& name, const Color& color);
    Color GetColor(const std::string& name) const;
    bool HasColor(const std::string& name) const;
    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }

private:
    std::vector<std::pair<std::string, Color>> colors_;
};

// Draws a mesh with a material at its object's world transform. `vertexColor`, when set, stands
// for every vertex's colour: a renderer that owns its colour this way behaves as if it had its
// own copy of the mesh, recoloured, without the copy.
class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool overrideVertexColor = false;
    Color vertexColor = Color::White();
    // Draw order within the frame: lower first (transparent effects last).
    int sortOrder = 0;

    MeshRenderer();
    ~MeshRenderer() override;
    // Every live renderer in creation order (the backends walk this instead of the objects).
    static const std::vector<MeshRenderer*>& All();
};

class Camera : public Component {
public:
    float fieldOfViewDegrees = 40.0f;  // vertical
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    Color clearColor{0.1f, 0.1f, 0.12f, 1.0f};
    // Drawn first over the whole screen when set (a Gradient material).
    std::shared_ptr<Material> background;
    // Every opaque mesh under rimRoot gets a rim of rimColor round its silhouette, rimWidth of
    // the mesh's size wide: the rim keeps a moving piece apart from a sky of its own colour
    // without changing the piece's colours. None while rimRoot is null (it must outlive the
    // camera's use of it, as an object of the same scene does).
    const GameObject* rimRoot = nullptr;
    Color rimColor = Color::Black();
    float rimWidth = 0.0f;

    // The first camera, in creation order, that is enabled on an active object.
    static Camera* main();
    // The camera looks along its own +Z (GameObject::forward()) with +Y up and its own +X to the
    // right of the screen; scale is ignored. The view matrix maps that into the usual GL view
    // space (looking down -Z), so it mirrors: front faces wind clockwise on screen.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;

    Camera();
    ~Camera() override;
};

class Light : public Component {
public:
    // Direction the light travels, in world space.
    glm::vec3 direction{-0.4f, -1.0f, -0.6f};
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Color ambient{0.45f, 0.45f, 0.5f, 1.0f};

    // The first light, in creation order, that is enabled on an active object.
    static Light* main();

    Light();
    ~Light() override;
};

// Frame statistics of the last rendered frame.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
};

}  // namespace engine
