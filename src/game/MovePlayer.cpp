// MovePlayer: the rig's forward run at the song's pace and the camera changes at their markers.
#include "game/MovePlayer.h"

#include "game/FollowPlayer.h"
#include "game/GameManager.h"
#include "game/PoolObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"

#include <cmath>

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
    startForward(false, transform().position().z, pool->lastTime / 1000.0);
}

void MovePlayer::onCompleteMove()
{
    PoolObject* pool = PoolObject::Instance;
    const float rest = static_cast<float>(pool->lastTilesPos / _moveSpeed - pool->lastTime / 1000.0);
    startForward(true, transform().position().z, rest);
    if (FollowPlayer::Instance && transform().childCount() > 1)
        FollowPlayer::Instance->CameraEndMove(transform().GetChild(1)->localPosition.x, 1);
    // The first run ended somewhere inside this frame and the rest of the frame is lost to it.
    followSong(true);
}

// One forward run of the rig: to the last landing, then (`toFinish`) on to the end of the course.
void MovePlayer::startForward(bool toFinish, float fromZ, double seconds)
{
    PoolObject* pool = PoolObject::Instance;
    Vector3 p = transform().position();
    p.z = fromZ;
    transform().SetPosition(p);
    forwardToFinish = toFinish;
    const double to = toFinish ? pool->lastTilesPos : pool->lastPosition;
    forwardTween = Tween::MoveZ(&gameObject(), static_cast<float>(to), static_cast<float>(seconds))
                       .SetEase(Ease::Linear)
                       .OnComplete([this, toFinish] {
                           if (toFinish)
                               EndGame();
                           else
                               onCompleteMove();
                       })
                       .id();
}

// The rig's tween and the song keep separate clocks: the tween adds up frame times in single
// precision (a few milliseconds a minute), a sound device plays on its own clock, and after a stall
// the game clock is cut to Time::maximumDeltaTime while the music plays on. Landings are judged
// where the rig is and heard where the song is, so while both run, a rig more than half a frame
// away from the song's position is put back on it and its tween restarted from there, to the same
// end at the same pace. `stepped`: the rig has already moved this frame and the song not yet.
void MovePlayer::followSong(bool stepped)
{
    GameManager* game = GameManager::Instance;
    PoolObject* pool = PoolObject::Instance;
    AudioSource* song = game ? game->audioSource.get() : nullptr;
    const float dt = Time::deltaTime;
    if (!song || !song->isPlaying() || song->isPaused() || _moveSpeed <= 0 || dt <= 0)
        return;
    Tween forward = Tween::FromId(forwardTween);
    if (!forward.IsRunning() || forward.IsPaused())
        return;
    const double songTime = song->time();
    const double rigTime = transform().position().z / _moveSpeed;
    if (std::abs(rigTime - (stepped ? songTime + dt : songTime)) <= dt * 0.5)
        return;
    // A new tween first moves on the next frame, while the song plays on through this one: the rig
    // starts where the song will be at the end of this frame.
    const double at = songTime + dt;
    const double end = forwardToFinish ? pool->lastTilesPos / _moveSpeed : pool->lastTime / 1000.0;
    if (at >= end)
        return;
    forward.Cancel();
    startForward(forwardToFinish, static_cast<float>(at * _moveSpeed), end - at);
}

void MovePlayer::EndGame()
{
    isEndGame = true;
    if (GameManager::Instance)
        GameManager::Instance->CompleteGame();
}

void MovePlayer::Update()
{
    if (!playgame || !PoolObject::Instance)
        return;
    followSong(false);
    if (stopMoveCam)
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
