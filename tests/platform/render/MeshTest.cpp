// Built-in meshes: sizes, counts, indices in range, unit normals pointing outward.
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

// Checks the generated geometry against counts worked out by hand and against properties that hold
// for any mesh of its kind. One table-driven test covers size, index range, normals and bounds,
// and another looks for triangles collapsed to a line or point. The last separates Builtin, which
// hands out one cached mesh per type, from the Create functions, which build a new mesh with a new
// id.
TEST(Mesh, BuiltinShapes)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        size_t vertices;
        int triangles;
        Vector3 boundsMin, boundsMax;
        // Left at zero for solid shapes, which selects the outward check instead of a comparison
        // with one direction.
        Vector3 flatNormal{0}; // where every normal of a flat shape points
    };
    // The sphere has (16 + 1) * (8 + 1) = 153 vertices because the seam column is doubled, and 256
    // - 32 = 224 triangles because segments touching a pole need one triangle, not two. The
    // cylinder has 13 columns of 2 on its side plus a centre and 12 rim points per cap, 52 in all.
    // The pentagon is a centre with 5 corners at radius 0.5.
    const std::vector<Case> cases{
        {"cube", [] { return Mesh::CreateCube(); }, 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere",
         [] { return Mesh::CreateSphere(16, 8); },
         17 * 9,
         2 * 16 * 8 - 2 * 16,
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"quad", [] { return Mesh::CreateQuad(); }, 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1}},
        {"cylinder",
         [] { return Mesh::CreateCylinder(12); },
         13 * 2 + 2 * 13,
         12 * 2 + 2 * 12,
         {-0.5f, -1, -0.5f},
         {0.5f, 1, 0.5f}},
        {"pentagon",
         [] { return Mesh::CreatePentagon(); },
         6,
         5,
         {-0.4755f, 0, -0.4045f},
         {0.4755f, 0, 0.5f},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        EXPECT_EQ(m->vertices.size(), c.vertices);
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_EQ(m->uv.size(), m->vertices.size());
        EXPECT_EQ(m->triangleCount(), c.triangles);
        for (uint32_t i : m->triangles)
            ASSERT_LT(i, m->vertices.size());
        for (size_t i = 0; i < m->vertices.size(); ++i) {
            EXPECT_NEAR(glm::length(m->normals[i]), 1.0f, 1e-5f);
            if (c.flatNormal != Vector3(0)) {
                // Both vectors have length 1, so a dot product of 1 means the same direction.
                EXPECT_NEAR(glm::dot(m->normals[i], c.flatNormal), 1.0f, 1e-5f);
            } else if (glm::length(m->vertices[i]) > 1e-4f) {
                // Solid shapes face away from their middle everywhere.
                EXPECT_GE(glm::dot(m->normals[i], m->vertices[i]), -1e-5f);
            }
        }
        for (int k = 0; k < 3; ++k) {
            // The tolerance leaves room for the pentagon's limits, which are rounded to four
            // digits.
            EXPECT_NEAR(m->bounds().min[k], c.boundsMin[k], 1e-3f);
            EXPECT_NEAR(m->bounds().max[k], c.boundsMax[k], 1e-3f);
        }
    }
}

TEST(Mesh, TrianglesHaveArea)
{
    for (auto type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Quad,
                      PrimitiveType::Cylinder, PrimitiveType::Pentagon}) {
        auto m = Mesh::Builtin(type);
        // Written as t + 2 < size because size is unsigned, and subtracting from an empty list
        // would wrap round.
        for (size_t t = 0; t + 2 < m->triangles.size(); t += 3) {
            const Vector3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]],
                          c = m->vertices[m->triangles[t + 2]];
            // The cross product's length is twice the area, so it drops to zero when two corners
            // coincide or all three lie on a line.
            ASSERT_GT(glm::length(glm::cross(b - a, c - a)), 1e-7f) << m->name << " triangle " << t / 3;
        }
    }
}

TEST(Mesh, BuiltinsAreSharedAndIdsDistinct)
{
    EXPECT_EQ(Mesh::Builtin(PrimitiveType::Cube).get(), Mesh::Builtin(PrimitiveType::Cube).get());
    EXPECT_NE(Mesh::Builtin(PrimitiveType::Cube)->id, Mesh::Builtin(PrimitiveType::Sphere)->id);
    EXPECT_NE(Mesh::CreateCube()->id, Mesh::CreateCube()->id);
}
