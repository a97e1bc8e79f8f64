// Tween: the tweening facility. Moves, scales, rotations, value ramps and punches of scene objects
// over time with an easing curve, started with a fluent builder:
//
//   Tween::MoveZ(rig, lastPosition, seconds).SetEase(Ease::Linear).OnComplete([this] { onCompleteMove(); });
//   Tween::Scale(label, Vector3(1.2f, 1.2f, 1), 0.7f).SetEase(Ease::InQuad).SetLoopPingPong();
//
// Defaults: ease-out exponential over 1 s, no delay, played once, on the scaled game clock.
// The main loop calls Tween::UpdateAll once per frame, after routines and timers.
//
// Rules the game relies on:
// - A tween reads its start values when it starts (after its delay), so chained or delayed tweens
//   begin from wherever the object is by then. ScaleFrom is the exception: it sets the "from" scale
//   at once and returns to the scale the object had when the call was made.
// - A tween created during a frame first advances on the next frame.
// - One-axis tweens write only their axis, so tweens of x and of y on the same object combine.
// - Punches are additive: each frame adds the change of the punch offset, so a punch rides on top of
//   a move of the same property and leaves nothing behind when it ends.
// - A tween whose target (or value tween owner) is destroyed stops silently, without onComplete.
//   While the target is inactive in the hierarchy the tween holds where it is and goes on once the
//   object is active again.
// - Cancel never calls onComplete.
#pragma once

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class GameObject;

enum class LoopType {
    Restart,  // each play starts again from the start values
    PingPong, // plays alternate forward and backward (time reversed, same curve)
};

class Tween {
public:
    // World position, whole or one axis.
    static Tween Move(GameObject* target, const Vector3& to, float seconds = 1);
    static Tween MoveX(GameObject* target, float to, float seconds = 1);
    static Tween MoveY(GameObject* target, float to, float seconds = 1);
    static Tween MoveZ(GameObject* target, float to, float seconds = 1);
    // Local position, whole or one axis.
    static Tween MoveLocal(GameObject* target, const Vector3& to, float seconds = 1);
    static Tween MoveLocalX(GameObject* target, float to, float seconds = 1);
    static Tween MoveLocalY(GameObject* target, float to, float seconds = 1);
    static Tween MoveLocalZ(GameObject* target, float to, float seconds = 1);
    // Local scale, whole or one axis; ScaleFrom sets `from` now and returns to the current scale.
    static Tween Scale(GameObject* target, const Vector3& to, float seconds = 1);
    static Tween ScaleX(GameObject* target, float to, float seconds = 1);
    static Tween ScaleY(GameObject* target, float to, float seconds = 1);
    static Tween ScaleZ(GameObject* target, float to, float seconds = 1);
    static Tween ScaleFrom(GameObject* target, const Vector3& from, float seconds = 1);
    // Local rotation to Euler angles in degrees, each angle the short way round; whole or one angle.
    static Tween Rotate(GameObject* target, const Vector3& eulerDegrees, float seconds = 1);
    static Tween RotateX(GameObject* target, float degrees, float seconds = 1);
    static Tween RotateY(GameObject* target, float degrees, float seconds = 1);
    static Tween RotateZ(GameObject* target, float degrees, float seconds = 1);
    // Punches of the local position, local scale or local rotation (degrees) by `amount`: a damped
    // oscillation that returns to the start (PunchValue in Ease.h). They ignore SetEase.
    static Tween PunchPosition(GameObject* target, const Vector3& amount, float seconds = 1);
    static Tween PunchScale(GameObject* target, const Vector3& amount, float seconds = 1);
    static Tween PunchRotation(GameObject* target, const Vector3& amountDegrees, float seconds = 1);
    // Value ramps reported to a callback each frame. `owner` may be null; with an owner the tween
    // counts as that object's (pause, resume, cancel, IsTweening) and ends with it.
    static Tween Value(GameObject* owner, float from, float to, float seconds,
                       std::function<void(float)> onValue);
    static Tween Value(GameObject* owner, const Color& from, const Color& to, float seconds,
                       std::function<void(const Color&)> onValue);
    static Tween Value(GameObject* owner, const Vector3& from, const Vector3& to, float seconds,
                       std::function<void(const Vector3&)> onValue);

    // Options, chainable; they apply to a tween that already runs too.
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // `count` plays in all (1 = once, -1 = endless); a ping-pong there and back is two plays.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetLoopPingPong(int count = -1) { return SetLoops(count, LoopType::PingPong); }
    Tween& SetIgnoreTimeScale(bool unscaled = true);
    Tween& SetName(std::string name);
    Tween& OnStart(std::function<void()> callback);
    // Called after every step with the eased progress of the current play (0 to 1, may overshoot).
    Tween& OnUpdate(std::function<void(float)> callback);
    Tween& OnComplete(std::function<void()> callback);

    uint64_t id() const { return tweenId; }
    bool IsRunning() const; // still there (waiting, running or paused)
    bool IsPaused() const;
    void Pause();
    void Resume();
    void Cancel();

    static Tween FromId(uint64_t id) { return Tween(id); }

    // Per target object (value tweens count for their owner). They return how many tweens they hit.
    static bool IsTweening(const GameObject* target);
    static int Pause(const GameObject* target);
    static int Resume(const GameObject* target);
    static int Cancel(const GameObject* target);
    // Per name given with SetName.
    static bool IsTweening(std::string_view name);
    static int Pause(std::string_view name);
    static int Resume(std::string_view name);
    static int Cancel(std::string_view name);
    static int CancelAll();

    static int Count(); // tweens still there
    static void UpdateAll();
    static void Clear(); // drops every tween without callbacks (scene teardown in tests, shutdown)

    Tween() = default;

private:
    explicit Tween(uint64_t id) : tweenId(id) {}
    uint64_t tweenId = 0;
};

} // namespace platform
