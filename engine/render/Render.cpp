#include "engine/render/Render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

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

void SetMeshReleaseHook(MeshReleaseHook hook) {
    ReleaseHook() = hook;
}

Mesh::~Mesh() {
    if (gpuHandle != 0 && ReleaseHook()) ReleaseHook()(this, gpuHandle);
}

MeshRenderer::MeshRenderer() {
    Register(this);
}
MeshRenderer::~MeshRenderer() {
    Unregister(this);
}
const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return Registry<MeshRenderer>();
}

Camera::Camera() {
    Register(this);
}
Camera::~Camera() {
    Unregister(this);
}
Camera* Camera::main() {
    return FirstLive<Camera>();
}

Light::Light() {
    Register(this);
}
Light::~Light() {
    Unregister(this);
}
Light* Light::main() {
    return FirstLive<Light>();
}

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
    // Index of a vertex with this position and normal, shared with earlier triangles when they
    // had the same one: the backends shade each vertex once.
    std::uint32_t Vertex(const glm::vec3& p, const glm::vec3& n) {
        const glm::vec3 unit = glm::normalize(n);
        const Key key{p.x, p.y, p.z, unit.x, unit.y, unit.z};
        auto [it, added] =
            index_.try_emplace(key, static_cast<std::uint32_t>(mesh_->vertices.size()));
        if (added) mesh_->vertices.push_back({p, unit, Color::White()});
        return it->second;
    }

    // Adds a triangle, ordering its corners so that it faces along `facing`. Degenerate ones
    // (collapsed bevel corners) are dropped.
    void Triangle(const glm::vec3& a, const glm::vec3& na, const glm::vec3& b, const glm::vec3& nb,
                  const glm::vec3& c, const glm::vec3& nc, const glm::vec3& facing) {
        const glm::vec3 cross = glm::cross(b - a, c - a);
        if (glm::dot(cross, cross) < 1e-14f) return;
        const std::uint32_t ia = Vertex(a, na);
        const std::uint32_t ib = Vertex(b, nb);
        const std::uint32_t ic = Vertex(c, nc);
        if (glm::dot(cross, facing) >= 0.0f) {
            mesh_->indices.insert(mesh_->indices.end(), {ia, ib, ic});
        } else {
            mesh_->indices.insert(mesh_->indices.end(), {ia, ic, ib});
        }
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
    using Key = std::array<float, 6>;
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
    std::map<Key, std::uint32_t> index_;
};

// A closed convex outline in the XZ plane, its points running with rising angle from +X towards
// +Z. Points on an arc carry the arc's id and its outward direction there: edges between two
// points of one arc are shaded smooth, all others flat.
struct OutlinePoint {
    glm::vec2 p;
    glm::vec2 radial{0.0f};
    int arc = -1;
};

// Outward normal of the edge from a to b.
glm::vec2 EdgeNormal(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 e = b - a;
    const float len = glm::length(e);
    return len > 0.0f ? glm::vec2(e.y, -e.x) / len : glm::vec2(0.0f);
}

// Appends a cut corner: the point at, stepped back by `cut` towards from and forward towards to.
void AddCutCorner(std::vector<OutlinePoint>& out, glm::vec2 from, glm::vec2 at, glm::vec2 to,
                  float cut) {
    out.push_back({at + glm::normalize(from - at) * cut});
    out.push_back({at + glm::normalize(to - at) * cut});
}

// Appends an arc about centre of radius r from angle a0 to a1 (radians).
void AddArc(std::vector<OutlinePoint>& out, glm::vec2 centre, float r, float a0, float a1,
            int segments, int id) {
    for (int i = 0; i <= segments; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec2 dir(std::cos(a), std::sin(a));
        out.push_back({centre + dir * r, dir, id});
    }
}

glm::vec3 At(glm::vec2 p, float y) {
    return {p.x, y, p.y};
}

// A prism of `height` (centred on y = 0) on a convex outline, its top and bottom edges bevelled
// at 45 degrees by `bevel`: the caps are the outline moved in by bevel along every edge.
std::shared_ptr<Mesh> BevelledPrism(const std::vector<OutlinePoint>& outer, float height,
                                    float bevel) {
    const std::size_t n = outer.size();
    std::vector<OutlinePoint> inner = outer;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 prev = outer[(i + n - 1) % n].p;
        const glm::vec2 here = outer[i].p;
        const glm::vec2 next = outer[(i + 1) % n].p;
        const glm::vec2 n1 = EdgeNormal(prev, here);
        const glm::vec2 n2 = EdgeNormal(here, next);
        // Where the two edges, each moved in by bevel, cross.
        inner[i].p = here - bevel * (n1 + n2) / std::max(1.0f + glm::dot(n1, n2), 1e-3f);
    }
    const float y0 = -0.5f * height;
    const float y1 = y0 + bevel;
    const float y3 = 0.5f * height;
    const float y2 = y3 - bevel;
    const glm::vec3 up(0, 1, 0);

    MeshBuilder mb;
    for (std::size_t i = 0; i < n; ++i) {
        const OutlinePoint& p = outer[i];
        const OutlinePoint& q = outer[(i + 1) % n];
        const glm::vec2 pi = inner[i].p;
        const glm::vec2 qi = inner[(i + 1) % n].p;
        if (p.arc >= 0 && p.arc == q.arc) {
            const glm::vec3 np(p.radial.x, 0, p.radial.y);
            const glm::vec3 nq(q.radial.x, 0, q.radial.y);
            mb.SmoothQuad(At(p.p, y1), np, At(q.p, y1), nq, At(q.p, y2), nq, At(p.p, y2), np);
            mb.SmoothQuad(At(p.p, y2), np + up, At(q.p, y2), nq + up, At(qi, y3), nq + up,
                          At(pi, y3), np + up);
            mb.SmoothQuad(At(p.p, y1), np - up, At(q.p, y1), nq - up, At(qi, y0), nq - up,
                          At(pi, y0), np - up);
        } else {
            const glm::vec2 e = EdgeNormal(p.p, q.p);
            const glm::vec3 side(e.x, 0.0f, e.y);
            mb.FlatQuad(At(p.p, y1), At(q.p, y1), At(q.p, y2), At(p.p, y2), side);
            mb.FlatQuad(At(p.p, y2), At(q.p, y2), At(qi, y3), At(pi, y3), side + up);
            mb.FlatQuad(At(p.p, y1), At(q.p, y1), At(qi, y0), At(pi, y0), side - up);
        }
    }
    // Caps: fans around the middle of the inset outline (convex).
    glm::vec2 mid(0.0f);
    for (const OutlinePoint& p : inner) mid += p.p;
    mid /= static_cast<float>(n);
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
    const float b = std::clamp(bevel, 0.0f, 0.45f * size);
    const glm::vec2 corners[4] = {{h, -h}, {h, h}, {-h, h}, {-h, -h}};
    std::vector<OutlinePoint> outline;
    for (int k = 0; k < 4; ++k)
        AddCutCorner(outline, corners[(k + 3) % 4], corners[k], corners[(k + 1) % 4], b);
    return BevelledPrism(outline, size, b);
}

std::shared_ptr<Mesh> Mesh::ArchQuarter(float size, float height, float radius, float gap) {
    // Built about the layer's axis (cell x, z in [gap/2, size]), then moved so that the cell's
    // centre is the origin.
    const float lo = std::clamp(0.5f * gap, 0.0f, 0.4f * size);
    const float hi = size;
    const float bevel = 0.06f * std::min(size - lo, height);
    const float r = std::clamp(radius, 0.0f, size);
    // The layer's outline is a square of half-extent size about the axis with corners rounded by
    // r; this cell's part of it is cut off by the two inner sides.
    const glm::vec2 c(hi - r, hi - r);
    std::vector<OutlinePoint> outline;
    AddCutCorner(outline, {lo, hi}, {lo, lo}, {hi, lo}, bevel);
    // Eight segments for a full quarter circle: at the tower's size on screen the arc then
    // strays from a true circle by under half a pixel, and a software rasterizer sets up half
    // the triangles that sixteen would cost.
    const int segments = std::max(3, static_cast<int>(std::ceil(8.0f * r / size)));
    if (r <= 0.0f) {
        AddCutCorner(outline, {lo, lo}, {hi, lo}, {hi, hi}, bevel);
        AddCutCorner(outline, {hi, lo}, {hi, hi}, {lo, hi}, bevel);
        AddCutCorner(outline, {hi, hi}, {lo, hi}, {lo, lo}, bevel);
    } else if (c.x >= lo + bevel) {
        // The arc keeps clear of the inner sides: straight outer sides lead into it.
        AddCutCorner(outline, {lo, lo}, {hi, lo}, {hi, hi}, bevel);
        AddArc(outline, c, r, 0.0f, 0.5f * kPi, segments, 0);
        AddCutCorner(outline, {hi, hi}, {lo, hi}, {lo, lo}, bevel);
    } else {
        // The arc meets the inner sides themselves; cut those two corners along the arc.
        const float along = std::sqrt(std::max(r * r - (lo - c.y) * (lo - c.y), 0.0f));
        const float a0 = std::asin(std::clamp((lo - c.y) / r, -1.0f, 1.0f));
        const float cut = std::min(bevel / r, 0.25f * (0.5f * kPi - 2.0f * a0));
        outline.push_back({{c.x + along - bevel, lo}});
        AddArc(outline, c, r, a0 + cut, 0.5f * kPi - a0 - cut, segments, 0);
        outline.push_back({{lo, c.x + along - bevel}});
    }
    for (OutlinePoint& p : outline) p.p -= glm::vec2(0.5f * size);
    return BevelledPrism(outline, height, bevel);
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

std::shared_ptr<Mesh> Mesh::Band(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto mesh = std::make_shared<Mesh>();
    const float half = 0.5f * std::max(height, 0.0f);
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        const glm::vec3 p = dir * radius;
        mesh->vertices.push_back({p + glm::vec3(0.0f, -half, 0.0f), dir, Color::White()});
        mesh->vertices.push_back({p + glm::vec3(0.0f, half, 0.0f), dir, Color::White()});
    }
    for (int i = 0; i < segments; ++i) {
        const auto v = static_cast<std::uint32_t>(2 * i);
        // Seen from outside, the angle rises to the left: wind to face outwards.
        mesh->indices.insert(mesh->indices.end(), {v, v + 1, v + 3, v, v + 3, v + 2});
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
