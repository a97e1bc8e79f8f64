// LineWithoutHold: the trail along a hold line the player let go of; it goes 2 s after the piece
// has left the hold tile.
#include "game/run/LineWithoutHold.h"

#include "Library/Timer.h"
#include "game/run/PlayerJump.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

using namespace platform;

void LineWithoutHold::Awake()
{
    currentScale = transform().localScale.z - 1;
}

void LineWithoutHold::Update()
{
    const PlayerJump* piece = PlayerJump::Instance;
    if (destroy || !piece || piece->holdScreen)
        return;
    destroy = true;
    Library::Timer::PerformWithDelay(
        2000, [this](const Library::Timer::EventTimer&) { GameObject::Destroy(&gameObject()); }, 1, this);
}
