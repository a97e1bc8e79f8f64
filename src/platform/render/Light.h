// Light: the scene's directional light (colour, intensity, shining along its transform's forward
// axis), and RenderSettings: ambient light and fog shared by every lit material.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace platform {

enum class LightType { Directional };

class Light : public Behaviour {
public:
    Light();
    ~Light() override;

    LightType type = LightType::Directional;
    Color color{1, 0.956f, 0.839f, 1};
    float intensity = 1;

    Vector3 direction() const; // where the light travels, unit length
    // The light the scene is lit by: the first enabled, active one.
    static Light* main();
    static const std::vector<Light*>& allLights();
};

struct RenderSettings {
    static inline Color ambientLight{0.42f, 0.45f, 0.52f, 1};
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float fogStartDistance = 40;
    static inline float fogEndDistance = 300;
    static void Reset();
};

} // namespace platform
