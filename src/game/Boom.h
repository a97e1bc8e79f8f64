// Boom: the bomb some tile designs carry (child 4 of the tile). Touching it kills the piece.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Collider;
}

class Boom : public platform::Behaviour {
public:
    void HideIt();
    void OnTriggerEnter(platform::Collider& other) override;
};
