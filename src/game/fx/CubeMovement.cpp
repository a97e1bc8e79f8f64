// CubeMovement: a background cube drifts toward `_posZ` and, on arrival, jumps to the far end of
// the chain, so the chain scrolls past forever.
#include "game/fx/CubeMovement.h"

#include "game/fx/BackgroundController.h"
#include "game/rules/RunRandom.h"
#include "platform/core/GameObject.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <cmath>
#include <random>

using namespace platform;

namespace {

float randomRange(float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(RunRandom::Engine());
}

} // namespace

void CubeMovement::Start()
{
    for (int i = 0; i < 2 && i < transform().childCount(); ++i)
        transform().GetChild(i)->localScale = Vector3(1, randomRange(1, 1.5f), randomRange(1, 2));
    const Vector3 at = transform().localPosition;
    endPos = Vector3(at.x, at.y, _posZ);
}

Vector3 CubeMovement::RePos() const
{
    const Vector3 at = transform().localPosition;
    const auto* controller = gameObject().GetComponentInParent<BackgroundController>();
    const int size = controller ? controller->cubeSize : 1;
    float farEnd = at.z;
    if (transform().childCount() > 2) {
        // The far end in the controller's space: the chain is laid out and recycled there.
        const Vector3 world = transform().GetChild(2)->position();
        farEnd = transform().parent() ? transform().parent()->InverseTransformPoint(world).z : world.z;
    }
    return Vector3(at.x, at.y, -(farEnd * static_cast<float>(size - 1)));
}

void CubeMovement::Update()
{
    Vector3 at = transform().localPosition;
    const Vector3 gap = endPos - at;
    const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
    const float step = _speed * Time::deltaTime;
    if (distance <= step) {
        transform().localPosition = endPos;
        transform().localPosition = RePos();
        if (auto* smooth = gameObject().GetComponent<InterpolatedTransform>())
            smooth->Teleport();
    } else if (distance > 0) {
        transform().localPosition = at + gap * (step / distance);
    }
}
