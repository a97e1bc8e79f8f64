// CourseFraming: the game camera's angle of view for the window's shape. A portrait window sees the
// course at the scene's own angle; a wider one narrows it, so the course keeps the share of the width
// it has on a phone, down to an angle that still shows the far course up to the horizon.
#pragma once

#include "platform/core/Component.h"

class CourseFraming : public platform::Behaviour {
public:
    float portraitFieldOfView = 60;  // vertical degrees at the 9:16 reference and narrower (scene value)
    float narrowestFieldOfView = 40; // vertical degrees, the least a wide window is given (scene value)

    // Runs after the camera's moves each step, so a resized window is framed before the next frame.
    void LateUpdate() override;

    // The vertical angle for a window of width / height `aspect`: the portrait angle at 9:16 or
    // narrower; wider, the angle that keeps the portrait's horizontal angle, but not under `narrowest`.
    static float FieldOfViewFor(float aspect, float portraitDegrees, float narrowestDegrees);
};
