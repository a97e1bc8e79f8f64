// FollowCamera: keeps level with the piece at the camera's height and turns with the camera.
#include "game/camera/FollowCamera.h"

using namespace platform;

void FollowCamera::Update()
{
    if (!MainCamera || !Player)
        return;
    const Transform& camera = MainCamera->transform();
    float h = (camera.position() - offsetsPos).y;
    if (h < 0)
        h /= 3;
    Transform& t = transform();
    t.SetPosition({ t.position().x, h, Player->transform().position().z });
    const Vector3 own = t.eulerAngles();
    const Vector3 cam = camera.eulerAngles();
    t.SetEulerAngles({ own.x, cam.y, cam.z });
}
