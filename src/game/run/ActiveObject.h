// ActiveObject: one tile of the course: its collider and hold line, the rise and drop animations,
// the landing reaction, the recycling trigger and the rebuild around the piece after a fall.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform {
class BoxCollider;
class Collider;
} // namespace platform

class ActiveObject : public platform::Behaviour {
public:
    float _time = 0.4f; // scene value: the punch duration, s

    platform::Vector3 lastPosition{0};
    platform::Ref<platform::Transform> TilesScale;
    platform::Ref<platform::Transform> Pentagon;
    platform::Ref<platform::Transform> Effect;
    platform::Ref<platform::Transform> line;
    platform::Ref<platform::Transform> bomb;
    platform::Ref<platform::BoxCollider> boxCollider;
    platform::Ref<platform::GameObject> _player;
    platform::Ref<platform::GameObject> _instruction;
    bool changePosition = true;
    bool onEffect = false;
    bool FindIndex = false;
    bool isHideIt = false;
    int childCount = 0;
    float beforePos = 0;
    float afterPos = 0;
    // The design carries a shown bomb, and where it hangs on the tile.
    bool liveBomb = false;
    platform::Vector3 bombHome{0};

    void SetBoxCollider();
    void ColorBar(bool on);
    void TilesChild(float extension);
    void SaveMeIsFalling();
    // The tile starts at `startZ` instead, its bar reaching back under the piece; the marker, the
    // bomb and anything riding on the tile stay on their beat. Nothing happens for a later start.
    void ReachBackTo(float startZ);
    // Where the landing at the tile's end lies (its marker, shown or not).
    float MarkerZ() const;
    // Shows the design's bomb at its place on the tile where the course allows one, hides it
    // elsewhere; a bomb that has gone off stays hidden.
    void ArmBomb(bool allowed);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    float barLength() const;
};
