// FollowPlayer: the main camera's moves: the start move into the playing pose, the changes at the
// camera markers, the return to the playing pose and the end-of-course move.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

class FollowPlayer : public platform::Behaviour {
public:
    static inline FollowPlayer* Instance = nullptr;

    // Scene values.
    platform::Vector3 endPos { 0, 6, -8 };
    platform::Vector3 endRot { 25, 0, 0 };
    std::vector<platform::Vector3> camPos;
    std::vector<platform::Vector3> camRot;
    float _time = 1;
    float _velocity = 3;

    std::vector<int> numList;
    int value = 0;
    bool endMove = false;

    void StartPlay();
    void Pause();
    void Resume();
    void Stop();
    void CameraEffect();
    void OriginalTransform();
    void CameraEndMove(float _posX, float _time);
    void SetParent();

    void Awake() override;
    void OnDestroy() override;

private:
    void shuffle();
};
