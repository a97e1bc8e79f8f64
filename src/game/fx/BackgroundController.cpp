// BackgroundController: lays the background cubes out on its first frame, each starting where the
// previous one ends, in a chain along z.
#include "game/fx/BackgroundController.h"

#include "platform/core/Transform.h"

using namespace platform;

void BackgroundController::Awake()
{
    _Instance = this;
}

void BackgroundController::OnDestroy()
{
    if (_Instance == this)
        _Instance = nullptr;
}

void BackgroundController::Start()
{
    if (!CubeTemplate)
        return;
    // The chain lives in the controller's space, so it rides along with whatever carries it.
    for (int i = 0; i < cubeSize; ++i) {
        GameObject* cube = Instantiate(CubeTemplate, &transform());
        if (!cube)
            continue;
        Transform& t = cube->transform();
        t.localPosition = Vector3(t.localPosition.x, t.localPosition.y, location.z);
        if (t.childCount() > 2)
            location = transform().InverseTransformPoint(t.GetChild(2)->position());
    }
}
