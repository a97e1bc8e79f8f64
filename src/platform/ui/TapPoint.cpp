// TapPoint: the scene path resolved to an object, its rectangle's centre taken to window pixels.
#include "platform/ui/TapPoint.h"

#include "platform/core/GameObject.h"
#include "platform/core/ScenePath.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Checks run from the path to the final pixel and stop at the first failure, which sets problem.
// The point is written before the off-screen check, so it counts only when the result is true.
bool TapPointOfPath(const std::string& path, Vector2& screen, std::string& problem)
{
    GameObject* object = FindByScenePath(path);
    if (!object) {
        problem = "nothing in the scene has that path";
        return false;
    }
    if (!object->activeInHierarchy()) {
        problem = "the object is hidden";
        return false;
    }
    Canvas* canvas = Canvas::RootOf(*object);
    if (!canvas || !object->GetComponent<RectTransform>()) {
        problem = "the object is not on a canvas";
        return false;
    }
    const auto corners = object->GetComponent<RectTransform>()->GetWorldCorners();
    // Corners 0 and 2 are opposite, so their midpoint is the centre even for a rotated rectangle,
    // wherever the pivot is.
    const Vector2 centre((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
    screen = canvas->CanvasToScreen(centre);
    const Vector2 window = Canvas::ScreenSize();
    // A point exactly on the window's edge still passes.
    if (screen.x < 0 || screen.y < 0 || screen.x > window.x || screen.y > window.y) {
        problem = "the object's centre is off screen";
        return false;
    }
    return true;
}

} // namespace platform
