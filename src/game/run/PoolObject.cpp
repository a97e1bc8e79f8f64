// PoolObject: lays the course out from the chart and recycles the tile pool ahead of the player.
#include "game/run/PoolObject.h"

#include "Library/MidiParser.h"
#include "Library/Timer.h"
#include "game/rules/RunRandom.h"
#include "game/run/ActiveObject.h"
#include "game/run/ColorGame.h"
#include "game/run/MovePlayer.h"
#include "game/run/SceneSpawn.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"

#include <algorithm>

using namespace platform;

namespace {

// A tile laid out or recycled far ahead is drawn at its new place at once, not slid there.
void placedAtOnce(GameObject* tile)
{
    if (auto* smooth = tile->GetComponent<InterpolatedTransform>())
        smooth->Teleport();
}

constexpr int keyLanding = 45;
constexpr int keyCamera = 39;
// The tiles after the start that never carry a bomb: the first hops come as control arrives.
constexpr int tilesWithoutBombAfterStart = 2;

void setWorldZ(Transform* t, float z)
{
    Vector3 p = t->position();
    p.z = z;
    t->SetPosition(p);
}

} // namespace

void PoolObject::Awake()
{
    Instance = this;
    if (ColorGame::Instance) {
        for (int i = 0; i < 2; ++i) {
            GameObject* chunk = ColorGame::Instance->CreateScenes(i);
            if (chunk && !chunk->GetComponent<SceneSpawn>())
                chunk->AddComponent<SceneSpawn>();
            scenes.push_back(chunk);
        }
    }
    if (scenes.size() == 2 && scenes[0] && scenes[1]) {
        objectPoolPosition = scenes[0]->transform().GetChild(2)->position();
        lastScenePosition = scenes[1]->transform().GetChild(3)->position();
        scenes[1]->transform().SetPosition(objectPoolPosition);
        Ref<GameObject> second = scenes[1];
        Library::Timer::PerformWithDelay(
            1000,
            [second](const auto&) {
                if (second)
                    second->SetActive(false);
            },
            1, this);
    }
    if (starTemplate)
        star = Instantiate(starTemplate);
    if (lastTiles) {
        lasttiles = Instantiate(lastTiles);
        lasttiles->SetActive(false);
    }
}

void PoolObject::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

float PoolObject::moveSpeed() const
{
    return MovePlayer::Instance ? MovePlayer::Instance->_moveSpeed : 20.0f;
}

bool PoolObject::createObject(const std::string& midipath)
{
    Library::BeatList beats;
    try {
        Library::MidiParser parser(midipath, true);
        beats = std::move(parser.Beats);
        tempoBPM = parser.TempoBPM;
    } catch (const std::exception& e) {
        errorText = std::string("the song's MIDI file cannot be read: ") + e.what();
        Log::Write("Error: " + errorText);
        return false;
    }
    if (beats.empty()) {
        errorText = "the song's MIDI file holds no chart";
        Log::Write("Error: " + errorText);
        return false;
    }
    return createObject(beats);
}

bool PoolObject::createObject(const Library::BeatList& beats)
{
    if (!layOut(beats)) {
        Log::Write("Error: " + errorText);
        return false;
    }
    errorText.clear();
    std::uniform_int_distribution<size_t> pick(0, columnTemplate.size() - 1);
    for (int j = 0; j < columnPoolSize; ++j) {
        GameObject* tile = Instantiate(columnTemplate[pick(RunRandom::Engine())]);
        tiles.push_back(tile);
        TilesTransform(tile, j);
    }
    if (Player)
        Player->SetActive(true);
    if (!scenes.empty() && scenes[0])
        scenes[0]->SetActive(true);

    duration = static_cast<int>(location.size()) / 3;
    lastPosition = location.back();
    lastTime = beats.back().CurrentTime;
    float finishBar = 0;
    if (lasttiles)
        finishBar = TilesScale(lasttiles->transform().GetChild(0))->localScale.z;
    lastTilesPos = finishBar + 15 + location.back();
    return true;
}

bool PoolObject::layOut(const Library::BeatList& beats)
{
    location.clear();
    objectScaleList.clear();
    locationSpecial.clear();
    currentColumn = columnPoolSize;
    if (columnTemplate.empty()) {
        errorText = "the scene has no tile designs";
        return false;
    }
    const float speed = moveSpeed();
    const float perTenth = speed / 10.0f; // single precision, as the layout was tuned with
    double previous = 0;                  // t(p): the last landing beat after beat 0
    double latest = 0;
    for (size_t i = 0; i < beats.size(); ++i) {
        // A chart whose tracks merged into an earlier beat can step back in time; the course never
        // does, so such a beat is laid at the latest time before it and no gap is negative.
        latest = i == 0 ? beats[i].CurrentTime : std::max(latest, beats[i].CurrentTime);
        const double t = latest;
        bool landing = false;
        for (const auto& note : beats[i].Notes) {
            if (note.Number == keyCamera)
                locationSpecial.push_back(t / 1000.0 * speed);
            else if (note.Number == keyLanding)
                landing = true;
        }
        if (i == 0 || landing)
            location.push_back(t / 1000.0 * speed);
        if (i > 0 && landing) {
            objectScaleList.push_back((t - previous) * perTenth);
            previous = t;
        }
    }
    // Every pool slot reads the landing after its own, and the first recycling reads the gap of
    // landing columnPoolSize, so a shorter chart cannot be laid out.
    if (static_cast<int>(location.size()) < columnPoolSize + 2) {
        errorText = "the chart has " + std::to_string(location.size()) + " landings, fewer than the " +
                    std::to_string(columnPoolSize + 2) + " the course needs";
        return false;
    }
    return true;
}

void PoolObject::TilesTransform(GameObject* tile, int i)
{
    placedAtOnce(tile);
    Transform& t = tile->transform();
    const float x = static_cast<float>(valuePosX);
    if (i % 2 == 1)
        t.SetPosition({x, 0, static_cast<float>(location[i]) + 1});
    else if (i > 0)
        t.SetPosition({-x, 0, static_cast<float>(location[i]) + 1});
    else
        t.SetPosition({-x, 0, -12});
    const float bar = static_cast<float>(objectScaleList[i] / 100.0) + (i == 0 ? 15.0f : 1.0f);
    tilesScale(t.GetChild(0), bar);
    Transform* marker = t.GetChild(1);
    setWorldZ(marker, static_cast<float>(location[i + 1]));
    setWorldZ(t.GetChild(2), marker->position().z);
    if (auto* active = tile->GetComponent<ActiveObject>())
        active->ArmBomb(BombMayHang(i));
}

void PoolObject::TilesTransform(GameObject* tile, Transform* TilesScaleGroup, Transform* PentagonPos,
                                Transform* Effect)
{
    const int c = currentColumn;
    const int landings = static_cast<int>(location.size());
    placedAtOnce(tile);
    tile->transform().SetPosition(
        TilesPosition(c, 0, static_cast<float>(valuePosX), static_cast<float>(location[c]) + 1));
    tilesScale(TilesScaleGroup, static_cast<float>(objectScaleList[c] / 100.0) + 1.0f);
    setWorldZ(PentagonPos, static_cast<float>(location[c + 1]));
    setWorldZ(Effect, PentagonPos->position().z);
    if (auto* active = tile->GetComponent<ActiveObject>())
        active->ArmBomb(BombMayHang(c));

    if (c < landings - 2) {
        const int n = c + 1;
        currentColumn = n;
        valuePosY = (duration <= n && n < 2 * duration) ? -6.0f : 0.0f;
        gameDuration = static_cast<float>(n - columnPoolSize);
        if (star)
            StarPos(star.get(), PentagonPos, tile);
        return;
    }
    // This tile carries the last landing: the finish platform takes the other side.
    PentagonPos->gameObject().SetActive(false);
    lastTilesPosition =
        TilesPosition(c, 1, static_cast<float>(valuePosX), static_cast<float>(location[c + 1]));
    changeTransform = false;
    if (lasttiles) {
        lasttiles->transform().SetPosition(lastTilesPosition);
        lasttiles->SetActive(true);
    }
    if (star && !star->activeSelf()) {
        gameDuration += 5;
        star->transform().SetPosition({-lastTilesPosition.x, 1.3f, static_cast<float>(lastPosition)});
        star->SetActive(true);
    }
}

void PoolObject::tilesScale(Transform* tiles, float valueScaleZ)
{
    Transform* bar = TilesScale(tiles);
    bar->localScale = {bar->localScale.x, bar->localScale.y, valueScaleZ};
    Transform* cap = tiles->GetChild(0);
    Vector3 p = cap->position();
    cap->SetPosition({p.x, p.y, tiles->position().z + bar->localScale.z});
}

Vector3 PoolObject::TilesPosition(int mainParameter, int extraParameter, float posX, float posZ) const
{
    const bool odd = (mainParameter + extraParameter) % 2 != 0;
    return {odd ? posX : -posX, valuePosY, posZ};
}

void PoolObject::StarPos(GameObject* starObject, Transform* pentagon, GameObject* tile)
{
    const int n = currentColumn;
    if (n != duration && n != 2 * duration)
        return;
    pentagon->gameObject().SetActive(false);
    if (starObject->activeSelf())
        return;
    const Vector3 marker = pentagon->position();
    if (n == 2 * duration) {
        // Parked on the tile, which shows it once it notices the extra child.
        const float y = tile->transform().position().y + starObject->transform().position().y;
        starObject->transform().SetParent(&tile->transform(), true);
        starObject->transform().SetPosition({marker.x, y, marker.z});
    } else {
        starObject->SetActive(true);
        starObject->transform().SetPosition({marker.x, starObject->transform().position().y, marker.z});
    }
}

void PoolObject::HoldTheScreen(const Vector3& scale, GameObject* tile)
{
    Transform* line = tile->transform().GetChild(3);
    if (scale.z >= limitLength) {
        line->gameObject().SetActive(true);
        setWorldZ(line, tile->transform().GetChild(1)->position().z - 0.6f);
        line->localScale = {line->localScale.x, line->localScale.y, scale.z - 4.5f};
    } else {
        line->gameObject().SetActive(false);
    }
}

Transform* PoolObject::TilesScale(Transform* group) const
{
    return group->GetChild(1);
}

void PoolObject::GameDuration(Image* mask)
{
    if (mask && !location.empty())
        mask->fillAmount = gameDuration / static_cast<float>(location.size());
}

// A tile's bomb hangs over the gap before it, where the hop at landing `landing` crosses: a hop on
// the beat is still mid-air there. No bomb hangs where that hop is not the player's own on the beat:
// on the start tile and the first tiles after it (the first hops come as control arrives), and at
// the end of a hold tile, whose hop starts by itself when the line runs out, before the beat.
// Everywhere else the design's bomb is shown as drawn.
bool PoolObject::BombMayHang(int landing) const
{
    if (landing <= tilesWithoutBombAfterStart)
        return false;
    return !IsHoldTile(landing - 1);
}

bool PoolObject::IsHoldTile(int landing) const
{
    // In single precision, as the bar's scale and limitLength are.
    return landing >= 1 && landing < static_cast<int>(objectScaleList.size()) &&
           static_cast<float>(objectScaleList[landing] / 100.0) + 1.0f >= limitLength;
}

int PoolObject::LandingAt(double z) const
{
    // Markers stand in single precision: a few thousandths of a unit from their landing far down a song.
    constexpr double reach = 0.05;
    const auto at = std::lower_bound(location.begin(), location.end(), z - reach);
    if (at == location.end() || *at > z + reach)
        return -1;
    return static_cast<int>(at - location.begin());
}

void PoolObject::CurrentIndex(float tilespos)
{
    for (size_t i = 0; i < location.size(); ++i) {
        const float at =
            location[i] >= 1 ? static_cast<float>(location[i]) + 1 : static_cast<float>(location[i]);
        if (tilespos == at)
            index = static_cast<int>(i);
    }
}

float PoolObject::NextPos()
{
    if (index < static_cast<int>(location.size()) - 2) {
        lastPos = false;
        return static_cast<float>(location[index + 1]);
    }
    lastPos = true;
    return static_cast<float>(location[index]);
}

int PoolObject::LocaSpecLenght() const
{
    return static_cast<int>(locationSpecial.size());
}

float PoolObject::LocationSpecial(int i) const
{
    return static_cast<float>(locationSpecial[i]);
}

GameObject* PoolObject::SpawnToPool()
{
    if (scenes.empty())
        return nullptr;
    currentScene = (currentScene + 1) % static_cast<int>(scenes.size());
    GameObject* chunk = scenes[currentScene].get();
    if (chunk)
        chunk->SetActive(true);
    return chunk;
}

GameObject* PoolObject::ScenesPosition(GameObject* chunk, const Vector3& pos)
{
    chunk->transform().SetPosition(pos + objectPoolPosition + lastScenePosition);
    return chunk;
}
