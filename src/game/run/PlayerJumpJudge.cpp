// PlayerJump's judging: each landing is judged by the time of its tap, or at the end of a hold tile by
// the time the finger lets go, against the beat of the marker ahead; a miss drops the piece.
#include "game/rules/RunReport.h"
#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "game/run/PoolObject.h"
#include "game/run/RunScreens.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <cmath>

using namespace platform;
using judgement::Grade;

namespace {

// A hop tapped early leaves before the tile ahead begins (one unit past its landing): it flies until
// it can land this far past the landing, so how early a tap may come is a matter of time alone.
constexpr double kLandingClearance = 1.8;
// How long the mark of a missed landing stays on its tile, seconds.
constexpr float kMissMarkSeconds = 0.8f;

double msFrom(double songTime, double beat)
{
    return judgement::RoundedMs((songTime - beat) * 1000.0);
}

} // namespace

bool PlayerJump::findAhead(Ahead& out) const
{
    PoolObject* pool = PoolObject::Instance;
    MovePlayer* rig = MovePlayer::Instance;
    if (!pool || !rig || rig->_moveSpeed <= 0)
        return false;
    RaycastHit hit;
    if (!Physics::Raycast(transform().position(), glm::normalize(Vector3(0, -1, -0.5f)), 5, hit))
        return false;
    GameObject* tile = hit.gameObject();
    if (tile->CompareTag("Hold") && tile->transform().parent())
        tile = &tile->transform().parent()->gameObject();
    else if (!tile->CompareTag("Tiles"))
        return false;
    Transform& t = tile->transform();
    if (t.childCount() < 2)
        return false;
    Transform* marker = t.GetChild(1);
    const int landing = pool->LandingAt(marker->position().z);
    if (landing < 1)
        return false;
    out.marker = marker;
    out.tile = tile;
    out.landing = landing;
    out.beat = (pool->location[static_cast<size_t>(landing)] - rig->startZ()) / rig->_moveSpeed;
    return true;
}

void PlayerJump::tap(double songTime)
{
    PoolObject* pool = PoolObject::Instance;
    MovePlayer* rig = MovePlayer::Instance;
    if (isJumping) {
        // A tap during a hop is kept for the landing after the hop's own, when it comes within that
        // landing's window: a late hop must not swallow the next tap.
        if (!pool || !rig || rig->_moveSpeed <= 0 || !hopFromTap || judgedLanding < 1 ||
            judgedLanding + 1 >= static_cast<int>(pool->location.size()))
            return;
        const double next =
            (pool->location[static_cast<size_t>(judgedLanding + 1)] - rig->startZ()) / rig->_moveSpeed;
        if (std::abs(msFrom(songTime, next)) <= judgement::Tap.goodMs)
            bufferedTap = songTime;
        return;
    }
    Ahead ahead;
    if (!findAhead(ahead) || ahead.landing == judgedLanding)
        return;
    const double errorMs = msFrom(songTime, ahead.beat);
    const Grade grade = judgement::Judge(errorMs, judgement::Tap);
    judgedLanding = ahead.landing;
    judged(grade, errorMs);
    // Too early: the hop leaves and comes down in the gap.
    doomed = grade == Grade::Miss;
    hop(songTime, ahead);
    if (doomed)
        miss(ahead.marker, nullptr);
}

void PlayerJump::hop(double songTime, const Ahead& ahead)
{
    isJumping = true;
    hopFromTap = true;
    hopTapTime = songTime;
    hopSpeed = speedJump;
    PoolObject* pool = PoolObject::Instance;
    MovePlayer* rig = MovePlayer::Instance;
    const float span = std::abs(targetPos->transform().localPosition.x - transform().localPosition.x);
    if (!doomed && pool && rig && rig->_moveSpeed > 0 && speedJump > 0 && span > 0) {
        const double landAt = pool->location[static_cast<size_t>(ahead.landing)] + kLandingClearance;
        const double seconds = (landAt - transform().position().z) / rig->_moveSpeed;
        if (seconds > span / speedJump)
            hopSpeed = static_cast<float>(span / seconds);
    }
    if (!doomed && ahead.marker)
        ahead.marker->gameObject().SetActive(false);
}

// No tap by the end of the window: the landing is missed and the tile gives way.
void PlayerJump::checkLate(double inputSeen)
{
    if (isJumping || holdScreen || !isControl)
        return;
    Ahead ahead;
    if (!findAhead(ahead) || ahead.landing == judgedLanding)
        return;
    const double lateMs = msFrom(inputSeen, ahead.beat);
    if (lateMs <= judgement::Tap.goodMs)
        return;
    judgedLanding = ahead.landing;
    judged(Grade::Miss, lateMs);
    miss(ahead.marker, ahead.tile);
}

void PlayerJump::noteRelease(double songTime)
{
    release.lastUp = songTime;
    if (!release.pending || songTime < release.beat - judgement::Release.goodMs / 1000.0)
        return;
    release.pending = false;
    const double errorMs = msFrom(songTime, release.beat);
    judged(judgement::Judge(errorMs, judgement::Release), errorMs);
}

void PlayerJump::checkRelease(double inputSeen, bool fingerDown)
{
    // On a hold tile the landing ahead is judged by the release: arm it once the piece rides the tile.
    if (holdScreen && !isJumping && !release.hopDue) {
        Ahead ahead;
        if (findAhead(ahead) && ahead.landing != judgedLanding) {
            release = {};
            release.pending = release.hopDue = true;
            release.landing = ahead.landing;
            release.beat = ahead.beat;
            release.marker = &ahead.marker->gameObject();
            release.tile = ahead.tile;
            judgedLanding = ahead.landing;
        }
    }
    if (!release.pending)
        return;
    const double window = judgement::Release.goodMs / 1000.0;
    if (!fingerDown && release.hopDue && inputSeen >= release.beat - window) {
        // The finger left before the window opened and has not come back: the hold is dropped.
        release.pending = release.hopDue = false;
        judged(Grade::Miss, msFrom(release.lastUp, release.beat));
        miss(release.marker ? &release.marker->transform() : nullptr, release.tile.get());
    } else if (fingerDown && inputSeen > release.beat + window) {
        // Held on long past the hop (which left on the beat): no harm to the run, but no timing.
        release.pending = false;
        judged(Grade::Miss, msFrom(inputSeen, release.beat));
    }
}

// The hop off a hold tile leaves on the beat of its marker, for a finger still down or one that let
// go within the window before it.
void PlayerJump::endHoldOnBeat(bool fingerDown)
{
    release.hopDue = false;
    PoolObject* pool = PoolObject::Instance;
    // Straight onto another hold tile a held finger has nothing to let go of: the landing is the
    // hop's own, on the beat.
    if (release.pending && fingerDown && pool && pool->IsHoldTile(release.landing)) {
        release.pending = false;
        judged(Grade::Perfect, 0);
    }
    if (GameObject* marker = release.marker.get()) {
        marker->SetActive(false);
        // The hold line has run out.
        if (Transform* tile = marker->transform().parent(); tile && tile->childCount() > 3)
            tile->GetChild(3)->localScale.z = 0;
    }
    isJumping = true;
    hopFromTap = false;
    hopSpeed = speedJump;
    if (RunScreens::Current)
        RunScreens::Current->addTotalScore();
}

void PlayerJump::judged(Grade grade, double errorMs)
{
    RunScreens* ui = RunScreens::Current;
    if (ui)
        ui->addJudgement(grade, errorMs);
    automation::NoteJudgement(grade, errorMs, ui ? ui->combo() : 0);
    if (grade == Grade::Perfect)
        onMeteor(GameManager::Instance && GameManager::Instance->onMeteor);
}

// A miss is seen on the tile and heard; standing on a tile, the tile gives way under the piece.
void PlayerJump::miss(Transform* marker, GameObject* tile)
{
    if (missMark && marker) {
        GameObject* mark = missMark.get();
        Tween::Cancel(mark);
        const Vector3 at = marker->position();
        mark->transform().SetPosition({at.x, 0.06f, at.z});
        mark->transform().localScale = {1, 1, 1};
        mark->SetActive(true);
        Tween::Scale(mark, {1.6f, 1, 1.6f}, kMissMarkSeconds).SetEase(Ease::OutExpo).OnComplete([mark] {
            mark->SetActive(false);
        });
    }
    if (isJumping)
        return;
    isControl = false;
    isFalling = true;
    if (tile) {
        Tween::Cancel(tile);
        Tween::MoveY(tile, -8, 0.6f).SetEase(Ease::InQuad);
    }
}

void PlayerJump::resetJudging()
{
    release = {};
    doomed = false;
    bufferedTap.reset();
}
