// StarDiamondActive: the course's one star. Taken by the piece or by the camera's approach, it
// counts once per collection, flies an icon into the HUD and waits to be placed again.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {
class AudioSource;
class Collider;
} // namespace platform

class StarDiamondActive : public platform::Behaviour {
public:
    static inline StarDiamondActive* _Instance = nullptr;
    // Stars taken in this run. Static so the piece can still read it once the star object has
    // been destroyed after the third star; reset when a new star object is created.
    static inline int numStars = 0;

    bool _evaluate = false;
    platform::Ref<platform::AudioSource> _audioSource;
    // The model's spin (child 0); kept so the star's look can be paused with the model.
    platform::Ref<platform::Behaviour> _animator;

    void EatStar();
    void Deactivate();
    void HideIt();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnDestroy() override;

private:
    platform::GameObject* model() const;
    platform::GameObject* effect() const;
};
