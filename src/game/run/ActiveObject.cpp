// ActiveObject: one tile of the course (see PoolObject for the layout it is recycled through).
#include "game/run/ActiveObject.h"

#include "game/fx/Instruction.h"
#include "game/run/Boom.h"
#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "game/run/PoolObject.h"
#include "game/run/SmokeEffect.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace platform;

namespace {

float cameraZ()
{
    Camera* c = Camera::main();
    return c ? c->transform().position().z : 0.0f;
}

} // namespace

void ActiveObject::Awake()
{
    Transform& t = transform();
    TilesScale = t.GetChild(0);
    Pentagon = t.GetChild(1);
    Effect = t.GetChild(2);
    line = t.GetChild(3);
    bomb = t.childCount() > 4 ? t.GetChild(4) : nullptr;
    liveBomb = bomb && bomb->gameObject().activeSelf();
    bombHome = bomb ? bomb->localPosition : Vector3(0);
    boxCollider = gameObject().GetComponent<BoxCollider>();
    childCount = t.childCount();
}

// The player, the instruction and the collider are taken on the first frame, once the pool has
// placed and sized the tile (the collider follows the bar it was given).
void ActiveObject::Start()
{
    _player = GameObject::FindWithTag("Player");
    _instruction = GameObject::FindWithTag("Instruction");
    SetBoxCollider();
    childCount = transform().childCount();
}

float ActiveObject::barLength() const
{
    return PoolObject::Instance && TilesScale
               ? PoolObject::Instance->TilesScale(TilesScale.get())->localScale.z
               : 0;
}

void ActiveObject::SetBoxCollider()
{
    PoolObject* pool = PoolObject::Instance;
    if (!pool || !TilesScale)
        return;
    const Vector3 barScale = pool->TilesScale(TilesScale.get())->localScale;
    lastPosition = transform().position() + barScale;
    if (transform().position().z > 0 && !isHideIt)
        pool->HoldTheScreen(barScale, &gameObject());
    if (boxCollider) {
        boxCollider->center = {0, boxCollider->center.y, barScale.z * 0.5f};
        boxCollider->size = {barScale.x, barScale.y, barScale.z + 0.5f};
    }
}

void ActiveObject::ArmBomb(bool allowed)
{
    if (!bomb)
        return;
    // The continue rebuild moves the tile under its bomb, so each visit puts the bomb back first.
    bomb->localPosition = bombHome;
    const Boom* boom = bomb->gameObject().GetComponent<Boom>();
    bomb->gameObject().SetActive(liveBomb && allowed && !(boom && boom->spent));
}

void ActiveObject::ColorBar(bool on)
{
    if (transform().childCount() > 5 && childCount > 5)
        transform().GetChild(5)->gameObject().SetActive(on);
}

void ActiveObject::Update()
{
    PoolObject* pool = PoolObject::Instance;
    if (!pool || !_player)
        return;
    const float playerZ = _player->transform().position().z;
    const float camZ = cameraZ();
    Transform& t = transform();

    if (pool->changeTransform) {
        if (playerZ < lastPosition.z + 10) {
            changePosition = true;
        } else if (changePosition) {
            changePosition = false;
            // A drop or punch still running from the last visit would pull the tile off its new
            // place, so it starts its next visit at rest.
            Tween::Cancel(&gameObject());
            Pentagon->gameObject().SetActive(true);
            pool->TilesTransform(&gameObject(), TilesScale.get(), Pentagon.get(), Effect.get());
            isHideIt = false;
            SetBoxCollider();
            ColorBar(false);
            onEffect = false;
        }
        // Tiles only rise once the camera is near, so a far tile at -6 stays hidden below the course.
        if (camZ >= t.position().z - 35 && t.position().y == -6.0f && !onEffect) {
            onEffect = true;
            Tween::MoveY(&gameObject(), 0, 0.5f).SetEase(Ease::OutExpo).OnComplete([this] {
                onEffect = false;
            });
        }
    } else if (lastPosition.z <= camZ + 10) {
        GameObject::Destroy(&gameObject());
        return;
    }

    if (MovePlayer::Instance && MovePlayer::Instance->isEndGame)
        return;

    if (Pentagon->gameObject().activeSelf()) {
        Effect->gameObject().SetActive(false);
    } else {
        Effect->gameObject().SetActive(true);
        Vector3 p = Effect->position();
        Effect->SetPosition({p.x, 0, p.z});
    }

    if (line->gameObject().activeSelf() && _instruction && t.position().z - playerZ <= 25 &&
        Instruction::Instance && !Instruction::Instance->Show())
        Instruction::Instance->Location(t.position());

    if (PlayerJump::Instance && !PlayerJump::Instance->isBoom)
        SaveMeIsFalling();

    if (t.childCount() > childCount) {
        GameObject& extra = t.GetChild(childCount)->gameObject();
        if (!extra.activeSelf())
            extra.SetActive(true);
    }
}

void ActiveObject::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player") || transform().position().z <= 0)
        return;
    if (SmokeEffect::_Instance)
        SmokeEffect::_Instance->OnEffect(true);
    ColorBar(true);
    Tween::PunchPosition(&gameObject(), {0, -0.8f, 0}, _time);
    if (PlayerJump* piece = PlayerJump::Instance) {
        const float bar = barLength();
        piece->speedJump = bar < 6.5f ? 16.0f : 14.0f;
        piece->holdScreen =
            (bar > PoolObject::Instance->limitLength && !isHideIt) || line->gameObject().activeSelf();
    }
}

void ActiveObject::OnTriggerExit(Collider& other)
{
    if (!other.gameObject().CompareTag("Player") || !PlayerJump::Instance || !PlayerJump::Instance->isJumping)
        return;
    ColorBar(false);
    Tween::MoveY(&gameObject(), -8, 0.6f).SetEase(Ease::OutExpo).SetDelay(0.25f);
    Tween::PunchPosition(&gameObject(), {0, -0.8f, 0}, _time);
}

void ActiveObject::TilesChild(float extension)
{
    PoolObject* pool = PoolObject::Instance;
    Transform* bar = pool->TilesScale(TilesScale.get());
    const float length = bar->localScale.z + extension;
    bar->localScale.z = length;
    Transform* cap = TilesScale->GetChild(0);
    cap->localPosition.z = length;
    if (pool->limitLength > length - extension && !line->gameObject().activeSelf())
        isHideIt = true;
    SetBoxCollider();
}

void ActiveObject::SaveMeIsFalling()
{
    PlayerJump* piece = PlayerJump::Instance;
    PoolObject* pool = PoolObject::Instance;
    GameManager* game = GameManager::Instance;
    if (!piece || !pool || !game)
        return;
    Transform& t = transform();
    const float tileZ = t.position().z;
    const float playerZ = _player->transform().position().z;

    if (piece->isDead && !FindIndex) {
        FindIndex = true;
        if (playerZ > tileZ && playerZ < tileZ + barLength()) {
            float from;
            if (tileZ > 0) {
                from = tileZ;
                beforePos = tileZ;
            } else {
                from = beforePos;
            }
            pool->CurrentIndex(std::max(from, afterPos));
        }
    }

    if (!(game->isRevie && FindIndex))
        return;
    FindIndex = false;
    if (tileZ < playerZ) {
        if (!pool->lastPos)
            Tween::MoveY(&gameObject(), -15, 0.6f).SetEase(Ease::OutExpo);
        line->gameObject().SetActive(false);
    }
    const float pos = pool->NextPos();
    if (static_cast<int>(tileZ) != static_cast<int>(pos + 1))
        return;
    piece->PlayerPos(t.position().x);
    // The piece restarts on this tile's own line, where a bomb hanging before the tile would be
    // ahead of it with no hop left to clear it.
    ArmBomb(false);

    // The rebuild moves the tile at once: drawn there, not slid there.
    if (auto* smooth = gameObject().GetComponent<InterpolatedTransform>())
        smooth->Teleport();
    float extension = 0;
    if (pool->lastPos) {
        if (t.position().y >= 0)
            return;
        Vector3 p = t.position();
        t.SetPosition({p.x, 0, p.z});
        extension = 5;
    } else if (playerZ < tileZ) {
        afterPos = tileZ;
        ReachBackTo(playerZ - 8);
        return;
    } else {
        return;
    }
    TilesChild(extension);
}

void ActiveObject::ReachBackTo(float startZ)
{
    Transform& t = transform();
    const float extension = t.position().z - startZ;
    if (extension <= 0)
        return;
    // Only the bar grows: the marker, the bomb and whatever rides on the tile (the parked star) stay
    // where they are on the course.
    std::vector<std::pair<Transform*, Vector3>> stay;
    for (Transform* part : {Pentagon.get(), bomb.get()})
        if (part)
            stay.emplace_back(part, part->position());
    for (int i = childCount; i < t.childCount(); ++i)
        stay.emplace_back(t.GetChild(i), t.GetChild(i)->position());
    Vector3 p = t.position();
    t.SetPosition({p.x, p.y, startZ});
    for (auto& [child, at] : stay)
        child->SetPosition(at);
    Effect->SetPosition({Effect->position().x, Effect->position().y, Pentagon->position().z});
    TilesChild(extension);
}

float ActiveObject::MarkerZ() const
{
    return Pentagon ? Pentagon->position().z : transform().position().z;
}
