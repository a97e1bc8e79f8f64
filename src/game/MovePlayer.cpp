// MovePlayer: the rig's forward run at the song's pace and the camera changes at their markers.
#include "game/MovePlayer.h"

#include "game/FollowPlayer.h"
#include "game/GameManager.h"
#include "game/PoolObject.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"

using namespace platform;

void MovePlayer::Awake()
{
    Instance = this;
}

void MovePlayer::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void MovePlayer::Move()
{
    PoolObject* pool = PoolObject::Instance;
    playgame = true;
    if (Camera* camera = Camera::main())
        camera->transform().SetParent(&transform(), true);
    returnPos = static_cast<float>(pool->lastPosition) - 70;
    // The chart's last beat is a landing, so this runs at exactly _moveSpeed: the rig passes each
    // landing as its beat sounds.
    Tween::MoveZ(&gameObject(), static_cast<float>(pool->lastPosition), static_cast<float>(pool->lastTime / 1000.0))
        .SetEase(Ease::Linear)
        .OnComplete([this] { onCompleteMove(); });
}

void MovePlayer::onCompleteMove()
{
    PoolObject* pool = PoolObject::Instance;
    const float rest = static_cast<float>(pool->lastTilesPos / _moveSpeed - pool->lastTime / 1000.0);
    Tween::MoveZ(&gameObject(), static_cast<float>(pool->lastTilesPos), rest)
        .SetEase(Ease::Linear)
        .OnComplete([this] { EndGame(); });
    if (FollowPlayer::Instance && transform().childCount() > 1)
        FollowPlayer::Instance->CameraEndMove(transform().GetChild(1)->localPosition.x, 1);
}

void MovePlayer::EndGame()
{
    isEndGame = true;
    if (GameManager::Instance)
        GameManager::Instance->CompleteGame();
}

void MovePlayer::Update()
{
    if (!playgame || stopMoveCam || !PoolObject::Instance)
        return;
    PoolObject* pool = PoolObject::Instance;
    const float z = transform().position().z;
    if (index < pool->LocaSpecLenght() && z >= pool->LocationSpecial(index)) {
        if (FollowPlayer::Instance)
            FollowPlayer::Instance->CameraEffect();
        ++index;
    }
    if (z >= returnPos) {
        if (FollowPlayer::Instance)
            FollowPlayer::Instance->OriginalTransform();
        stopMoveCam = true;
    }
}

void MovePlayer::Pause()
{
    playgame = false;
    Tween::Pause(&gameObject());
}

void MovePlayer::Resume()
{
    playgame = true;
    Tween::Resume(&gameObject());
}

void MovePlayer::Stop()
{
    playgame = false;
    Tween::Cancel(&gameObject());
}
