// PlayerJump: the piece: touches, hops, holds, the ground probe, falls, landing scores and death.
#include "game/run/PlayerJump.h"

#include "game/rules/RunReport.h"
#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/run/PoolObject.h"
#include "game/run/RunScreens.h"
#include "game/run/SmokeEffect.h"
#include "game/run/StarDiamondActive.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

// Returns the target itself once it is within maxDelta, never a point past it. From 0.9 towards 1
// with a step of 0.25 it gives exactly 1, which is what lets hopStep end a hop on an exact
// comparison.
float moveTowards(float current, float target, float maxDelta)
{
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

void showChild(Transform& t, int index, bool on)
{
    if (index < t.childCount())
        t.GetChild(index)->gameObject().SetActive(on);
}

bool childShown(const Transform& t, int index)
{
    return index < t.childCount() && t.GetChild(index)->gameObject().activeSelf();
}

} // namespace

void PlayerJump::Awake()
{
    Instance = this;
    isJumping = isDead = isFalling = isHolding = holdScreen = false;
    startPos = transform().localPosition;
}

void PlayerJump::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

// The pause button's height on the screen in window pixels; touches at or above 40 pixels below
// it belong to the HUD, not to the piece.
float PlayerJump::pauseButtonScreenY() const
{
    // With no button, or one without a rect, the limit is infinite and every touch counts for the
    // piece.
    if (!btnPause)
        return std::numeric_limits<float>::infinity();
    auto* rect = btnPause->GetComponent<RectTransform>();
    if (!rect)
        return std::numeric_limits<float>::infinity();
    const auto corners = rect->GetWorldCorners();
    const Vector2 centre = {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    Canvas* canvas = Canvas::RootOf(*btnPause);
    return canvas ? canvas->CanvasToScreen(centre).y : Canvas::CanvasToScreenPoint(centre).y;
}

void PlayerJump::Update()
{
    MovePlayer* rig = MovePlayer::Instance;
    // A paused rig has playgame off, so input, hops, falls and the death test below all stand
    // still until it runs again.
    if (!rig || !rig->playgame || rig->isEndGame || isDead)
        return;
    if (btnPause && !btnPause->activeSelf())
        btnPause->SetActive(true);

    // Hops move only inside this block, so clearing isControl during a hop also stops the hop
    // where it is.
    if (isControl) {
        // Input has been read up to the start of this step: a window of judgement closes only once
        // every touch inside it has had its chance.
        const double inputSeen = rig->PlayTimeAt(Time::timeAsDouble - Time::deltaTime);
        bool fingerDown = false;
        if (Input::touchCount() > 0) {
            const Touch touch = Input::GetTouch(0);
            // A touch in the button's strip is skipped whole: fingerDown stays false, as if no
            // finger were on the screen.
            if (touch.position.y < pauseButtonScreenY() - 40) {
                touchScreen = touch;
                const bool up = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
                fingerDown = !up;
                if (up)
                    noteRelease(rig->PlayTimeAt(touch.time));
                // Standing on a hold tile, a touch rides the hold instead of tapping. A moving
                // finger matches neither case and leaves isHolding as it was.
                if (holdScreen && !isJumping) {
                    if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Stationary)
                        isHolding = true;
                    else if (up)
                        isHolding = false;
                } else if (touch.phase == TouchPhase::Began) {
                    // This is also reached in mid-hop; endHop plays the tap kept in bufferedTap
                    // once the piece lands.
                    tap(rig->PlayTimeAt(touch.time));
                }
            }
        }
        // Runs after the touch has been handled, so a release noted in this step is known before
        // its window is judged.
        checkRelease(inputSeen, fingerDown);
        if (release.hopDue && holdScreen && !isJumping && rig->PlayTime() >= release.beat)
            endHoldOnBeat(fingerDown);
        checkLate(inputSeen);
        if (isJumping)
            hopStep();
        else if (isControl)
            groundProbe();
    }
    // Outside the control block because a fall begins by taking control away; a fall found by the
    // probe starts moving in this same step.
    if (isFalling)
        fallStep();

    Transform& t = transform();
    if (childShown(t, 3) && (!isHolding || !holdScreen))
        showChild(t, 3, false);

    // Comes after the hop and the fall, which both turn the piece.
    keepBodyLevel();

    // isDead is set first, so the next Update returns at its top and WhenDead runs once for a
    // fall.
    if (GameManager::Instance && !GameManager::Instance->isPause && t.localPosition.y < -1) {
        isDead = true;
        WhenDead();
    }
}

// Moves x at a steady speed and derives height and roll from x alone. The arc is a parabola that
// is zero at both ends: from -1 to 1, x = 0 gives the full arcHeight and x = 0.5 gives three
// quarters of it. A hop with no span takes the target's height without dividing by zero and ends
// in the same step.
void PlayerJump::hopStep()
{
    Transform& t = transform();
    posJump = t.position();
    const Vector3 target = targetPos->transform().localPosition;
    const float x0 = startPos.x;
    const float xt = target.x;
    const float x = moveTowards(t.localPosition.x, xt, hopSpeed * Time::deltaTime);
    const float span = xt - x0;
    const float fraction = span != 0 ? (x - x0) / span : 1.0f;
    const float baseY = Lerp(startPos.y, target.y, fraction);
    const float arc = span != 0 ? arcHeight * (x - x0) * (x - xt) / (-0.25f * span * span) : 0.0f;
    t.localPosition = {x, baseY + arc, t.localPosition.z};
    t.SetLocalEulerAngles({0, 0, -180.0f * x});
    if (x == xt)
        endHop();
    // Cleared after endHop too, so a landing on a hold tile starts unheld; a finger still resting
    // there is picked up by the Stationary phase in a later Update.
    isHolding = false;
}

// The body's collider (child 1) does not roll with the piece: a box is tested by its world bounds,
// and a rolled one would reach across both lanes.
void PlayerJump::keepBodyLevel()
{
    if (transform().childCount() > 1)
        transform().GetChild(1)->SetRotation(IdentityRotation());
}

// Flips the target to the other lane (x = 1 becomes -1) and takes the landing spot as the next
// start. Both must be done before the buffered tap is played, since a hop is computed from them.
void PlayerJump::endHop()
{
    Transform& t = transform();
    isJumping = false;
    Transform& target = targetPos->transform();
    target.localPosition = {-target.localPosition.x, t.localPosition.y, 0};
    startPos = t.localPosition;
    // A missed landing leaves the piece in the gap before the next tile.
    if (doomed) {
        doomed = false;
        // A tap kept from the hop must not be played once the piece is falling.
        bufferedTap.reset();
        isControl = false;
        isFalling = true;
        return;
    }
    if (bufferedTap) {
        const double at = *bufferedTap;
        // Emptied before the call, so a tap stored while tap runs is not wiped afterwards.
        bufferedTap.reset();
        tap(at);
    }
}

// Casts a ray down and slightly backwards, 5 units long, and acts on the tag it meets. Only
// "Ground" starts a fall; hitting nothing changes nothing.
void PlayerJump::groundProbe()
{
    RaycastHit hit;
    if (!Physics::Raycast(transform().position(), glm::normalize(Vector3(0, -1, -0.5f)), 5, hit))
        return;
    GameObject* other = hit.gameObject();
    Transform& t = transform();
    const float z = t.position().z;
    if (other->CompareTag("Ground")) {
        isControl = false;
        isFalling = true;
    } else if (other->CompareTag("Tiles")) {
        // The parent test makes this happen once for each trail.
        if (holdScreen && linewithouthold && !linewithouthold->transform().parent())
            linewithouthold->transform().SetParent(&other->transform(), true);
    } else if (other->CompareTag("Hold")) {
        // The line shortens as the piece rides it; the hop off the tile leaves on the beat of the
        // tile's marker (see endHoldOnBeat), whatever the line shows.
        Transform& holdLine = other->transform();
        // With the line at z = 50, a piece at 48 leaves a length of 2; at 51 the clamp gives 0
        // instead of -1.
        holdLine.localScale.z = std::max(0.0f, holdLine.position().z - z);
        if (isHolding) {
            // Holding again re-arms noHoldTrail, so the next letting go starts a new trail.
            create = false;
            showChild(t, 3, true);
            if (RunScreens::Current)
                RunScreens::Current->addScoreHoldScreen();
        } else {
            noHoldTrail();
        }
    } else if (other->CompareTag("Finish")) {
        if (SmokeEffect::_Instance)
            SmokeEffect::_Instance->OnEffect(true);
        // With lastPosition at 200, control ends from z = 195; the probe then stops running, so
        // this happens once.
        if (PoolObject::Instance && PoolObject::Instance->lastPosition - 5 <= z) {
            isControl = false;
            if (SmokeEffect::_Instance)
                SmokeEffect::_Instance->DestroyEffect(true);
        }
    }
}

// The first call after letting go places a trail at the piece; later calls stretch it to the
// piece's z. A trail begun at 100 has length 3 when the piece is at 103.
void PlayerJump::noHoldTrail()
{
    const Transform& t = transform();
    if (!create) {
        if (!linePre)
            return;
        create = true;
        GameObject* trail = Instantiate(linePre);
        Vector3 own = trail->transform().position();
        trail->transform().SetPosition({t.localPosition.x, own.y, t.position().z});
        linewithouthold = trail;
    } else if (linewithouthold) {
        Transform& trail = linewithouthold->transform();
        trail.localScale.z = t.position().z - trail.position().z;
    }
}

void PlayerJump::fallStep()
{
    Transform& t = transform();
    // Gravity is used as a speed here: the drop is the same each second and does not build up.
    t.localPosition.y -= gravity * Time::deltaTime;
    const Vector3 angles = t.localEulerAngles();
    t.SetLocalEulerAngles({angles.x + 15, 0, 0});
}

// A marker the hop passes goes out; the landing was judged when the hop began (see tap).
void PlayerJump::OnTriggerExit(Collider& other)
{
    if (other.gameObject().CompareTag("Pentagon") && isJumping)
        other.gameObject().SetActive(false);
}

void PlayerJump::onMeteor(bool flag)
{
    if (!flag || meteor.empty())
        return;
    // The wrap is checked before use, so three entries go 0, 1, 2, 0. An empty slot still uses up
    // its turn.
    if (numMeteor >= static_cast<int>(meteor.size()))
        numMeteor = 0;
    if (meteor[numMeteor])
        meteor[numMeteor]->SetActive(true);
    ++numMeteor;
}

void PlayerJump::WhenDead()
{
    Transform& t = transform();
    showChild(t, 0, false);
    showChild(t, 2, true);
    automation::NoteFall();
    GameManager* game = GameManager::Instance;
    if (!game)
        return;
    // Three stars, or the pool's lastPos being set, end the run for good; otherwise the run is
    // paused and a continue is offered.
    const bool allStars = StarDiamondActive::numStars > 2;
    if (allStars || (PoolObject::Instance && PoolObject::Instance->lastPos))
        game->GameOver();
    else
        game->ContinueGame();
}

// The continue puts the piece back on its tile at once: nothing is drawn on the way there.
void PlayerJump::onRevive()
{
    InterpolatedTransform::TeleportAll();
    isDead = false;
    resetJudging();
    // Undoes the pair set when a fall began. The rig is still paused here, so Update does not act
    // on the control until the run goes on.
    if (isFalling) {
        isControl = true;
        isFalling = false;
    }
    Transform& t = transform();
    showChild(t, 0, true);
    showChild(t, 2, false);
}

// Stands the piece upright in the given lane at the target's height, keeping its z. If that lane
// is the target's own, endHop completes the landing and moves the target to the other lane, so the
// next hop has a distance to cover.
void PlayerJump::PlayerPos(float tilespos)
{
    Transform& t = transform();
    t.localPosition = {tilespos, targetPos->transform().localPosition.y, t.localPosition.z};
    t.localRotation = IdentityRotation();
    keepBodyLevel();
    if (t.localPosition.x == targetPos->transform().localPosition.x)
        endHop();
}

void PlayerJump::PlayerPos()
{
    PlayerPos(transform().localPosition.x);
}

bool PlayerJump::BombHit(bool hit)
{
    isBoom = hit;
    return isBoom;
}

// Follows the piece in x and z but keeps the effect's own height, or 0 when there is no effect.
Vector3 PlayerJump::EffectPos(GameObject* effect) const
{
    const Vector3 p = transform().position();
    return {p.x, effect ? effect->transform().position().y : 0.0f, p.z};
}
