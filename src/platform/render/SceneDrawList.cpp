// SceneDrawList: gathering, culling and sorting the frame's meshes and particles.
#include "platform/render/SceneDrawList.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

// The six planes bounding the camera's view, in world space because they come from projection
// times view. Each holds an inward-pointing normal in xyz and an offset in w, so a positive result
// for a point means it lies on the visible side.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4& viewProj)
    {
        // glm stores matrices by column, so after transposing, m[i] is row i of the
        // view-projection matrix. A visible point has clip x between -w and w, so row 3 plus row 0
        // gives the left plane and row 3 minus row 0 the right one; y and z follow the same
        // pattern.
        const glm::mat4 m = glm::transpose(viewProj);
        planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        // Scaling each plane to a unit normal turns the dot product into a distance in world
        // units, which sphereVisible needs to compare it with a radius.
        for (Vector4& p : planes)
            p /= glm::length(Vector3(p));
    }
    // Rejects a sphere only when it lies wholly behind one plane: at distance -3 a radius of 2 is
    // out, a radius of 4 stays. Near a corner of the view a sphere outside may still pass, which
    // costs a draw but loses nothing visible.
    bool sphereVisible(const Vector3& c, float r) const
    {
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r)
                return false;
        return true;
    }
};

// The longest of the three transformed axes, so a sphere scaled by it still encloses a mesh
// stretched unevenly: a scale of (1, 2, 3) gives 3, whatever the rotation.
float maxScale(const Matrix4& m)
{
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

// Turns one system into a single transparent item plus four world-space vertices per particle,
// with the quads already facing the camera. The batch therefore fits only the camera it was built
// for.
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
    for (size_t i = 0; i < particles.size(); ++i)
        world[i] = Vector3(toWorld * Vector4(particles[i].position, 1));
    // Indices are sorted instead of the particles, which are const here; world and depth stay
    // addressed by the original index.
    std::vector<uint32_t> order(particles.size());
    std::iota(order.begin(), order.end(), 0u);
    if (ps.blend == ParticleBlend::Alpha) {
        std::vector<float> depth(particles.size());
        for (size_t i = 0; i < particles.size(); ++i)
            depth[i] = glm::dot(world[i] - camPos, camForward);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return depth[a] > depth[b]; });
    }

    // mesh stays null, which is what isParticles() tests, and model stays the identity because the
    // vertices are already in world space.
    SceneDrawItem item;
    item.material = ps.material.get();
    // Must be read before this batch adds its vertices: with 8 already in the list, the batch
    // starts at quad 2.
    item.firstQuad = static_cast<uint32_t>(out.particleVertices.size() / 4);
    item.quadCount = static_cast<uint32_t>(particles.size());
    item.particleBlend = ps.blend;
    item.sortingOrder = ps.sortingOrder;
    // The batch is sorted against other transparent items as a whole, by the position of its
    // system and not of its particles.
    item.depth = glm::dot(ps.transform().position() - camPos, camForward);

    for (uint32_t i : order) {
        const Particle& p = particles[i];
        // Fraction of life spent, such as 0.75 at age 1.5 of 2; a lifetime of zero counts as newly
        // born and avoids the division.
        const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
        Color c = p.color;
        if (ps.colorOverLifetime) {
            const Color k = Color::Lerp(ps.lifetimeColorStart, ps.lifetimeColorEnd, t);
            c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
        }
        c = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
        float size = p.size;
        if (ps.sizeOverLifetime)
            size *= Lerp(ps.lifetimeSizeStart, ps.lifetimeSizeEnd, t);
        const float half = size * 0.5f;
        Vector3 axisX, axisY;
        if (ps.renderMode == ParticleRenderMode::Stretched) {
            // The zero w keeps the translation out of a direction. Removing the part along the
            // view then leaves the motion as seen on screen, so the quad lies flat to the camera.
            Vector3 v = Vector3(toWorld * Vector4(p.velocity, 0));
            v -= camForward * glm::dot(v, camForward);
            const float speed = glm::length(v);
            // A particle at rest, or moving straight along the view, has no direction on screen;
            // camera up stands in and avoids dividing by almost zero.
            const Vector3 dir = speed > 1e-5f ? v / speed : camUp;
            const Vector3 side = glm::normalize(glm::cross(camForward, dir));
            axisX = side * half;
            // The length follows the full speed, not the on-screen part, and is never less than
            // the width. With half 0.5 and lengthScale 2, speed 3 gives 3 and speed 0.2 gives 1.
            axisY = dir * std::max(half, half * ps.lengthScale * std::max(1.0f, glm::length(p.velocity)));
        } else {
            // Degrees, turning counter-clockwise on screen: at 90 the quad's x axis points along
            // camera up.
            const float a = glm::radians(p.rotation);
            const float cs = std::cos(a), sn = std::sin(a);
            axisX = (camRight * cs + camUp * sn) * half;
            axisY = (camUp * cs - camRight * sn) * half;
        }
        const Vector3& w = world[i];
        const std::array<Vector3, 4> corners{w - axisX - axisY, w + axisX - axisY, w + axisX + axisY,
                                             w - axisX + axisY};
        const std::array<Vector2, 4> uvs{Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0)};
        for (int k = 0; k < 4; ++k)
            out.particleVertices.push_back(
                {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y, c.r, c.g, c.b, c.a});
    }
    out.transparent.push_back(std::move(item));
}

} // namespace

// Clearing the vectors keeps their capacity, so a list reused each frame seldom allocates. The
// matrices, light direction and fog values are not reset, so read them only when hasCamera, or
// hasLight for the light, is set.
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
}

void BuildSceneDrawList(const Camera* camera, int width, int height, SceneDrawList& out)
{
    out.Clear();
    // Also keeps a zero height out of the aspect division below.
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
    // Keeps a gap between the fog distances when they are equal or reversed: start 10 and end 10
    // give an end of 10.001.
    out.fogEnd = std::max(RenderSettings::fogEndDistance, RenderSettings::fogStartDistance + 1e-3f);

    const Frustum frustum(out.projection * out.view);
    for (MeshRenderer* r : MeshRenderer::all()) {
        if (!r->mesh || !r->sharedMaterial || r->mesh->triangles.empty() || !r->isActiveAndEnabled())
            continue;
        SceneDrawItem item;
        item.model = r->transform().localToWorldMatrix();
        const Bounds b = r->mesh->bounds();
        // The bounding sphere has half the box diagonal as radius, grown by the largest scale: a
        // 2×2×2 box at scale 3 gives about 1.73 × 3 = 5.2.
        const Vector3 center(item.model * Vector4(b.center(), 1));
        const float radius = glm::length(b.size()) * 0.5f * maxScale(item.model);
        if (!frustum.sphereVisible(center, radius)) {
            ++out.culled;
            continue;
        }
        item.mesh = r->mesh;
        item.material = r->sharedMaterial.get();
        item.depth = glm::dot(center - out.cameraPosition, camForward);
        item.sortingOrder = r->sortingOrder;
        (item.material->isTransparent() ? out.transparent : out.opaque).push_back(std::move(item));
    }
    // Particle systems skip the frustum test and do not count in culled.
    for (ParticleSystem* ps : ParticleSystem::all())
        if (ps->gameObject().activeInHierarchy() && ps->enabled())
            addParticles(*ps, out.cameraPosition, camForward, camRight, camUp, out);

    // Near meshes go first so the depth test can reject hidden pixels behind them; the stable sort
    // keeps ties in registry order, so they do not swap between frames.
    std::stable_sort(out.opaque.begin(), out.opaque.end(),
                     [](const SceneDrawItem& a, const SceneDrawItem& b) { return a.depth < b.depth; });
    std::stable_sort(out.transparent.begin(), out.transparent.end(),
                     [](const SceneDrawItem& a, const SceneDrawItem& b) {
                         // The sorting order outranks depth: an item of order 0 at depth 5 is
                         // drawn before one of order 1 at depth 50.
                         if (a.sortingOrder != b.sortingOrder)
                             return a.sortingOrder < b.sortingOrder;
                         return a.depth > b.depth;
                     });
}

} // namespace platform
