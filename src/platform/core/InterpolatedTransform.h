// InterpolatedTransform: draws its object between the game's fixed steps. The game moves in steps of
// Time::fixedDeltaTime and a frame shows whatever the last step left, so at a frame rate that is no
// divisor of the step rate (50, 144, 165 fps) the picture moves one step in one frame and two in the
// next. An object with this component is drawn at its local pose blended from where the previous
// step left it to where the last one did, by the share of a step the frame has left over; the game's
// logic, physics and judgement only ever see the step's own pose.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace platform {

class InterpolatedTransform : public Behaviour {
public:
    InterpolatedTransform();
    ~InterpolatedTransform() override;

    // The object got to its pose at once in this step (a rebuild, a jump of the song clock): it is
    // drawn there from this step on, with no blend from where it stood before.
    void Teleport();
    // Every interpolated object at once (the continue's rebuild of the run).
    static void TeleportAll();
    void OnEnable() override;

    // The main loop's hooks: before each step, after it, and after a frame's steps the share of a step
    // the frame has left over, in [0, 1).
    static void BeginStep();
    static void EndStep();
    static void SetFraction(double fraction);
    static double Fraction();

    // While one lives, every active interpolated object stands where this frame draws it; the step's
    // own poses come back when it ends. The renderer draws inside one.
    class DrawScope {
    public:
        DrawScope();
        ~DrawScope();
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;
    };

private:
    struct Pose {
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1, 1, 1};
    };
    static Pose poseOf(const Transform& t);
    static void apply(Transform& t, const Pose& pose);

    Pose previous; // where the step before the last one left the object
    Pose stepPose; // the step's own pose, kept while a DrawScope stands
    Transform* previousParent = nullptr;
    bool teleported = true; // a new object has nowhere to blend from
    bool drawnNow = false;  // inside a DrawScope
};

} // namespace platform
