// Boom: the bomb some tile designs carry (child 4 of the tile). Touching it kills the piece.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Collider;
}

class Boom : public platform::Behaviour {
public:
    // The bomb has gone off: it stays away for the rest of the run, also when its tile is recycled.
    bool spent = false;

    void HideIt();
    void OnTriggerEnter(platform::Collider& other) override;
};
