// EffectMeteor: a streak from the piece's place on screen to the combo banner, one per on-beat
// landing while the combo is above 2.
#include "game/fx/EffectMeteor.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

Vector3 EffectMeteor::PlayerPos() const
{
    Camera* world = mainCam ? mainCam.get() : Camera::main();
    if (!world || !player)
        return transform().localPosition;
    Vector3 screen = world->WorldToScreenPoint(player->transform().position());
    screen.z = 10;
    if (uiCam)
        return uiCam->ScreenToWorldPoint(screen);
    // The HUD canvas is the interface space: its world units are canvas units.
    const Canvas* canvas = comboText ? Canvas::RootOf(comboText->gameObject()) : nullptr;
    const Vector2 point = canvas ? canvas->ScreenToCanvas(Vector2(screen.x, screen.y))
                                 : Canvas::ScreenToCanvasPoint(Vector2(screen.x, screen.y));
    return Vector3(point.x, point.y, 0);
}

void EffectMeteor::Update()
{
    if (isMove)
        return;
    isMove = true;
    transform().localPosition = PlayerPos();
    Vector3 goal = transform().position();
    if (comboText)
        goal = comboText->gameObject().transform().position();
    GameObject* self = &gameObject();
    Tween::MoveX(self, goal.x, _speed).SetEase(Ease::Linear).SetDelay(0.1f);
    Tween::MoveY(self, goal.y, _speed).SetEase(Ease::Linear).SetDelay(0.1f).OnComplete([this] {
        FirstLocation();
    });
}

void EffectMeteor::FirstLocation()
{
    isMove = false;
    gameObject().SetActive(false);
    transform().localPosition = Vector3(0, 0, 0);
}
