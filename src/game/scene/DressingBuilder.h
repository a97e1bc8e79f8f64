// DressingBuilder: the look of the game scene: its materials, the five colour themes with their
// scenery chunk templates, the sky, the light, the background cubes, the hold instruction, and the
// templates of the star, the bomb, the no-hold trail, the meteor streaks and the landing smoke.
//
// Builders that attach behaviours whose Awake reads scene values (ColorGame) create their object
// inactive, set the values and activate it, so the object is ready when the call returns.
#pragma once

#include "platform/core/GameObject.h"

#include <memory>
#include <vector>

namespace platform {
class Camera;
class Material;
class Transform;
} // namespace platform
class ColorGame;

// Every material of the scene, shared by the objects that use them. ColorGame recolours the
// themed ones (player, tiles, pentagon, line, rocks, trees, sky, backdrop) when it is created.
struct GameMaterials {
    std::shared_ptr<platform::Material> player;
    std::shared_ptr<platform::Material> tiles;
    std::shared_ptr<platform::Material> pentagon; // landing markers and their effect
    std::shared_ptr<platform::Material> line;     // hold lines
    std::shared_ptr<platform::Material> rocks;
    std::shared_ptr<platform::Material> trees;
    std::shared_ptr<platform::Material> ground;   // colour property "Color_40147E0F", driven by the light
    std::shared_ptr<platform::Material> sky;      // gradient, "Color_Top"/"Color_Bottom": the camera's skybox
    std::shared_ptr<platform::Material> backdrop; // gradient, same properties: the background cubes
    std::shared_ptr<platform::Material> bomb;
    std::shared_ptr<platform::Material> fuse; // glowing bits: bomb fuse, star, finish glow
    std::shared_ptr<platform::Material> star;
    std::shared_ptr<platform::Material> trail; // the no-hold trail
    std::shared_ptr<platform::Material> instruction;
};

GameMaterials CreateGameMaterials();

// The theme object: ColorGame with the five palettes and their two chunk templates each, and the
// light-ray particles (`lightRay`) under `parent`. Chunks carry SceneSpawn and a "Ground" collider
// under the course; their children 2 and 3 are the anchors at the chunk's far end. Also sets the
// scene's fog to the theme's horizon. Call before PoolObject is created.
ColorGame* BuildColorGame(platform::Transform* parent, const GameMaterials& materials);

// Gives the camera the sky gradient (a Skybox with `materials.sky`).
void DressCamera(platform::GameObject* camera, const GameMaterials& materials);

// The directional light with ChangeLightColor (ground material property "Color_40147E0F").
platform::GameObject* BuildLight(platform::Transform* parent, const GameMaterials& materials);

// BackgroundController with its cube template. `follower` should be the object that accompanies
// the piece (FollowCamera): the cubes drift in its space, beside and below the course.
platform::GameObject* BuildBackgroundCubes(platform::Transform* follower, const GameMaterials& materials);

// The hold instruction overlay tagged "Instruction" (child 0 hidden until Location).
platform::GameObject* BuildInstruction(platform::Transform* parent, const GameMaterials& materials);

// The star: a trigger tagged "Star" with StarDiamondActive and its sound; children 0 the model,
// 1 the collection effect (hidden). Built at y 1.3.
platform::Template StarTemplate(const GameMaterials& materials);

// The bomb as the next child of a tile design (call it when the tile has children 0 to 3, so it
// becomes child 4): a trigger tagged "Bomb" with Boom, children 0 the model, 1 the explosion
// (hidden); it sits near the start of the bar, where a hop that comes too early lands. `shown`
// false builds it deactivated (tile designs without a live bomb).
platform::GameObject* BuildBomb(platform::Transform* tile, const GameMaterials& materials, bool shown);

// The no-hold trail (`PlayerJump::linePre`): LineWithoutHold on a root whose local z scale is the
// trail's length from its start.
platform::Template TrailTemplate(const GameMaterials& materials);

// `count` meteor streaks (`PlayerJump::meteor`), inactive, under the HUD canvas; each flies from
// the piece's place on screen to the combo banner.
std::vector<platform::GameObject*> BuildMeteors(platform::Transform* canvas, platform::GameObject* comboText,
                                                platform::Camera* mainCam, platform::GameObject* player,
                                                int count);

// The landing smoke: SmokeEffect with its particle system as child 0.
platform::GameObject* BuildSmoke(platform::Transform* parent, const GameMaterials& materials);
