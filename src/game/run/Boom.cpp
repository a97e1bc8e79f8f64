// Boom: the bomb on some tile designs. The piece that touches it dies on the spot; the bomb is gone
// for the rest of the run half a second later.
#include "game/run/Boom.h"

#include "Library/Timer.h"
#include "game/run/PlayerJump.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

using namespace platform;

namespace {

void showChild(Transform& t, int index, bool shown)
{
    if (index < t.childCount())
        t.GetChild(index)->gameObject().SetActive(shown);
}

} // namespace

void Boom::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player"))
        return;
    PlayerJump* piece = PlayerJump::Instance;
    // A piece that is already dead (falling through, or blown up by this very bomb) dies only once.
    if (!piece || piece->isDead)
        return;
    spent = true;
    showChild(transform(), 0, false);
    showChild(transform(), 1, true);
    piece->isDead = true;
    piece->WhenDead();
    piece->BombHit(true);
    Library::Timer::PerformWithDelay(
        500, [this](const Library::Timer::EventTimer&) { HideIt(); }, 1, this);
}

void Boom::HideIt()
{
    gameObject().SetActive(false);
    showChild(transform(), 0, true);
    showChild(transform(), 1, false);
}
