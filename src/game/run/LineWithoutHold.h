// LineWithoutHold: the trail drawn along a hold line the player let go of; it removes itself 2 s
// after the piece has left the hold tile.
#pragma once

#include "platform/core/Component.h"

class LineWithoutHold : public platform::Behaviour {
public:
    float currentScale = 0;
    bool destroy = false;

    void Awake() override;
    void Update() override;
};
