// Autoplay: the built-in player, reading the course the way a player who knows the song would.
#include "game/automation/Autoplay.h"

#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "game/run/PoolObject.h"
#include "game/screens/UIManager.h"
#include "platform/App.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

using namespace platform;

namespace automation {

namespace {

// How far past a landing its beat still counts (the game's judgement), and how far past it a late
// tap still hops off the tile.
constexpr float beatReach = 0.6f;
constexpr float lateReach = 2.2f;

} // namespace

Vector2 Autoplay::fingerPoint() const
{
    const Vector2 screen = Input::screenSize();
    return {screen.x * 0.5f, screen.y * 0.15f};
}

void Autoplay::press()
{
    press(fingerPoint());
}

void Autoplay::press(Vector2 at, double time)
{
    touchAt = at;
    Input::QueuePointer(0, at, true, time);
    fingerDown = true;
}

void Autoplay::release()
{
    if (!fingerDown)
        return;
    Input::QueuePointer(0, touchAt, false);
    fingerDown = false;
}

// True while the continue offer is on screen: one tap on its diamond button, then hands off.
bool Autoplay::takeContinueOffer()
{
    UIManager* ui = UIManager::Instance;
    if (!ui || !ui->uiContinue || !ui->uiContinue->activeInHierarchy()) {
        offerTapped = false;
        return false;
    }
    if (fingerDown) {
        release();
        return true;
    }
    Transform* button = ui->uiContinue->transform().Find("DiamondButton");
    RectTransform* rect = button ? button->gameObject().GetComponent<RectTransform>() : nullptr;
    if (offerTapped || !rect)
        return true;
    const auto corners = rect->GetWorldCorners();
    const Vector2 centre = {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    Canvas* canvas = Canvas::RootOf(button->gameObject());
    press(canvas ? canvas->CanvasToScreen(centre) : Canvas::CanvasToScreenPoint(centre));
    offerTapped = true;
    return true;
}

void Autoplay::Poll(double gameTime)
{
    GameManager* game = GameManager::Instance;
    PoolObject* pool = PoolObject::Instance;
    MovePlayer* rig = MovePlayer::Instance;
    PlayerJump* piece = PlayerJump::Instance;
    if (!game || !pool || !rig) {
        release();
        return;
    }
    if (takeContinueOffer())
        return;
    if (course != pool) {
        course = pool;
        nextLanding = 1;
    }
    // The overlay waits for a tap (the start, or the restart after a continue).
    if (game->_playgame && game->_playgame->activeInHierarchy() && !game->isComplete && !game->isGameOver) {
        if (fingerDown)
            release();
        else
            press();
        return;
    }
    const auto& location = pool->location;
    const int landings = static_cast<int>(location.size());
    const float z = rig->transform().position().z;
    if (withholdInput || !piece || !rig->playgame || game->isPause || !piece->isControl) {
        release();
        // Landings passed while the piece was out of control (a fall, a continue) are not tapped late.
        while (nextLanding < landings && location[nextLanding] < z - beatReach)
            ++nextLanding;
        return;
    }
    const double untilNext = nextLanding < landings && rig->_moveSpeed > 0
                                 ? (location[nextLanding] - rig->startZ()) / rig->_moveSpeed - rig->PlayTime()
                                 : 1e9;
    // On a hold tile the finger stays down until the beat at the end of the tile, and lets go on it.
    if (piece->holdScreen && !piece->isJumping) {
        if (untilNext <= Time::fixedDeltaTime && fingerDown) {
            ++nextLanding;
            Input::QueuePointer(0, touchAt, false, gameTime + std::max(0.0, untilNext));
            fingerDown = false;
        } else if (!fingerDown && untilNext > Time::fixedDeltaTime) {
            press();
        }
        return;
    }
    release();

    // A tap is judged at its own time: the press is stamped with the moment the song reaches the
    // landing and queued in the step before, so it reaches the step that comes to that moment.
    while (nextLanding < landings && location[nextLanding] < z - lateReach)
        ++nextLanding;
    if (nextLanding >= landings || rig->_moveSpeed <= 0)
        return;
    const double untilLanding = (location[nextLanding] - rig->startZ()) / rig->_moveSpeed - rig->PlayTime();
    if (untilLanding > Time::fixedDeltaTime)
        return;
    ++nextLanding;
    if (!fingerDown)
        press(fingerPoint(), gameTime + std::max(0.0, untilLanding));
}

} // namespace automation
