// MovePlayer: the rig that carries the piece and the camera forward along the course at the
// song's pace, and fires the camera changes at their markers.
#pragma once

#include "game/rules/SongClock.h"
#include "platform/core/Component.h"

class MovePlayer : public platform::Behaviour {
public:
    static inline MovePlayer* Instance = nullptr;

    float _moveSpeed = 20; // scene value, units per second
    bool playgame = false;
    bool isEndGame = false;
    int index = 0;
    bool stopMoveCam = false;
    float returnPos = 0;

    // The song's clock: the rig stands where the song is, less the player's audio offset.
    SongClock songClock;
    // The song started playing (the frame after Move, Part of the start of a run).
    void SongStarted(platform::AudioSource* song);
    // Seconds into the song that the course shows now, and that a tap at `gameTime` meant: the song
    // clock less the audio offset (a late speaker makes the player see and tap late by as much).
    double PlayTime();
    double PlayTimeAt(double gameTime);
    // Where the rig stood at the song's start.
    float startZ() const { return songStartZ; }

    void Move();
    void Pause();
    void Resume();
    // Goes on from `playTime` seconds of the course instead of where it stopped: the song is moved
    // there and the rig stands there at once.
    void ResumeFrom(platform::AudioSource* song, double playTime);
    void Stop();
    void onCompleteMove();
    void EndGame();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool pastLastLanding = false; // onCompleteMove has run
    double offsetSeconds = 0;     // the audio offset, read at the start of the run
    float songStartZ = 0;         // where the rig stood when the run started
    void followSong();
};
