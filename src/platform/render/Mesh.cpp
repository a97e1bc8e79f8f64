// Mesh: the built-in shapes, generated with flat-shaded faces where the shape has edges and
// smooth normals on curved surfaces.
#include "platform/render/Mesh.h"

#include <array>
#include <cmath>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Appends one quad face (corners counter-clockwise seen from the side `normal` points to).
void addFace(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
             const Vector3& normal)
{
    // Indices count from the vertices already present, so faces can be added to a mesh one after
    // another.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    const std::array<Vector3, 4> corners{a, b, c, d};
    const std::array<Vector2, 4> uvs{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    // Each face gets four vertices of its own, because corners shared with a neighbour could hold
    // only one normal. A cube therefore has 24 vertices, not 8.
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uv.push_back(uvs[i]);
    }
    // Two triangles share the diagonal from a to c. For the second face of a cube base is 4,
    // giving 4, 5, 6 and 4, 6, 7.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.triangles.push_back(base + i);
}

// A flat disc of `sides` corners at height y, facing +y or -y.
void addDisc(Mesh& m, int sides, float radius, float y, bool up, float angleOffset)
{
    // The disc is a fan: one centre vertex, then `sides` rim vertices directly after it, which the
    // index arithmetic below relies on.
    const auto center = static_cast<uint32_t>(m.vertices.size());
    const Vector3 normal(0, up ? 1.0f : -1.0f, 0);
    m.vertices.emplace_back(0, y, 0);
    m.normals.push_back(normal);
    m.uv.emplace_back(0.5f, 0.5f);
    for (int i = 0; i < sides; ++i) {
        const float a = angleOffset + 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        m.vertices.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
        m.normals.push_back(normal);
        m.uv.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int i = 0; i < sides; ++i) {
        const uint32_t a = center + 1 + static_cast<uint32_t>(i);
        // The modulo closes the fan: with 5 sides, the last triangle joins rim corner 4 back to
        // corner 0.
        const uint32_t b = center + 1 + static_cast<uint32_t>((i + 1) % sides);
        // Rim angles grow from +x towards +z, so centre, a, b winds to face -y. The upward disc
        // swaps the two rim corners to keep its winding in step with its normal.
        if (up) {
            m.triangles.insert(m.triangles.end(), {center, b, a});
        } else {
            m.triangles.insert(m.triangles.end(), {center, a, b});
        }
    }
}

} // namespace

uint64_t Mesh::NextId()
{
    // Ids start at 1, so 0 is never handed out by this counter.
    static uint64_t next = 0;
    return ++next;
}

// bounds() returns the stored box, so this must run again after vertices change. MarkChanged()
// raises only the version and leaves the box as it was.
void Mesh::RecalculateBounds()
{
    if (vertices.empty()) {
        box = {};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: a mesh spanning x from 2 to 3
    // gets min.x 2, not 0.
    box.min = box.max = vertices.front();
    for (const Vector3& v : vertices) {
        box.min = glm::min(box.min, v);
        box.max = glm::max(box.max, v);
    }
}

std::shared_ptr<Mesh> Mesh::CreateCube()
{
    auto m = std::make_shared<Mesh>();
    m->name = "Cube";
    const float h = 0.5f;
    addFace(*m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    addFace(*m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    addFace(*m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    addFace(*m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    addFace(*m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    addFace(*m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateSphere(int longitudeSegments, int latitudeSegments)
{
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    // Three segments around and two from pole to pole are the fewest that still enclose a volume.
    const int lon = std::max(3, longitudeSegments);
    const int lat = std::max(2, latitudeSegments);
    const float r = 0.5f;
    for (int j = 0; j <= lat; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(lat);
        const float theta = v * kPi; // from the north pole down
        // The last column repeats the first one's position with u = 1 instead of 0, so the texture
        // does not run backwards across the seam. The defaults give 33 * 21 = 693 vertices.
        for (int i = 0; i <= lon; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(lon);
            const float phi = u * 2 * kPi;
            const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi));
            m->vertices.push_back(n * r);
            m->normals.push_back(n);
            m->uv.emplace_back(u, 1 - v);
        }
    }
    const int row = lon + 1;
    for (int j = 0; j < lat; ++j)
        for (int i = 0; i < lon; ++i) {
            // a lies on ring j and b straight below it on ring j + 1; adding 1 moves to the next
            // longitude. The stride is lon + 1 because of the repeated seam column.
            const auto a = static_cast<uint32_t>(j * row + i);
            const auto b = static_cast<uint32_t>((j + 1) * row + i);
            // The pole rows would give degenerate triangles; leave them out.
            if (j != 0)
                m->triangles.insert(m->triangles.end(), {a, a + 1, b});
            if (j != lat - 1)
                m->triangles.insert(m->triangles.end(), {a + 1, b + 1, b});
        }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateQuad()
{
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    const float h = 0.5f;
    // addFace gives its first corner u = 0, which here is x = 0.5, so the coordinates are replaced
    // below to make u grow with x.
    addFace(*m, {h, -h, 0}, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {0, 0, -1});
    // Texture coordinates run left to right as seen from the front (-z).
    m->uv = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(int segments)
{
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    const int n = std::max(3, segments);
    const float r = 0.5f;
    // Each column adds a bottom vertex at index 2 * i and a top one at 2 * i + 1. As on the
    // sphere, the last column repeats the first with u = 1.
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        const float a = u * 2 * kPi;
        const Vector3 normal(std::cos(a), 0, std::sin(a));
        for (float y : {-1.0f, 1.0f}) {
            m->vertices.emplace_back(normal.x * r, y, normal.z * r);
            m->normals.push_back(normal);
            m->uv.emplace_back(u, y > 0 ? 1.0f : 0.0f);
        }
    }
    for (int i = 0; i < n; ++i) {
        const auto a = static_cast<uint32_t>(i * 2);
        m->triangles.insert(m->triangles.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    // The caps bring their own rim vertices, since their normals point along y while those of the
    // side point outwards.
    addDisc(*m, n, r, 1.0f, true, 0);
    addDisc(*m, n, r, -1.0f, false, 0);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreatePentagon()
{
    auto m = std::make_shared<Mesh>();
    m->name = "Pentagon";
    // One corner points along +z, toward where the course goes.
    addDisc(*m, 5, 0.5f, 0, true, kPi / 2);
    // All corners have y = 0, so this box has no thickness in y.
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Builtin(PrimitiveType type)
{
    // Slots are indexed by the enum value, so a new PrimitiveType needs a larger array and a case
    // below. Callers share the cached mesh, and editing it changes that shape for everyone holding
    // it.
    static std::array<std::shared_ptr<Mesh>, 5> cache;
    auto& slot = cache[static_cast<size_t>(type)];
    if (!slot) {
        switch (type) {
        case PrimitiveType::Cube:
            slot = CreateCube();
            break;
        case PrimitiveType::Sphere:
            slot = CreateSphere();
            break;
        case PrimitiveType::Quad:
            slot = CreateQuad();
            break;
        case PrimitiveType::Cylinder:
            slot = CreateCylinder();
            break;
        case PrimitiveType::Pentagon:
            slot = CreatePentagon();
            break;
        }
    }
    return slot;
}

} // namespace platform
