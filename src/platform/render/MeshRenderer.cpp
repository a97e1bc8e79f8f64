// MeshRenderer: shared and per-renderer materials, world bounds, and built-in primitives.
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Registry.h"

#include <array>

namespace platform {

MeshRenderer::MeshRenderer()
{
    Registry<MeshRenderer>::add(this);
}

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> shape, std::shared_ptr<Material> shared)
    : mesh(std::move(shape)), sharedMaterial(std::move(shared))
{
    Registry<MeshRenderer>::add(this);
}

MeshRenderer::~MeshRenderer()
{
    // The registry holds raw pointers, so the entry must go before this object does.
    Registry<MeshRenderer>::remove(this);
}

const std::vector<MeshRenderer*>& MeshRenderer::all()
{
    return Registry<MeshRenderer>::items();
}

Material& MeshRenderer::material()
{
    // With no material set, a fresh default one is already private and needs no clone. A shared
    // one is cloned on the first call, leaving other renderers' colours alone; later calls return
    // that same copy.
    if (!sharedMaterial) {
        sharedMaterial = std::make_shared<Material>();
        ownsInstance = true;
    } else if (!ownsInstance) {
        sharedMaterial = sharedMaterial->Clone();
        ownsInstance = true;
    }
    return *sharedMaterial;
}

Bounds MeshRenderer::worldBounds() const
{
    Bounds out;
    if (!mesh)
        return out;
    const Bounds local = mesh->bounds();
    const Matrix4 m = transform().localToWorldMatrix();
    bool first = true;
    // The bits of i choose the corner: i = 5 takes max x, min y, max z. All eight are needed
    // because rotation can make any of them the outermost; a unit cube turned 45 degrees about y
    // reaches about 0.707 along x and z.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                             (i & 4) ? local.max.z : local.min.z);
        const Vector3 w(m * Vector4(corner, 1));
        if (first) {
            out.min = out.max = w;
            first = false;
        } else {
            out.min = glm::min(out.min, w);
            out.max = glm::max(out.max, w);
        }
    }
    return out;
}

GameObject* CreatePrimitive(PrimitiveType type, const std::string& name, Transform* parent,
                            std::shared_ptr<Material> material)
{
    // The order must match PrimitiveType, whose value is the index.
    static const std::array<const char*, 5> names{"Cube", "Sphere", "Quad", "Cylinder", "Pentagon"};
    GameObject* g = GameObject::Create(name.empty() ? names[static_cast<size_t>(type)] : name, parent);
    // A new material per call keeps primitives from sharing a colour, although the mesh itself is
    // shared.
    if (!material)
        material = std::make_shared<Material>("Default-Material");
    g->AddComponent<MeshRenderer>(Mesh::Builtin(type), std::move(material));
    return g;
}

} // namespace platform
