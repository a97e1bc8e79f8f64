// PlayerJump: the piece: reads touches, hops from side to side, holds on hold tiles, probes the
// ground, falls, judges each landing by the time of its tap (or of the release that ends a hold),
// dies, and is put back for a continue.
#pragma once

#include "game/rules/Judgement.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"

#include <optional>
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
    platform::Touch touchScreen;
    bool isBoom = false;
    // The hop in progress was started by a tap at this song time (what the course showed then, the
    // audio offset taken off); false for the hop at the end of a hold.
    bool hopFromTap = false;
    double hopTapTime = 0;
    // Shown on the tile where a landing was missed (scene value), for a moment.
    platform::Ref<platform::GameObject> missMark;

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
    // The landing the piece heads for: the marker at the far end of the tile it stands on.
    struct Ahead {
        platform::Transform* marker = nullptr;
        platform::GameObject* tile = nullptr;
        int landing = -1; // its index among the course's landing positions
        double beat = 0;  // its song time, seconds
    };
    // The release that ends a hold, judged against the beat of the hold tile's marker.
    struct Release {
        bool pending = false; // not judged yet
        bool hopDue = false;  // the hop off the tile is still to leave, on the beat
        int landing = -1;
        double beat = 0;
        platform::Ref<platform::GameObject> marker;
        platform::Ref<platform::GameObject> tile;
        double lastUp = -1e9; // song time of the last time the finger left the screen
    };

    void hopStep();
    void groundProbe();
    void noHoldTrail();
    void fallStep();
    void endHop();
    void keepBodyLevel();
    float pauseButtonScreenY() const;

    // Judging (PlayerJumpJudge.cpp).
    bool findAhead(Ahead& out) const;
    void tap(double songTime);
    void hop(double songTime, const Ahead& ahead);
    void checkLate(double inputSeen);
    void noteRelease(double songTime);
    void checkRelease(double inputSeen, bool fingerDown);
    void endHoldOnBeat(bool fingerDown);
    void judged(judgement::Grade grade, double errorMs);
    void miss(platform::Transform* marker, platform::GameObject* tile);
    void resetJudging();

    int judgedLanding = -1; // the last landing judged
    Release release;
    bool doomed = false;               // the hop in progress was a miss: the piece falls where it lands
    float hopSpeed = 0;                // sideways speed of the hop in progress
    std::optional<double> bufferedTap; // a tap during a hop for the landing after it
};
