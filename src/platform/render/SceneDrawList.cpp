// SceneDrawList: gathering, culling and sorting the frame's meshes and particles.
#include "platform/render/SceneDrawList.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

// Six planes in world space whose normals point into the view, so a point p is inside a plane when
// dot(normal, p) + w is zero or more.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4& viewProj)
    {
        // GLM indexes a matrix by column, so the transpose makes m[0] to m[3] the rows of
        // viewProj. The clip rule -w <= x <= w then reads as row 3 plus row 0 and row 3 minus row
        // 0, and the same for y and z.
        const glm::mat4 m = glm::transpose(viewProj);
        planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        // Dividing by the normal's length turns plane values into world distances, which
        // sphereVisible needs to compare them with a radius.
        for (Vector4& p : planes)
            p /= glm::length(Vector3(p));
    }
    // Rejects a sphere only when it lies wholly behind one plane. A sphere just outside a corner
    // of the view may pass all six tests and be drawn for nothing, but one that reaches into the
    // view is not dropped.
    bool sphereVisible(const Vector3& c, float r) const
    {
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r)
                return false;
        return true;
    }
};

// The columns of the upper 3x3 are the scaled axes, so a scale of (1, 3, 2) gives 3. A bounding
// radius has to grow with the most stretched axis.
float maxScale(const Matrix4& m)
{
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

// Turns one system into a single transparent item and appends four world-space vertices per
// particle to out.particleVertices. The quads are in system order here; batchTransparent lays them
// out again once the items are sorted.
void addParticles(const ParticleSystem& ps, const Vector3& camPos, const Vector3& camForward,
                  const Vector3& camRight, const Vector3& camUp, SceneDrawList& out)
{
    const auto& particles = ps.Particles();
    if (particles.empty())
        return;
    const Matrix4 toWorld = ps.simulationToWorld();
    const Color tint = ps.material ? ps.material->color() : Color(1, 1, 1, 1);

    // Alpha-blended particles are drawn far to near; additive ones in any order.
    std::vector<Vector3> world(particles.size());
    // Positions are needed twice, for the depth sort and for the corners, so they are transformed
    // once.
    for (size_t i = 0; i < particles.size(); ++i)
        world[i] = Vector3(toWorld * Vector4(particles[i].position, 1));
    // The particles are const, so a list of indices is sorted in their place.
    std::vector<uint32_t> order(particles.size());
    std::iota(order.begin(), order.end(), 0u);
    // Additive blending sums to the same result in any order, so only alpha systems pay for the
    // sort.
    if (ps.blend == ParticleBlend::Alpha) {
        std::vector<float> depth(particles.size());
        for (size_t i = 0; i < particles.size(); ++i)
            depth[i] = glm::dot(world[i] - camPos, camForward);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return depth[a] > depth[b]; });
    }

    SceneDrawItem item;
    item.material = ps.material.get();
    // Each particle adds exactly four vertices, so 40 vertices already present make this system
    // start at quad 10. It must be read before the loop below appends.
    item.firstQuad = static_cast<uint32_t>(out.particleVertices.size() / 4);
    item.quadCount = static_cast<uint32_t>(particles.size());
    item.particleBlend = ps.blend;
    item.sortingOrder = ps.sortingOrder;
    // The system sorts against other transparent items by its own origin, so the particles of two
    // overlapping systems are not interleaved.
    item.depth = glm::dot(ps.transform().position() - camPos, camForward);

    for (uint32_t i : order) {
        const Particle& p = particles[i];
        // Share of the life used up, from 0 to 1. A lifetime of zero stays at the start values
        // instead of dividing by zero.
        const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
        Color c = p.color;
        if (ps.colorOverLifetime) {
            const Color k = Color::Lerp(ps.lifetimeColorStart, ps.lifetimeColorEnd, t);
            c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
        }
        // The material's colour is baked into the vertices, which lets systems of different tints
        // share one draw as long as blend and texture match.
        c = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
        float size = p.size;
        if (ps.sizeOverLifetime)
            size *= Lerp(ps.lifetimeSizeStart, ps.lifetimeSizeEnd, t);
        const float half = size * 0.5f;
        Vector3 axisX, axisY;
        if (ps.renderMode == ParticleRenderMode::Stretched) {
            // The w of 0 makes this a direction, so the system's translation doesn't affect it.
            Vector3 v = Vector3(toWorld * Vector4(p.velocity, 0));
            // Removing the part along the view direction leaves the motion seen on screen and
            // keeps the quad facing the camera.
            v -= camForward * glm::dot(v, camForward);
            const float speed = glm::length(v);
            // A particle at rest, or one flying straight along the view, has no direction on
            // screen; camUp stands in and avoids a division by zero.
            const Vector3 dir = speed > 1e-5f ? v / speed : camUp;
            const Vector3 side = glm::normalize(glm::cross(camForward, dir));
            axisX = side * half;
            // Half the length grows with the speed in simulation space but is never below half the
            // width. With size 0.2, lengthScale 2 and speed 3 it is 0.1 * 2 * 3 = 0.6.
            axisY = dir * std::max(half, half * ps.lengthScale * std::max(1.0f, glm::length(p.velocity)));
        } else {
            // Rotation is in degrees and turns both axes within the camera's plane: at 90, axisX
            // points along camUp and axisY against camRight.
            const float a = glm::radians(p.rotation);
            const float cs = std::cos(a), sn = std::sin(a);
            axisX = (camRight * cs + camUp * sn) * half;
            axisY = (camUp * cs - camRight * sn) * half;
        }
        const Vector3& w = world[i];
        // The corners go round the quad from minus both axes, and uvs follows the same order, with
        // v = 0 on the plus axisY side. The two arrays must change together.
        const std::array<Vector3, 4> corners{w - axisX - axisY, w + axisX - axisY, w + axisX + axisY,
                                             w - axisX + axisY};
        const std::array<Vector2, 4> uvs{Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0)};
        for (int k = 0; k < 4; ++k)
            out.particleVertices.push_back(
                {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y, c.r, c.g, c.b, c.a});
    }
    // The item's mesh stays null, which is how isParticles() tells it from a mesh.
    out.transparent.push_back(std::move(item));
}

// Whether two meshes draw with one call: the same mesh, and materials alike in all that is not a
// copy's own (colour, emission).
bool drawsAlike(const SceneDrawItem& a, const SceneDrawItem& b)
{
    if (a.mesh != b.mesh)
        return false;
    // Both materials can be dereferenced because BuildSceneDrawList skips renderers without a mesh
    // or a material.
    const Material& m = *a.material;
    const Material& n = *b.material;
    if (&m == &n)
        return true;
    if (m.shader != n.shader || m.blendMode != n.blendMode || m.mainTexture != n.mainTexture ||
        m.fog != n.fog)
        return false;
    // The two gradient colours have no place in MeshInstance, so copies can share a draw only when
    // these match.
    return m.shader != ShaderKind::Gradient || (m.GetColor("Color_Top") == n.GetColor("Color_Top") &&
                                                m.GetColor("Color_Bottom") == n.GetColor("Color_Bottom"));
}

// Null for a system without a material or a texture, so untextured systems compare equal and can
// be batched.
const Texture2D* particleTexture(const SceneDrawItem& item)
{
    return item.material ? item.material->mainTexture.get() : nullptr;
}

MeshInstance instanceOf(const SceneDrawItem& item)
{
    MeshInstance in;
    std::copy_n(glm::value_ptr(item.model), 16, in.model);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a scale
    // of (2, 1, 1) gives (0.5, 1, 1).
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
    std::copy_n(glm::value_ptr(normal), 9, in.normalMatrix);
    const Color c = item.material->color();
    const Color e = item.material->emission();
    const float color[4] = {c.r, c.g, c.b, c.a};
    const float emission[3] = {e.r, e.g, e.b};
    std::copy_n(color, 4, in.color);
    std::copy_n(emission, 3, in.emission);
    return in;
}

// Leaves firstInstance and instanceCount at zero for the caller to set.
SceneBatch meshBatch(const SceneDrawItem& item)
{
    SceneBatch b;
    b.mesh = item.mesh;
    b.material = item.material;
    return b;
}

// Opaque copies are grouped by look whatever their depth: the depth test keeps the picture, and each
// batch still draws its copies front to back.
void batchOpaque(SceneDrawList& out, std::vector<uint32_t>& batchOfItem)
{
    // Works in two passes: the first assigns each item to a batch and counts copies, the second
    // gives each batch one unbroken range of instances and fills it.
    batchOfItem.resize(out.opaque.size());
    for (size_t i = 0; i < out.opaque.size(); ++i) {
        const SceneDrawItem& item = out.opaque[i];
        // Searches the batches one by one, so the cost grows with items times distinct looks. As
        // the items are already sorted front to back, batches come out in the order of their
        // nearest copy.
        size_t b = 0;
        while (b < out.opaqueBatches.size() &&
               !drawsAlike(out.opaque[out.opaqueBatches[b].firstInstance], item))
            ++b;
        if (b == out.opaqueBatches.size()) {
            out.opaqueBatches.push_back(meshBatch(item));
            // Until the ranges are laid out below, this is an index into out.opaque, used by the
            // search above to find the item that stands for the batch.
            out.opaqueBatches.back().firstInstance = static_cast<uint32_t>(i); // its first item, for now
        }
        ++out.opaqueBatches[b].instanceCount;
        batchOfItem[i] = static_cast<uint32_t>(b);
    }
    uint32_t next = static_cast<uint32_t>(out.instances.size());
    std::vector<uint32_t> filled(out.opaqueBatches.size(), 0);
    // Replaces the temporary index with the real start. Counts of 3, 1 and 2 on an empty instance
    // list give starts 0, 3 and 4, and a total of 6.
    for (SceneBatch& b : out.opaqueBatches) {
        b.firstInstance = next;
        next += b.instanceCount;
    }
    out.instances.resize(next);
    // filled counts the copies written per batch; visiting items in sorted order keeps each batch
    // front to back.
    for (size_t i = 0; i < out.opaque.size(); ++i) {
        const uint32_t b = batchOfItem[i];
        out.instances[out.opaqueBatches[b].firstInstance + filled[b]++] = instanceOf(out.opaque[i]);
    }
}

// Transparent items blend in their order, so only neighbours alike share a draw; particle quads are
// copied in draw order so that neighbouring systems of one blend and texture are one run.
void batchTransparent(SceneDrawList& out, std::vector<ParticleVertex>& particlesInDrawOrder)
{
    particlesInDrawOrder.clear();
    particlesInDrawOrder.reserve(out.particleVertices.size());
    const SceneDrawItem* previous = nullptr;
    for (SceneDrawItem& item : out.transparent) {
        // Points into transparentBatches, so it is used only before a push_back in the same turn
        // and fetched again on the next.
        SceneBatch* last = out.transparentBatches.empty() ? nullptr : &out.transparentBatches.back();
        if (item.isParticles()) {
            // Taken from the old firstQuad, before the next line overwrites it with the position
            // in the new layout.
            const auto from = out.particleVertices.begin() + static_cast<std::ptrdiff_t>(item.firstQuad) * 4;
            item.firstQuad = static_cast<uint32_t>(particlesInDrawOrder.size() / 4);
            particlesInDrawOrder.insert(particlesInDrawOrder.end(), from,
                                        from + static_cast<std::ptrdiff_t>(item.quadCount) * 4);
            // Quads were just appended right behind the previous item's, so a merged run has no
            // gaps: alike systems of 5 and 3 quads become one draw of 8. A mesh between them
            // breaks the run, since it must blend in between.
            if (last && previous && previous->isParticles() && last->particleBlend == item.particleBlend &&
                particleTexture(*previous) == particleTexture(item)) {
                last->quadCount += item.quadCount;
            } else {
                SceneBatch b;
                b.material = item.material;
                b.firstQuad = item.firstQuad;
                b.quadCount = item.quadCount;
                b.particleBlend = item.particleBlend;
                out.transparentBatches.push_back(b);
            }
        } else {
            if (last && previous && !previous->isParticles() && drawsAlike(*previous, item)) {
                ++last->instanceCount;
            } else {
                out.transparentBatches.push_back(meshBatch(item));
                // The item's instance is appended after this, so the current size is its index.
                // Later copies in the run follow directly.
                out.transparentBatches.back().firstInstance = static_cast<uint32_t>(out.instances.size());
                out.transparentBatches.back().instanceCount = 1;
            }
            out.instances.push_back(instanceOf(item));
        }
        previous = &item;
    }
    // The old buffer becomes the scratch one, so both keep their capacity for the next frame.
    out.particleVertices.swap(particlesInDrawOrder);
}

} // namespace

// Vectors are emptied but keep their memory for reuse. The matrices, ambient and fog keep their
// last values, so they mean nothing while hasCamera is false.
void SceneDrawList::Clear()
{
    hasCamera = false;
    drawSky = false;
    hasLight = false;
    clearColor = Color(0, 0, 0, 1);
    opaque.clear();
    transparent.clear();
    particleVertices.clear();
    culled = 0;
    opaqueBatches.clear();
    transparentBatches.clear();
    instances.clear();
}

// The order matters: gather and cull, then sort, then batch, because both batching steps rely on
// sorted items.
void BuildSceneDrawList(const Camera* camera, int width, int height, SceneDrawList& out)
{
    out.Clear();
    // Leaves the cleared list for a missing camera or an empty screen, which also keeps the aspect
    // ratio from dividing by zero.
    if (!camera || width <= 0 || height <= 0)
        return;
    out.hasCamera = true;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    out.view = camera->viewMatrix();
    out.projection = camera->projectionMatrix(aspect);
    const Transform& ct = camera->transform();
    out.cameraPosition = ct.position();
    const Vector3 camForward = glm::normalize(ct.forward());
    const Vector3 camRight = glm::normalize(ct.right());
    const Vector3 camUp = glm::normalize(ct.up());

    out.clearColor = camera->backgroundColor;
    // Without an enabled Skybox with a material on the camera's own object, drawSky stays false
    // and the background colour is what remains.
    if (camera->clearFlags == CameraClearFlags::Skybox)
        if (auto* sky = camera->gameObject().GetComponent<Skybox>(); sky && sky->enabled() && sky->material) {
            out.drawSky = true;
            out.skyTop = sky->material->GetColor("Color_Top");
            out.skyBottom = sky->material->GetColor("Color_Bottom");
        }

    if (Light* light = Light::main()) {
        out.hasLight = true;
        out.lightDirection = light->direction();
        out.lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                               light->color.b * light->intensity, 1);
    }
    out.ambient = RenderSettings::ambientLight;
    out.fog = RenderSettings::fog;
    out.fogColor = RenderSettings::fogColor;
    out.fogStart = RenderSettings::fogStartDistance;
    // Keeps the end beyond the start, so the fog range is not zero or reversed: a start of 50 with
    // an end of 20 gives 50.001.
    out.fogEnd = std::max(RenderSettings::fogEndDistance, RenderSettings::fogStartDistance + 1e-3f);

    const Frustum frustum(out.projection * out.view);
    for (MeshRenderer* r : MeshRenderer::all()) {
        if (!r->mesh || !r->sharedMaterial || r->mesh->triangles.empty() || !r->isActiveAndEnabled())
            continue;
        SceneDrawItem item;
        item.model = r->transform().localToWorldMatrix();
        const Bounds b = r->mesh->bounds();
        const Vector3 center(item.model * Vector4(b.center(), 1));
        // Half the diagonal of the local bounds, scaled: a 2x2x2 box at scale 3 gives about 1.73 *
        // 3 = 5.2.
        const float radius = glm::length(b.size()) * 0.5f * maxScale(item.model);
        if (!frustum.sphereVisible(center, radius)) {
            ++out.culled;
            continue;
        }
        item.mesh = r->mesh;
        item.material = r->sharedMaterial.get();
        // Measured along the view direction to the centre of the bounds, not as the straight
        // distance to the camera.
        item.depth = glm::dot(center - out.cameraPosition, camForward);
        item.sortingOrder = r->sortingOrder;
        (item.material->isTransparent() ? out.transparent : out.opaque).push_back(std::move(item));
    }
    // Particle systems skip the frustum test and are not counted in culled.
    for (ParticleSystem* ps : ParticleSystem::all())
        if (ps->gameObject().activeInHierarchy() && ps->enabled())
            addParticles(*ps, out.cameraPosition, camForward, camRight, camUp, out);

    // A stable sort keeps items of equal depth in the order they were gathered, so ties do not
    // depend on the sort's inner workings.
    std::stable_sort(out.opaque.begin(), out.opaque.end(),
                     [](const SceneDrawItem& a, const SceneDrawItem& b) { return a.depth < b.depth; });
    std::stable_sort(out.transparent.begin(), out.transparent.end(),
                     [](const SceneDrawItem& a, const SceneDrawItem& b) {
                         // Sorting order beats depth: an item of order 0 at depth 2 is drawn
                         // before one of order 1 at depth 50.
                         if (a.sortingOrder != b.sortingOrder)
                             return a.sortingOrder < b.sortingOrder;
                         return a.depth > b.depth;
                     });
    batchOpaque(out, out.batchOfItem);
    batchTransparent(out, out.particlesInDrawOrder);
}

} // namespace platform
