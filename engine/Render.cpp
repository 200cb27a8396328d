#include "engine/Render.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/Renderer.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Registries. The backends walk these lists every frame rather than every object's components.

namespace {

template <class T>
std::vector<T*>& Registry() {
    static std::vector<T*> list;
    return list;
}

template <class T>
void Register(T* item) {
    Registry<T>().push_back(item);
}

template <class T>
void Unregister(T* item) {
    auto& list = Registry<T>();
    // Scene loads remove the newest objects' renderers about as often as the oldest; search from
    // the back, and erase in place so that creation order (the draw order of equals) holds.
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend()) list.erase(std::next(it).base());
}

template <class T>
T* FirstLive() {
    for (T* item : Registry<T>())
        if (item->isActiveAndEnabled()) return item;
    return nullptr;
}

MeshReleaseHook& ReleaseHook() {
    static MeshReleaseHook hook = nullptr;
    return hook;
}

}  // namespace

void SetMeshReleaseHook(MeshReleaseHook hook) { ReleaseHook() = hook; }

Mesh::~Mesh() {
    if (gpuHandle != 0 && ReleaseHook()) ReleaseHook()(this, gpuHandle);
}

MeshRenderer::MeshRenderer() { Register(this); }
MeshRenderer::~MeshRenderer() { Unregister(this); }
const std::vector<MeshRenderer*>& MeshRenderer::All() { return Registry<MeshRenderer>(); }

Camera::Camera() { Register(this); }
Camera::~Camera() { Unregister(this); }
Camera* Camera::main() { return FirstLive<Camera>(); }

Light::Light() { Register(this); }
Light::~Light() { Unregister(this); }
Light* Light::main() { return FirstLive<Light>(); }

glm::mat4 Camera::ViewMatrix() const {
    const GameObject* object = gameObject();
    if (!object) return glm::mat4(1.0f);
    const glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), object->position()) * glm::mat4_cast(object->rotation());
    // GL view space looks down -Z; ours looks down +Z with +X to the right, so flip Z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfViewDegrees), std::max(aspect, 1e-4f), nearPlane,
                            farPlane);
}

// ---------------------------------------------------------------------------------------------
// Material colours.

void Material::SetColor(const std::string& name, const Color& color) {
    for (auto& [key, value] : colors_) {
        if (key == name) {
            value = color;
            return;
        }
    }
    colors_.emplace_back(name, color);
}

Color Material::GetColor(const std::string& name) const {
    for (const auto& [key, value] : colors_)
        if (key == name) return value;
    return Color::White();
}

bool Material::HasColor(const std::string& name) const {
    for (const auto& entry : colors_)
        if (entry.first == name) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Mesh builders.

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects triangles, each wound counter-clockwise seen from the side its normal points to.
class MeshBuilder {
public:
    void Vertex(const glm::vec3& p, const glm::vec3& n) {
        mesh_->vertices.push_back({p, glm::normalize(n), Color::White()});
    }

    // Adds a triangle, ordering its corners so that it faces along `facing`. Degenerate ones
    // (collapsed bevel corners) are dropped.
    void Triangle(const glm::vec3& a, const glm::vec3& na, const glm::vec3& b,
                  const glm::vec3& nb, const glm::vec3& c, const glm::vec3& nc,
                  const glm::vec3& facing) {
        const glm::vec3 cross = glm::cross(b - a, c - a);
        if (glm::dot(cross, cross) < 1e-14f) return;
        const auto base = static_cast<std::uint32_t>(mesh_->vertices.size());
        Vertex(a, na);
        if (glm::dot(cross, facing) >= 0.0f) {
            Vertex(b, nb);
            Vertex(c, nc);
        } else {
            Vertex(c, nc);
            Vertex(b, nb);
        }
        mesh_->indices.insert(mesh_->indices.end(), {base, base + 1, base + 2});
    }

    // A flat polygon patch of four corners (two may coincide), one normal for all.
    void FlatQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                  const glm::vec3& outward) {
        // Newell's normal copes with a collapsed corner.
        const glm::vec3 pts[4] = {a, b, c, d};
        glm::vec3 n(0.0f);
        for (int i = 0; i < 4; ++i) {
            const glm::vec3& p = pts[i];
            const glm::vec3& q = pts[(i + 1) % 4];
            n.x += (p.y - q.y) * (p.z + q.z);
            n.y += (p.z - q.z) * (p.x + q.x);
            n.z += (p.x - q.x) * (p.y + q.y);
        }
        if (glm::dot(n, n) < 1e-14f) return;
        n = glm::normalize(n);
        if (glm::dot(n, outward) < 0.0f) n = -n;
        Triangle(a, n, b, n, c, n, n);
        Triangle(a, n, c, n, d, n, n);
    }

    void SmoothQuad(const glm::vec3& a, const glm::vec3& na, const glm::vec3& b,
                    const glm::vec3& nb, const glm::vec3& c, const glm::vec3& nc,
                    const glm::vec3& d, const glm::vec3& nd) {
        const glm::vec3 facing = na + nb + nc + nd;
        Triangle(a, na, b, nb, c, nc, facing);
        Triangle(a, na, c, nc, d, nd, facing);
    }

    std::shared_ptr<Mesh> Take() { return std::move(mesh_); }

private:
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

// A closed outline in the XZ plane: a rectangle whose four corners are each rounded (or, with one
// segment, cut) with their own radius. Points run around the rectangle with rising angle from +X
// towards +Z. Arcs of two or more segments are shaded smooth, cuts and straight sides flat.
struct OutlinePoint {
    glm::vec2 p;
    // Outward direction of the arc through this point (smooth shading), or zero.
    glm::vec2 radial;
    // Index of the corner this point belongs to.
    int corner;
};

struct CornerSpec {
    float radius;
    int segments;
};

std::vector<OutlinePoint> RoundedRect(glm::vec2 lo, glm::vec2 hi, const CornerSpec (&corners)[4],
                                      float inset) {
    // Corners in order (hi.x, lo.y), (hi.x, hi.y), (lo.x, hi.y), (lo.x, lo.y); arcs start at
    // -90, 0, 90 and 180 degrees.
    const glm::vec2 cornerPts[4] = {{hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}, {lo.x, lo.y}};
    const glm::vec2 inward[4] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    std::vector<OutlinePoint> out;
    for (int k = 0; k < 4; ++k) {
        const CornerSpec& spec = corners[k];
        const glm::vec2 corner = cornerPts[k] + inward[k] * inset;
        if (spec.radius <= 0.0f) {
            out.push_back({corner, glm::vec2(0.0f), k});
            continue;
        }
        const float r = std::max(spec.radius - inset, 0.0f);
        const glm::vec2 centre = cornerPts[k] + inward[k] * spec.radius;
        const float start = (-90.0f + 90.0f * static_cast<float>(k)) * kPi / 180.0f;
        const bool smooth = spec.segments >= 2;
        for (int i = 0; i <= spec.segments; ++i) {
            const float angle =
                start + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(spec.segments);
            const glm::vec2 dir(std::cos(angle), std::sin(angle));
            out.push_back({centre + dir * r, smooth ? dir : glm::vec2(0.0f), k});
        }
    }
    return out;
}

glm::vec3 At(glm::vec2 p, float y) { return {p.x, y, p.y}; }

// A prism on a rounded-rectangle outline with all edges bevelled by `bevel` at 45 degrees.
std::shared_ptr<Mesh> BevelledPrism(glm::vec2 lo, glm::vec2 hi, const CornerSpec (&corners)[4],
                                    float height, float bevel) {
    const float maxBevel = 0.49f * std::min({hi.x - lo.x, hi.y - lo.y, height});
    const float b = std::clamp(bevel, 0.0f, maxBevel);
    CornerSpec spec[4];
    for (int k = 0; k < 4; ++k) {
        // Vertical edges are cut at least as deep as the top and bottom ones.
        spec[k] = corners[k];
        if (spec[k].radius < b) spec[k] = {b, 1};
    }
    const std::vector<OutlinePoint> outer = RoundedRect(lo, hi, spec, 0.0f);
    const std::vector<OutlinePoint> inner = RoundedRect(lo, hi, spec, b);
    const float y0 = -0.5f * height;
    const float y1 = y0 + b;
    const float y3 = 0.5f * height;
    const float y2 = y3 - b;
    const glm::vec3 up(0, 1, 0);
    const glm::vec2 mid = 0.5f * (lo + hi);

    MeshBuilder mb;
    const std::size_t n = outer.size();
    for (std::size_t i = 0; i < n; ++i) {
        const OutlinePoint& p = outer[i];
        const OutlinePoint& q = outer[(i + 1) % n];
        const OutlinePoint& pi = inner[i];
        const OutlinePoint& qi = inner[(i + 1) % n];
        const bool smooth = p.corner == q.corner && glm::dot(p.radial, p.radial) > 0.0f;
        const glm::vec2 edge = q.p - p.p;
        glm::vec2 side2(edge.y, -edge.x);
        if (glm::dot(side2, 0.5f * (p.p + q.p) - mid) < 0.0f) side2 = -side2;
        const glm::vec3 side(side2.x, 0.0f, side2.y);
        if (smooth) {
            const glm::vec3 np(p.radial.x, 0, p.radial.y);
            const glm::vec3 nq(q.radial.x, 0, q.radial.y);
            mb.SmoothQuad(At(p.p, y1), np, At(q.p, y1), nq, At(q.p, y2), nq, At(p.p, y2), np);
            mb.SmoothQuad(At(p.p, y2), np + up, At(q.p, y2), nq + up, At(qi.p, y3), nq + up,
                          At(pi.p, y3), np + up);
            mb.SmoothQuad(At(p.p, y1), np - up, At(q.p, y1), nq - up, At(qi.p, y0), nq - up,
                          At(pi.p, y0), np - up);
        } else {
            mb.FlatQuad(At(p.p, y1), At(q.p, y1), At(q.p, y2), At(p.p, y2), side);
            mb.FlatQuad(At(p.p, y2), At(q.p, y2), At(qi.p, y3), At(pi.p, y3), side + up);
            mb.FlatQuad(At(p.p, y1), At(q.p, y1), At(qi.p, y0), At(pi.p, y0), side - up);
        }
    }
    // Caps: fans around the middle of the inset outline (convex).
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = inner[i].p;
        const glm::vec2 c = inner[(i + 1) % n].p;
        mb.Triangle(At(mid, y3), up, At(a, y3), up, At(c, y3), up, up);
        mb.Triangle(At(mid, y0), -up, At(a, y0), -up, At(c, y0), -up, -up);
    }
    return mb.Take();
}

}  // namespace

std::shared_ptr<Mesh> Mesh::BevelledCube(float size, float bevel) {
    const float h = 0.5f * size;
    const CornerSpec corners[4] = {{bevel, 1}, {bevel, 1}, {bevel, 1}, {bevel, 1}};
    return BevelledPrism({-h, -h}, {h, h}, corners, size, bevel);
}

std::shared_ptr<Mesh> Mesh::ArchQuarter(float size, float height, float radius, float gap) {
    const float h = 0.5f * size;
    const glm::vec2 lo(-h + 0.5f * gap, -h + 0.5f * gap);
    const glm::vec2 hi(h, h);
    const float bevel = 0.06f * std::min(size, height);
    const float r = std::clamp(radius, 0.0f, hi.x - lo.x - bevel);
    // The outer corner (towards +x, +z) is the rounded one; the others are small cuts.
    const CornerSpec corners[4] = {{bevel, 1}, {r, 16}, {bevel, 1}, {bevel, 1}};
    return BevelledPrism(lo, hi, corners, height, bevel);
}

std::shared_ptr<Mesh> Mesh::Ring(float innerRadius, float outerRadius, int segments) {
    segments = std::max(segments, 3);
    auto mesh = std::make_shared<Mesh>();
    const glm::vec3 up(0, 1, 0);
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        mesh->vertices.push_back({dir * innerRadius, up, Color::White()});
        mesh->vertices.push_back({dir * outerRadius, up, Color::White()});
    }
    for (int i = 0; i < segments; ++i) {
        const auto v = static_cast<std::uint32_t>(2 * i);
        // Angle rises from +X towards +Z, which is clockwise seen from +Y: wind to face up.
        mesh->indices.insert(mesh->indices.end(), {v, v + 3, v + 1, v, v + 2, v + 3});
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Quad() {
    auto mesh = std::make_shared<Mesh>();
    const glm::vec3 n(0, 0, 1);
    mesh->vertices = {{{-0.5f, -0.5f, 0.0f}, n, Color::White()},
                      {{0.5f, -0.5f, 0.0f}, n, Color::White()},
                      {{0.5f, 0.5f, 0.0f}, n, Color::White()},
                      {{-0.5f, 0.5f, 0.0f}, n, Color::White()}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

}  // namespace engine
