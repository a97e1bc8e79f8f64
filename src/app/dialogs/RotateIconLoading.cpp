// RotateIconLoading: turns its object clockwise about z while active.
#include "app/dialogs/RotateIconLoading.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

void RotateIconLoading::Awake()
{
    rectTransform = RectTransform::Of(gameObject());
}

void RotateIconLoading::Update()
{
    if (!isRotate || !rectTransform)
        return;
    Transform& t = rectTransform->transform();
    const Vector3 angles = t.localEulerAngles();
    // Frame time scales the step, so the turning rate does not depend on the frame rate: at speed
    // 500 a frame of 0.02 s takes 10 degrees off z.
    t.SetLocalEulerAngles({angles.x, angles.y, angles.z - speed * Time::deltaTime});
}
