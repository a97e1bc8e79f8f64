// ChangeLightColor: every `_nextTime` seconds the palette steps on; the light eases toward the new
// colour while the ground takes it at once.
#include "game/fx/ChangeLightColor.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"

using namespace platform;

namespace {

constexpr const char* kGroundColor = "Color_40147E0F";

} // namespace

void ChangeLightColor::Start()
{
    if (!isChangeColor || listColor.empty())
        return;
    if (!light)
        light = gameObject().GetComponent<Light>();
    if (light)
        light->color = listColor[0];
    if (_groundMaterial)
        _groundMaterial->SetColor(kGroundColor, listColor[0]);
    // Despite its name, _currentTime holds the moment of the next palette step.
    _currentTime = Time::time + _nextTime;
}

void ChangeLightColor::Update()
{
    if (!isChangeColor || listColor.empty())
        return;
    // Adding the interval to the due time, not to the present time, keeps late frames from
    // shifting later steps. At most one step is taken per update.
    if (_currentTime < Time::time) {
        numColor += 1;
        _currentTime += _nextTime;
    }
    if (numColor >= static_cast<int>(listColor.size()))
        numColor = 0;
    if (_currentTime > _nextTime) {
        const Color& target = listColor[static_cast<size_t>(numColor)];
        // Each update closes a fixed share of the remaining gap: at 0.02, 98% is left after one
        // update and about 36% after fifty.
        if (light)
            light->color = Color::Lerp(light->color, target, _fillTime);
        if (_groundMaterial)
            _groundMaterial->SetColor(kGroundColor, target);
    }
}
