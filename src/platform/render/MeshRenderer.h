// MeshRenderer: draws a mesh with a material at its object's transform. The material is shared
// until `material()` is asked for, which gives this renderer its own copy (as the game's effects
// expect when they recolour one object).
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Material;
class Transform;
class GameObject;

class MeshRenderer : public Behaviour {
public:
    MeshRenderer();
    MeshRenderer(std::shared_ptr<Mesh> shape, std::shared_ptr<Material> shared);
    ~MeshRenderer() override;

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> sharedMaterial;
    // Drawn later than others of its kind when larger (transparent ones only; ties go by depth).
    int sortingOrder = 0;

    // This renderer's own material, cloned from the shared one on first use.
    Material& material();
    // World-space box around the mesh.
    Bounds worldBounds() const;

    static const std::vector<MeshRenderer*>& all();

private:
    bool ownsInstance = false;
};

// An object with a MeshRenderer of a built-in shape and a lit white material (its own) unless one
// is given.
GameObject* CreatePrimitive(PrimitiveType type, const std::string& name = {}, Transform* parent = nullptr,
                            std::shared_ptr<Material> material = nullptr);

} // namespace platform
