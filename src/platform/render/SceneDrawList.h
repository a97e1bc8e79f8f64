// SceneDrawList: one frame of the 3D scene as plain data, built on the CPU from the cameras,
// lights, mesh renderers and particle systems of the world: opaque meshes front to back,
// transparent meshes and particle batches back to front, and the draws they make: every opaque
// copy of a mesh that looks alike in one instanced draw, and runs of alike transparent meshes or
// particles in one draw each. The GL renderer only submits it, so the build can be measured and
// tested without a GPU.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

#include <memory>
#include <vector>

namespace platform {

class Camera;
class Mesh;
struct Texture2D;

struct ParticleVertex {
    float x, y, z; // world
    float u, v;
    float r, g, b, a;
};

struct SceneDrawItem {
    std::shared_ptr<Mesh> mesh; // null for a particle batch
    const Material* material = nullptr;
    Matrix4 model{1};
    float depth = 0; // distance in front of the camera
    int sortingOrder = 0;
    // Particle batches: a run of quads (four vertices each) in particleVertices.
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
    ParticleBlend particleBlend = ParticleBlend::Alpha;
    bool isParticles() const { return !mesh; }
};

// What differs between the copies of a mesh one draw makes (column-major matrices).
struct MeshInstance {
    float model[16];
    float normalMatrix[9];
    float color[4];
    float emission[3];
};

// One draw: copies of one mesh sharing everything of their materials but the colour and emission,
// or a run of particle quads with one blend and one texture.
struct SceneBatch {
    std::shared_ptr<Mesh> mesh;         // null for particles
    const Material* material = nullptr; // the first item's; what its copies share is read from it
    uint32_t firstInstance = 0, instanceCount = 0;
    uint32_t firstQuad = 0, quadCount = 0;
    ParticleBlend particleBlend = ParticleBlend::Alpha;
    bool isParticles() const { return !mesh; }
};

struct SceneDrawList {
    bool hasCamera = false;
    Matrix4 view{1};
    Matrix4 projection{1};
    Vector3 cameraPosition{0, 0, 0};
    Color clearColor{0, 0, 0, 1};
    bool drawSky = false;
    Color skyTop, skyBottom;

    bool hasLight = false;
    Vector3 lightDirection{0, -1, 0}; // the way the light travels
    Color lightColor{0, 0, 0, 1};     // colour times intensity
    Color ambient;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 1;

    std::vector<SceneDrawItem> opaque;      // front to back
    std::vector<SceneDrawItem> transparent; // by sorting order, then back to front
    std::vector<ParticleVertex> particleVertices;
    int culled = 0; // meshes left out for lying outside the view

    // The draws: opaque batches in the order of their nearest copy, each batch's copies front to
    // back; transparent ones keep the items' order exactly. Particle quads are laid out in draw order.
    std::vector<SceneBatch> opaqueBatches;
    std::vector<SceneBatch> transparentBatches;
    std::vector<MeshInstance> instances;

    void Clear();

private:
    friend void BuildSceneDrawList(const Camera*, int, int, SceneDrawList&);
    std::vector<ParticleVertex> particlesInDrawOrder;
    std::vector<uint32_t> batchOfItem;
};

// Fills `out` with what `camera` sees on a width×height screen; without a camera only the clear
// colour is set (black).
void BuildSceneDrawList(const Camera* camera, int width, int height, SceneDrawList& out);

} // namespace platform
