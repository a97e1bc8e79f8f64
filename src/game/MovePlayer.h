// MovePlayer: the rig that carries the piece and the camera forward along the course at the
// song's pace, and fires the camera changes at their markers.
#pragma once

#include "platform/core/Component.h"

#include <cstdint>

class MovePlayer : public platform::Behaviour {
public:
    static inline MovePlayer* Instance = nullptr;

    float _moveSpeed = 20; // scene value, units per second
    bool playgame = false;
    bool isEndGame = false;
    int index = 0;
    bool stopMoveCam = false;
    float returnPos = 0;

    void Move();
    void Pause();
    void Resume();
    void Stop();
    void onCompleteMove();
    void EndGame();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    uint64_t forwardTween = 0;    // the rig's run, which follows the song
    bool forwardToFinish = false; // that run goes past the last landing to the end of the course
    void startForward(bool toFinish, float fromZ, double seconds);
    void followSong(bool stepped);
};
