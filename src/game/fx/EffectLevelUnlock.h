// EffectLevelUnlock: the looping glow of two images over a level that has just been unlocked.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class EffectLevelUnlock : public platform::Behaviour {
public:
    // Scene values.
    platform::Ref<platform::GameObject> image1;
    platform::Ref<platform::GameObject> image2;

    void runEffect();

    void Start() override;

private:
    void image1Step();
    void image2Step();
};
