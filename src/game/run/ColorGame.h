// ColorGame: the colour theme of a run (one of five, from the song record or at random): the
// materials' colours, the sky gradient, the light rays and the two scenery chunk templates.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <array>
#include <memory>

namespace platform {
class Material;
class ParticleSystem;
} // namespace platform

class ColorGame : public platform::Behaviour {
public:
    static inline ColorGame* Instance = nullptr;
    static constexpr int Size = 2;      // background materials
    static constexpr int sizeColor = 5; // themes

    struct BgColor {
        std::array<platform::Color, 2> colors;    // sky top, sky bottom
        std::array<platform::Template, 2> scenes; // scenery chunk templates
    };

    int colorNum = 0;

    // Scene values.
    std::shared_ptr<platform::Material> PlayerMater;
    std::shared_ptr<platform::Material> TilesMater;
    std::shared_ptr<platform::Material> PentagonMater;
    std::shared_ptr<platform::Material> RocksMater;
    std::shared_ptr<platform::Material> TreesMater;
    std::shared_ptr<platform::Material> lineMater;
    std::array<std::shared_ptr<platform::Material>, Size> BgMater;
    platform::Ref<platform::ParticleSystem> lightRay;
    std::array<platform::Color, sizeColor> PlayerColor;
    std::array<platform::Color, sizeColor> TilesColor;
    std::array<platform::Color, sizeColor> LineColor;
    std::array<platform::Color, sizeColor> PentagonColor;
    std::array<platform::Color, sizeColor> RockColor;
    std::array<platform::Color, sizeColor> TreeColor;
    std::array<BgColor, sizeColor> bgColors;

    void ColorInGame();
    platform::GameObject* CreateScenes(int i);

    // The theme is chosen and applied when the object is created, so the builder adds this
    // behaviour to an inactive object, sets the scene values, then activates it.
    void Awake() override;
    void OnDestroy() override;
};
