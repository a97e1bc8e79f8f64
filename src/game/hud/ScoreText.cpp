// ScoreText: the HUD score swells and settles back whenever points are added.
#include "game/hud/ScoreText.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"

using namespace platform;

void ScoreText::Awake()
{
    Instance = this;
}

void ScoreText::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void ScoreText::TextEffect(float seconds, float x, float y)
{
    GameObject* self = &gameObject();
    Tween::Cancel(self);
    Tween::Scale(self, Vector3(x, y, 1), seconds).SetEase(Ease::InQuad).OnComplete([self] {
        Tween::Scale(self, Vector3(1, 1, 1), 0.12f).SetEase(Ease::OutQuad);
    });
}
