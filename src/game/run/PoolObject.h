// PoolObject: lays the course out from the chart and recycles the tile pool ahead of the player;
// also places the star and the finish platform and leapfrogs the two scenery chunks.
#pragma once

#include "Library/BeatList.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace platform {
class Image;
}

class PoolObject : public platform::Behaviour {
public:
    static inline PoolObject* Instance = nullptr;

    // Scene values.
    std::vector<platform::Template> columnTemplate;
    platform::Ref<platform::GameObject> Player;
    platform::Template lastTiles;
    platform::Template starTemplate;
    int columnPoolSize = 10;
    int valuePosX = 1;
    float limitLength = 21;

    bool changeTransform = true;
    double lastTime = 0;
    double lastPosition = 0;
    double lastTilesPos = 0;
    int currentColumn = 0;
    int currentScene = 0;
    int duration = 0;
    platform::Vector3 objectPoolPosition{0};
    platform::Vector3 lastScenePosition{0};
    platform::Vector3 lastTilesPosition{0};
    float valuePosY = 0;
    float gameDuration = 0;
    // The chart's tempo (0 when it has none): the beat the way back into a run counts on.
    int tempoBPM = 0;
    std::vector<double> location;
    std::vector<double> objectScaleList;
    std::vector<double> locationSpecial;
    platform::Ref<platform::GameObject> star;
    platform::Ref<platform::GameObject> lasttiles;
    std::vector<platform::Ref<platform::GameObject>> scenes;
    int index = -1;
    bool lastPos = false;

    // The tile objects of the pool, in slot order (they are moved, never replaced).
    std::vector<platform::Ref<platform::GameObject>> tiles;
    // Why the last createObject failed ("" after a success).
    std::string errorText;

    // Builds the chart from the enciphered MIDI file and lays the course out. False (nothing laid
    // out, errorText says why) for a file that does not decipher or parse, or a chart too short
    // for the pool.
    bool createObject(const std::string& midipath);
    // The same from a chart already built (tests, benchmarks).
    bool createObject(const Library::BeatList& beats);

    void TilesTransform(platform::GameObject* tile, int i);
    void TilesTransform(platform::GameObject* tile, platform::Transform* TilesScale,
                        platform::Transform* PentagonPos, platform::Transform* Effect);
    void tilesScale(platform::Transform* tiles, float valueScaleZ);
    platform::Vector3 TilesPosition(int mainParameter, int extraParameter, float posX, float posZ) const;
    void StarPos(platform::GameObject* starObject, platform::Transform* pentagon, platform::GameObject* tile);
    void HoldTheScreen(const platform::Vector3& tilesScale, platform::GameObject* tile);
    platform::Transform* TilesScale(platform::Transform* tilesScale) const;
    void GameDuration(platform::Image* mask);

    // Whether the tile of landing index `landing` may show its design's bomb (see the .cpp).
    bool BombMayHang(int landing) const;
    // Whether the tile of landing index `landing` (from 1) is a hold tile.
    bool IsHoldTile(int landing) const;
    // The landing index whose position lies at `z` (a marker's place), or -1.
    int LandingAt(double z) const;

    void CurrentIndex(float tilespos);
    float NextPos();
    int LocaSpecLenght() const;
    float LocationSpecial(int index) const;

    platform::GameObject* SpawnToPool();
    platform::GameObject* ScenesPosition(platform::GameObject* chunk, const platform::Vector3& pos);

    // The forward speed the course is laid for (MovePlayer's `_moveSpeed`).
    float moveSpeed() const;

    void Awake() override;
    void OnDestroy() override;

private:
    bool layOut(const Library::BeatList& beats);
};
