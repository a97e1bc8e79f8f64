// Mesh: triangles kept on the CPU (positions, unit normals, texture coordinates), and the built-in
// shapes the game's scenes are made of: cube, sphere, quad, cylinder and the flat pentagon marker.
#pragma once

#include "platform/core/Bounds.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class PrimitiveType { Cube, Sphere, Quad, Cylinder, Pentagon };


class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles; // three indices a triangle

    // The renderer uploads a mesh when it first meets it and again when its version changes.
    uint64_t id = NextId();
    uint64_t version = 1;
    void MarkChanged() { ++version; }

    Bounds bounds() const { return box; }
    void RecalculateBounds();
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

    // Unity-sized shapes: a unit cube and a sphere of diameter 1 around the origin, a 1×1 quad in
    // the xy plane facing -z, a cylinder of radius 0.5 and height 2, and a pentagon of radius 0.5
    // lying flat in the xz plane facing +y.
    static std::shared_ptr<Mesh> CreateCube();
    static std::shared_ptr<Mesh> CreateSphere(int longitudeSegments = 32, int latitudeSegments = 20);
    static std::shared_ptr<Mesh> CreateQuad();
    static std::shared_ptr<Mesh> CreateCylinder(int segments = 32);
    static std::shared_ptr<Mesh> CreatePentagon();
    // One shared instance of each shape, made on first use.
    static std::shared_ptr<Mesh> Builtin(PrimitiveType type);

    static uint64_t NextId();

private:
    Bounds box;
};

} // namespace platform
