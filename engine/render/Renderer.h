// The rendering seam. A backend draws the world once per frame: the camera's background, the
// mesh renderers (opaque first, then transparent), then the UI. Two backends: OpenGL ES 3.0
// (GLRenderer, needs a current context) and a null one for runs without a GPU (NullRenderer),
// which still lays the UI out so that buttons can be hit-tested.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Render.h"

namespace engine {

class World;

class Renderer {
public:
    virtual ~Renderer() = default;

    // Lays the UI out for a window of widthPx x heightPx and draws one frame.
    virtual void Render(World& world, int widthPx, int heightPx) = 0;
    // Counts of the last frame.
    virtual RenderStats stats() const = 0;
    // The last frame as 8-bit RGB, top row first. False when the backend has no pixels.
    virtual bool ReadPixelsRGB(std::vector<std::uint8_t>& rgbTopRowFirst, int& width,
                               int& height) = 0;
    virtual const char* name() const = 0;
    // Softens the edges of the 3D scene with a post-process filter over the screen areas the
    // opaque pieces cover (for windows without multisampling). Off by default.
    virtual void SetEdgeSmoothing(bool /*on*/) {}
    virtual bool edgeSmoothing() const { return false; }
};

// A backend for the current GL ES 3.0 context, or nullptr (with a log line) when its shaders do
// not build.
std::unique_ptr<Renderer> CreateGLRenderer();
std::unique_ptr<Renderer> CreateNullRenderer();

// Called when a Mesh with a backend handle dies, so the backend can free what it uploaded.
using MeshReleaseHook = void (*)(const Mesh* mesh, std::uint32_t gpuHandle);
void SetMeshReleaseHook(MeshReleaseHook hook);

}  // namespace engine
