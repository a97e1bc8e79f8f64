// Light: the directional light and the scene-wide lighting settings.
#include "platform/render/Light.h"

#include "platform/core/GameObject.h"
#include "platform/render/Registry.h"

namespace platform {

Light::Light()
{
    Registry<Light>::add(this);
}
Light::~Light()
{
    Registry<Light>::remove(this);
}

const std::vector<Light*>& Light::allLights()
{
    return Registry<Light>::items();
}

Light* Light::main()
{
    // Lights register on construction, enabled or not, so each one is tested here and the first
    // that passes in registry order wins.
    for (Light* l : Registry<Light>::items())
        if (l->isActiveAndEnabled())
            return l;
    return nullptr;
}

Vector3 Light::direction() const
{
    return glm::normalize(transform().forward());
}

void RenderSettings::Reset()
{
    // These repeat the initial values in the header, so a change to one set needs the same change
    // in the other.
    ambientLight = Color(0.42f, 0.45f, 0.52f, 1);
    fog = false;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1);
    fogStartDistance = 40;
    fogEndDistance = 300;
}

} // namespace platform
