// CourseFraming: the camera's vertical angle of view from the window's width and height.
#include "game/camera/CourseFraming.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

constexpr float kReferenceAspect = 720.0f / 1280.0f;

float radians(float degrees)
{
    return degrees * 3.14159265358979f / 180.0f;
}

float degrees(float radians)
{
    return radians * 180.0f / 3.14159265358979f;
}

} // namespace

float CourseFraming::FieldOfViewFor(float aspect, float portraitDegrees, float narrowestDegrees)
{
    if (!(aspect > kReferenceAspect))
        return portraitDegrees;
    // The same horizontal angle as the portrait reference: tan(h/2) = tan(v/2) * aspect.
    const float sameWidth =
        degrees(2 * std::atan(std::tan(radians(portraitDegrees) / 2) * kReferenceAspect / aspect));
    return std::max(sameWidth, std::min(narrowestDegrees, portraitDegrees));
}

void CourseFraming::LateUpdate()
{
    if (auto* camera = gameObject().GetComponent<Camera>())
        camera->fieldOfView = FieldOfViewFor(camera->aspect(), portraitFieldOfView, narrowestFieldOfView);
}
