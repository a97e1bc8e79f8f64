// SmokeEffect: the puff under the piece on landing; one per landing, re-armed by every hop.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class ParticleSystem;
}

class SmokeEffect : public platform::Behaviour {
public:
    static inline SmokeEffect* _Instance = nullptr;

    bool playOnce = false;
    platform::Ref<platform::ParticleSystem> smoke;

    void OnEffect(bool play);
    void DestroyEffect(bool destroy);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
