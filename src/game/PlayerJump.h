// PlayerJump: the piece: reads touches, hops from side to side, holds on hold tiles, probes the
// ground, falls, scores landings on markers, dies, and is put back for a continue.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"

#include <vector>

namespace platform {
class Collider;
}

class PlayerJump : public platform::Behaviour {
public:
    static inline PlayerJump* Instance = nullptr;

    platform::Ref<platform::GameObject> targetPos; // scene value
    float speedJump = 10;
    float arcHeight = 1;
    float gravity = 9;
    bool isJumping = false;
    bool isDead = false;
    bool isControl = false;
    bool holdScreen = false;
    platform::Ref<platform::GameObject> btnPause;
    std::vector<platform::Ref<platform::GameObject>> meteor;
    platform::Template linePre;
    platform::Vector3 startPos{0};
    bool isFalling = false;
    bool isHolding = false;
    platform::Vector3 posJump{0};
    int numMeteor = 0;
    bool create = false;
    platform::Ref<platform::GameObject> linewithouthold;
    platform::Ref<platform::GameObject> heldLine; // the hold line the probe last found held
    platform::Touch touchScreen;
    bool isBoom = false;
    // The hop in progress was started by a tap at this song time (what the course showed then, the
    // audio offset taken off); false for the hop at the end of a hold.
    bool hopFromTap = false;
    double hopTapTime = 0;

    void onRevive();
    void PlayerPos(float tilespos);
    void PlayerPos();
    bool BombHit(bool hit);
    bool IsBoom() const { return isBoom; }
    platform::Vector3 EffectPos(platform::GameObject* effect) const;
    void WhenDead();
    void onMeteor(bool flag);

    void Awake() override;
    void Update() override;
    void OnTriggerExit(platform::Collider& other) override;
    void OnDestroy() override;

private:
    void hopStep();
    void groundProbe();
    void noHoldTrail();
    void endHold(platform::Transform& holdLine);
    void fallStep();
    void endHop();
    void keepBodyLevel();
    float pauseButtonScreenY() const;
};
