// MovePlayer: the rig's forward run at the song's pace and the camera changes at their markers.
#include "game/run/MovePlayer.h"

#include "app/audio/AudioOffset.h"
#include "game/camera/FollowPlayer.h"
#include "game/run/GameManager.h"
#include "game/run/PoolObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

#include <algorithm>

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
    pastLastLanding = false;
    if (Camera* camera = Camera::main())
        camera->transform().SetParent(&transform(), true);
    returnPos = static_cast<float>(pool->lastPosition) - 70;
    songStartZ = transform().position().z;
    offsetSeconds = AudioOffset::Seconds();
}

void MovePlayer::SongStarted(AudioSource* song)
{
    songClock.Start(song);
}

double MovePlayer::PlayTime()
{
    return songClock.Now() - offsetSeconds;
}

double MovePlayer::PlayTimeAt(double gameTime)
{
    return songClock.At(gameTime) - offsetSeconds;
}

void MovePlayer::onCompleteMove()
{
    pastLastLanding = true;
    if (FollowPlayer::Instance && transform().childCount() > 1)
        FollowPlayer::Instance->CameraEndMove(transform().GetChild(1)->localPosition.x, 1);
}

// The rig does not run on a tween of its own: a tween adds up frame times while the sound device
// plays on its own clock, and the two part. It stands each step where the song clock says, at
// `_moveSpeed` units a second from the start (the chart's beats were laid at that speed), so each
// landing passes as its beat sounds; past the last landing it runs on at the same pace to the end
// of the course.
void MovePlayer::followSong()
{
    PoolObject* pool = PoolObject::Instance;
    if (!pool || !songClock.running() || _moveSpeed <= 0)
        return;
    const double end = pool->lastTilesPos;
    const double z = std::clamp(songStartZ + std::max(0.0, PlayTime()) * _moveSpeed, double(songStartZ), end);
    Vector3 p = transform().position();
    p.z = static_cast<float>(z);
    transform().SetPosition(p);
    // A jump of the clock is a jump of the rig: drawn at its new place at once, not slid there.
    if (songClock.JumpedThisStep())
        if (auto* smooth = gameObject().GetComponent<InterpolatedTransform>())
            smooth->Teleport();
    if (!pastLastLanding && z >= pool->lastPosition)
        onCompleteMove();
    if (pastLastLanding && z >= end && !isEndGame)
        EndGame();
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
    followSong();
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
    songClock.Pause();
}

void MovePlayer::Resume()
{
    playgame = true;
    songClock.Resume();
}

void MovePlayer::ResumeFrom(AudioSource* song, double playTime)
{
    playgame = true;
    const double songSeconds = std::max(0.0, playTime + offsetSeconds);
    if (song)
        song->SetTime(songSeconds);
    songClock.Start(song, songSeconds);
    Vector3 p = transform().position();
    p.z = static_cast<float>(songStartZ + std::max(0.0, playTime) * _moveSpeed);
    transform().SetPosition(p);
    // The rig, the piece and the camera go back at once: drawn there, not slid there.
    InterpolatedTransform::TeleportAll();
}

void MovePlayer::Stop()
{
    playgame = false;
    songClock.Stop();
}
