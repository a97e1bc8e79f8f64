// FollowPlayer: the main camera's moves in the rig's space.
#include "game/camera/FollowPlayer.h"

#include "game/rules/RunRandom.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"

#include <algorithm>

using namespace platform;

namespace {

// Angles are compared per axis through DeltaAngle, so 359.995 and 0 degrees count as the same and
// no turn is started for them.
bool sameAngles(const Vector3& a, const Vector3& b)
{
    return std::abs(DeltaAngle(a.x, b.x)) < 0.01f && std::abs(DeltaAngle(a.y, b.y)) < 0.01f &&
           std::abs(DeltaAngle(a.z, b.z)) < 0.01f;
}

} // namespace

void FollowPlayer::Awake()
{
    Instance = this;
    shuffle();
}

void FollowPlayer::OnDestroy()
{
    // A newer camera may have taken Instance over in its own Awake, so only the current holder
    // clears it.
    if (Instance == this)
        Instance = nullptr;
}

// Draws uniform indexes and redraws the ones already taken.
void FollowPlayer::shuffle()
{
    numList.clear();
    const int n = static_cast<int>(camPos.size());
    if (n == 0)
        return;
    // An empty camPos has returned by now; it would make the upper bound -1, which is no valid
    // range.
    std::uniform_int_distribution<int> pick(0, n - 1);
    while (static_cast<int>(numList.size()) < n) {
        const int k = pick(RunRandom::Engine());
        if (std::find(numList.begin(), numList.end(), k) == numList.end())
            numList.push_back(k);
    }
}

void FollowPlayer::StartPlay()
{
    Tween::MoveLocal(&gameObject(), endPos, _time).SetEase(Ease::Linear);
    Tween::Rotate(&gameObject(), endRot, _time).SetEase(Ease::Linear);
}

// A new camera move replaces the one under way, so two moves never pull the camera both ways.
void FollowPlayer::CameraEffect()
{
    // Once the end-of-course move has begun, camera markers are ignored, so they cannot cancel it.
    if (endMove || camPos.empty())
        return;
    if (numList.size() != camPos.size())
        shuffle();
    const int k = numList[value];
    const float d = glm::length(transform().localPosition - camPos[k]);
    // Speed is constant, so time follows distance: 6 units at a _velocity of 3 take 2 seconds. A
    // _velocity of zero or less gives a move of no length.
    const float seconds = _velocity > 0 ? d / _velocity : 0;
    Tween::Cancel(&gameObject());
    Tween::MoveLocal(&gameObject(), camPos[k], seconds).SetEase(Ease::Linear);
    // camRot may be shorter than camPos; a pose without its own angles keeps the camera's present
    // ones.
    if (k < static_cast<int>(camRot.size()) && !sameAngles(transform().localEulerAngles(), camRot[k]))
        Tween::Rotate(&gameObject(), camRot[k], seconds).SetEase(Ease::Linear);
    ++value;
    // Each pose is used once per round, then a new order is drawn. The new round may open with the
    // pose that closed the last.
    if (value >= static_cast<int>(camPos.size())) {
        shuffle();
        value = 0;
    }
}

void FollowPlayer::OriginalTransform()
{
    Tween::Cancel(&gameObject());
    // The return waits 3 seconds and takes 2. A marker reached meanwhile cancels it through
    // CameraEffect.
    Tween::MoveLocal(&gameObject(), endPos, 2).SetEase(Ease::Linear).SetDelay(3);
    Tween::Rotate(&gameObject(), endRot, 2).SetEase(Ease::Linear).SetDelay(3);
}

void FollowPlayer::CameraEndMove(float _posX, float seconds)
{
    endMove = true;
    Tween::Cancel(&gameObject());
    Tween::MoveLocal(&gameObject(), {_posX, 10, -18}, seconds)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnComplete([this] { SetParent(); });
    Tween::RotateX(&gameObject(), 25, seconds).SetEase(Ease::Linear).SetDelay(0.5f);
}

void FollowPlayer::SetParent()
{
    // Leaving the rig comes first, so the final glide of 15 units along z is measured in world
    // space and no longer carried by the rig.
    transform().SetParent(nullptr, true);
    Tween::MoveZ(&gameObject(), transform().position().z + 15, 2).SetEase(Ease::Linear);
}

void FollowPlayer::Pause()
{
    Tween::Pause(&gameObject());
}

void FollowPlayer::Resume()
{
    Tween::Resume(&gameObject());
}

void FollowPlayer::Stop()
{
    Tween::Cancel(&gameObject());
}
