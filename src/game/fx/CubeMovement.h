// CubeMovement: one background cube drifting along z and jumping back to the far end of the chain.
// It moves in its controller's space, so the chain can ride along with the piece.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class CubeMovement : public platform::Behaviour {
public:
    // Scene values.
    float _speed = 6;
    float _posZ = -40;

    platform::Vector3 endPos{0, 0, 0};

    platform::Vector3 RePos() const;

    void Start() override;
    void Update() override;
};
