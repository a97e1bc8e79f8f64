// PlayerJump: the piece: touches, hops, holds, the ground probe, falls, landing scores and death.
#include "game/PlayerJump.h"

#include "game/GameManager.h"
#include "game/MovePlayer.h"
#include "game/PoolObject.h"
#include "game/RunReport.h"
#include "game/SmokeEffect.h"
#include "game/StarDiamondActive.h"
#include "game/UIManager.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <limits>

using namespace platform;

namespace {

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
    if (!rig || !rig->playgame || rig->isEndGame || isDead)
        return;
    if (btnPause && !btnPause->activeSelf())
        btnPause->SetActive(true);

    if (isControl) {
        if (Input::touchCount() > 0) {
            const Touch touch = Input::GetTouch(0);
            if (touch.position.y < pauseButtonScreenY() - 40) {
                touchScreen = touch;
                if (holdScreen) {
                    if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Stationary)
                        isHolding = true;
                    else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled)
                        isHolding = false;
                } else if (touch.phase == TouchPhase::Began && !isJumping) {
                    isJumping = true;
                    hopFromTap = true;
                    hopTapTime = rig->PlayTimeAt(touch.time);
                }
            }
        }
        if (isJumping)
            hopStep();
        else
            groundProbe();
    }
    if (isFalling)
        fallStep();

    Transform& t = transform();
    if (childShown(t, 3) && (!isHolding || !holdScreen))
        showChild(t, 3, false);

    keepBodyLevel();

    if (GameManager::Instance && !GameManager::Instance->isPause && t.localPosition.y < -1) {
        isDead = true;
        WhenDead();
    }
}

void PlayerJump::hopStep()
{
    Transform& t = transform();
    posJump = t.position();
    const Vector3 target = targetPos->transform().localPosition;
    const float x0 = startPos.x;
    const float xt = target.x;
    const float x = moveTowards(t.localPosition.x, xt, speedJump * Time::deltaTime);
    const float span = xt - x0;
    const float fraction = span != 0 ? (x - x0) / span : 1.0f;
    const float baseY = Lerp(startPos.y, target.y, fraction);
    const float arc = span != 0 ? arcHeight * (x - x0) * (x - xt) / (-0.25f * span * span) : 0.0f;
    t.localPosition = {x, baseY + arc, t.localPosition.z};
    t.SetLocalEulerAngles({0, 0, -180.0f * x});
    if (x == xt)
        endHop();
    isHolding = false;
}

// The body's collider (child 1) does not roll with the piece: a box is tested by its world bounds,
// and a rolled one would reach across both lanes.
void PlayerJump::keepBodyLevel()
{
    if (transform().childCount() > 1)
        transform().GetChild(1)->SetRotation(IdentityRotation());
}

void PlayerJump::endHop()
{
    Transform& t = transform();
    isJumping = false;
    Transform& target = targetPos->transform();
    target.localPosition = {-target.localPosition.x, t.localPosition.y, 0};
    startPos = t.localPosition;
}

void PlayerJump::groundProbe()
{
    RaycastHit hit;
    GameObject* other = nullptr;
    if (Physics::Raycast(transform().position(), glm::normalize(Vector3(0, -1, -0.5f)), 5, hit))
        other = hit.gameObject();
    Transform& t = transform();
    const float z = t.position().z;
    // A long frame can carry the piece past the end of the line it holds between two probes, so the
    // probe never sees the line shorter than 0.3 and the piece would ride off its tile although it
    // held to the end. A held line that the probe no longer finds, once the piece has reached its
    // end, ends the hold as if it had been seen running out.
    if (GameObject* line = heldLine.get(); line && line != other) {
        heldLine = {};
        if (isHolding && line->activeInHierarchy() && z >= line->transform().position().z - 0.3f) {
            endHold(line->transform());
            return;
        }
    }
    if (!other)
        return;
    if (other->CompareTag("Ground")) {
        isControl = false;
        isFalling = true;
    } else if (other->CompareTag("Tiles")) {
        if (holdScreen && linewithouthold && !linewithouthold->transform().parent())
            linewithouthold->transform().SetParent(&other->transform(), true);
    } else if (other->CompareTag("Hold")) {
        Transform& holdLine = other->transform();
        holdLine.localScale.z = holdLine.position().z - z;
        if (isHolding) {
            heldLine = Ref<GameObject>(other);
            create = false;
            showChild(t, 3, true);
            if (UIManager::Instance)
                UIManager::Instance->addScoreHoldScreen();
            if (holdLine.localScale.z < 0.3f)
                endHold(holdLine);
        } else {
            heldLine = {};
            noHoldTrail();
        }
    } else if (other->CompareTag("Finish")) {
        if (SmokeEffect::_Instance)
            SmokeEffect::_Instance->OnEffect(true);
        if (PoolObject::Instance && PoolObject::Instance->lastPosition - 5 <= z) {
            isControl = false;
            if (SmokeEffect::_Instance)
                SmokeEffect::_Instance->DestroyEffect(true);
        }
    }
}

// The hop at the end of a hold is automatic. It starts 0.6 to 0.9 before the tile's landing marker
// plus up to a frame's run, so whether it would leave the marker's trigger (and be judged as a
// landing) depends on the frame rate: the marker (child 1 of the line's tile) is taken as passed
// before the hop, and the hold bonus is the hold's score.
void PlayerJump::endHold(Transform& holdLine)
{
    heldLine = {};
    Transform* tile = holdLine.parent();
    if (tile && tile->childCount() > 1 && tile->GetChild(1)->gameObject().CompareTag("Pentagon"))
        tile->GetChild(1)->gameObject().SetActive(false);
    isJumping = true;
    hopFromTap = false;
    if (UIManager::Instance)
        UIManager::Instance->addTotalScore();
    holdLine.localScale.z = 0;
}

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
    t.localPosition.y -= gravity * Time::deltaTime;
    const Vector3 angles = t.localEulerAngles();
    t.SetLocalEulerAngles({angles.x + 15, 0, 0});
}

void PlayerJump::OnTriggerExit(Collider& other)
{
    if (!other.gameObject().CompareTag("Pentagon") || !isJumping)
        return;
    GameObject& marker = other.gameObject();
    const float markerZ = marker.transform().position().z;
    marker.SetActive(false);
    // A tapped hop is judged where the rig stood at the tap's own time, not where the step that read
    // the tap found it: a 30 fps frame would move a tap by up to 33 ms. 0.6 units are 30 ms at 20
    // units a second.
    MovePlayer* rig = MovePlayer::Instance;
    const float speed = rig ? rig->_moveSpeed : 0.0f;
    const double tapZ = hopFromTap && rig ? rig->startZ() + hopTapTime * speed : posJump.z;
    const bool onBeat = std::abs(tapZ - markerZ) <= 0.6;
    automation::NoteLanding(onBeat, speed > 0 ? (tapZ - markerZ) / speed * 1000.0 : 0.0);
    UIManager* ui = UIManager::Instance;
    if (onBeat) {
        if (ui)
            ui->addCombo();
        onMeteor(GameManager::Instance && GameManager::Instance->onMeteor);
    } else if (ui) {
        ui->clearCombo();
    }
    if (ui)
        ui->addScore();
}

void PlayerJump::onMeteor(bool flag)
{
    if (!flag || meteor.empty())
        return;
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
    heldLine = {};
    if (isFalling) {
        isControl = true;
        isFalling = false;
    }
    Transform& t = transform();
    showChild(t, 0, true);
    showChild(t, 2, false);
}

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

Vector3 PlayerJump::EffectPos(GameObject* effect) const
{
    const Vector3 p = transform().position();
    return {p.x, effect ? effect->transform().position().y : 0.0f, p.z};
}
