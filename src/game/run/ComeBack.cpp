// ComeBack: the rewind, the tile laid back under the piece and the countdown on the song's counts.
#include "game/run/ComeBack.h"

#include "game/run/ActiveObject.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "game/run/PoolObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

constexpr int fallbackTempoBPM = 120;
// A piece up to this far past its tile's marker is still on the tile (a late tap may yet hop); a piece
// this far before a tile's start is on its way onto it (the hop in progress was finished first).
constexpr float lateReach = 2.5f;
constexpr float earlyReach = 2.0f;
// The tile starts this far behind the piece, as the continue's rebuild lays it.
constexpr float tileBehindPiece = 8;
constexpr float droppedY = -15;
// How late a tap on a landing already passed may come and still be that tap.
constexpr double lateTapSeconds = 0.15;
constexpr float popScale = 1.35f;
constexpr float popSeconds = 0.25f;
// Counts are compared on the song clock, which sums steps: a hair of slack keeps a count on its step.
constexpr double slack = 1e-6;

} // namespace

void ComeBack::Awake()
{
    Instance = this;
    if (badge)
        badge->SetActive(false);
}

void ComeBack::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

double ComeBack::CountSeconds(int tempoBPM)
{
    double count = 60.0 / (tempoBPM > 0 ? tempoBPM : fallbackTempoBPM);
    while (count < shortestCountSeconds)
        count *= 2;
    return count;
}

double ComeBack::RewindSeconds(double landingSeconds, double stoppedSeconds, double countSeconds)
{
    const double ahead = std::max(0.0, landingSeconds - stoppedSeconds);
    const int counts = std::max(leadCounts, static_cast<int>(std::ceil(ahead / countSeconds - slack)) + 1);
    return std::max(0.0, landingSeconds - counts * countSeconds);
}

// The tile on the piece's side whose stretch holds the piece and whose landing is still to come.
ActiveObject* ComeBack::standingTile(float pieceZ, float side) const
{
    PoolObject* pool = PoolObject::Instance;
    ActiveObject* best = nullptr;
    float bestMarker = std::numeric_limits<float>::infinity();
    for (const Ref<GameObject>& tile : pool->tiles) {
        if (!tile || !tile->activeInHierarchy())
            continue;
        ActiveObject* a = tile->GetComponent<ActiveObject>();
        const Vector3 at = tile->transform().position();
        if (!a || at.x * side <= 0 || at.y < -1)
            continue;
        const float marker = a->MarkerZ();
        if (pieceZ >= at.z - earlyReach && pieceZ <= marker + lateReach && marker < bestMarker) {
            best = a;
            bestMarker = marker;
        }
    }
    return best;
}

std::optional<double> ComeBack::Begin()
{
    Cancel();
    PoolObject* pool = PoolObject::Instance;
    MovePlayer* rig = MovePlayer::Instance;
    PlayerJump* piece = PlayerJump::Instance;
    // A piece on its way down is not saved by a pause: its fall goes on.
    if (!pool || !rig || !piece || rig->_moveSpeed <= 0 || !piece->targetPos || piece->isFalling ||
        piece->isDead)
        return std::nullopt;
    // A hop under way when the run stopped lands at once: the way back starts on a tile.
    if (piece->isJumping)
        piece->PlayerPos(piece->targetPos->transform().localPosition.x);
    const Vector3 at = piece->transform().position();
    const float side = at.x - rig->transform().position().x;
    ActiveObject* tile = side != 0 ? standingTile(at.z, side) : nullptr;
    if (!tile)
        return std::nullopt;

    const float speed = rig->_moveSpeed;
    const double landing = (tile->MarkerZ() - rig->startZ()) / speed;
    nextLanding = landing;
    countSeconds = CountSeconds(pool->tempoBPM);
    returnSeconds = RewindSeconds(landing, rig->PlayTime(), countSeconds);
    // The player hears the landings before this one again and may well tap them: control comes
    // only once the last of them is behind, by a late tap's reach.
    double before = returnSeconds;
    for (double z : pool->location)
        if (z < tile->MarkerZ() - 0.01f)
            before = std::max(before, (z - rig->startZ()) / speed);
    controlSeconds = std::max(returnSeconds + countdownCounts * countSeconds, before + lateTapSeconds);
    const float rigBack = static_cast<float>(rig->startZ() + returnSeconds * speed);
    const float pieceBack = rigBack + (at.z - rig->transform().position().z);

    // Whatever lay behind the tile goes down, at once on the piece's side, where the rewound piece
    // would otherwise meet it again.
    const float tileStart = tile->transform().position().z;
    for (const Ref<GameObject>& other : pool->tiles) {
        if (!other || other.get() == &tile->gameObject())
            continue;
        ActiveObject* a = other->GetComponent<ActiveObject>();
        Transform& t = other->transform();
        if (!a || a->MarkerZ() >= tileStart)
            continue;
        if (a->line)
            a->line->gameObject().SetActive(false);
        if (t.position().x * side > 0) {
            Tween::Cancel(other.get());
            t.SetPosition({t.position().x, droppedY, t.position().z});
        } else if (t.position().y > droppedY) {
            Tween::MoveY(other.get(), droppedY, 0.6f).SetEase(Ease::OutExpo);
        }
    }
    tile->ReachBackTo(pieceBack - tileBehindPiece);
    // A bomb over the gap before this tile would hang on the rewound stretch, with no hop to clear it.
    tile->ArmBomb(false);

    piece->isControl = false;
    piece->isHolding = false;
    isCounting = true;
    shown = 0;
    Log::Write("Back into the run at " + std::to_string(Time::timeAsDouble) +
               " s of game time: the song goes back to " + std::to_string(returnSeconds) +
               " s, the next landing at " + std::to_string(landing) + " s");
    return returnSeconds;
}

void ComeBack::Cancel()
{
    isCounting = false;
    if (badge)
        badge->SetActive(false);
}

void ComeBack::show(int value)
{
    if (number)
        number->text = std::to_string(value);
    if (!badge)
        return;
    badge->SetActive(true);
    Tween::Cancel(badge.get());
    badge->transform().localScale = {popScale, popScale, 1};
    Tween::Scale(badge.get(), {1, 1, 1}, popSeconds).SetEase(Ease::OutQuad);
}

void ComeBack::Update()
{
    MovePlayer* rig = MovePlayer::Instance;
    if (!isCounting || !rig || !rig->playgame)
        return;
    const double now = rig->PlayTime();
    if (now + slack >= controlSeconds) {
        Cancel();
        if (PlayerJump::Instance)
            PlayerJump::Instance->isControl = true;
        return;
    }
    const double counts = (now - returnSeconds) / countSeconds + slack;
    const int due = std::min(countdownCounts, std::max(0, static_cast<int>(std::floor(counts))) + 1);
    if (due > shown) {
        shown = due;
        show(countdownCounts + 1 - shown);
    }
}
