// GamePlayScene: the "GamePlay" scene builder: the camera rig, the piece, the tile designs and the
// finish platform, the course pool, the run controller, and (from the dressing and HUD builders)
// the look and the interface of one run.
#include "game/scene/GamePlayScene.h"

#include "app/dialogs/UIAlert.h"
#include "game/automation/ReplayRecorder.h"
#include "game/camera/CourseFraming.h"
#include "game/camera/FollowCamera.h"
#include "game/camera/FollowPlayer.h"
#include "game/rules/RunRandom.h"
#include "game/run/ActiveObject.h"
#include "game/run/ComeBack.h"
#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "game/run/PoolObject.h"
#include "game/scene/DressingBuilder.h"
#include "game/scene/HudBuilder.h"
#include "game/scene/SceneColliders.h"
#include "game/screens/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// ---- Scene values -------------------------------------------------------------------------------
// The demo songs are charted for this speed and hold threshold: taps 0.30-0.80 s apart, holds from
// 1.20 s, so a hold tile is at least 25 units long and a tap tile at least 7.
constexpr float moveSpeed = 20;       // MovePlayer::_moveSpeed, units per second
constexpr float limitLength = 21;     // PoolObject::limitLength: bar length of a hold tile
constexpr int columnPoolSize = 10;    // tiles alive at once
constexpr int valuePosX = 1;          // tiles at x = +1 / -1; a hop crosses 2 units
constexpr float tilePunchTime = 0.4f; // ActiveObject::_time
// A hop of 2 units at 14-16 units/s takes 0.13-0.14 s, well inside the shortest gap of 0.30 s.
constexpr float speedJump = 14; // first hop; tiles set 14 or 16 on landing
constexpr float arcHeight = 1;
constexpr float gravity = 9;        // a piece that has left the course drops out of sight
constexpr float pieceHeight = 0.3f; // the piece's centre above the tile tops (y 0)
constexpr float pieceRadius = 0.3f;

// The tiles: bar width and depth. The ground probe runs from the piece's centre (0.3 up) down and
// back, one unit back for two down. The hold line's collider (top 0.12) stands above the tile's and
// reaches down to the tile's collider top, so the probe meets the line first and still finds its far
// face after the piece has run past the end: for (0.3 - tileColliderTop) / 2 = 0.8 units, which
// with the 0.3 units of the hold's end makes a 1.1-unit window for the automatic hop, more than one
// frame's run at 18 frames a second or faster. The tile's collider sits that low (its height is the
// bar's depth) so a landing punch (up to 0.8 either way) never lifts it near the probe's start, and
// the landing marker's trigger lies inside it, so the probe never stops on a marker.
constexpr float tileWidth = 1.3f;
constexpr float tileDepth = 0.5f;
constexpr float tileColliderCentreY = -1.55f;
constexpr float tileColliderTop = tileColliderCentreY + tileDepth * 0.5f;
constexpr float holdLineTop = 0.12f;
constexpr float markerWidth = 0.05f;   // the landing marker's trigger, world units
constexpr float markerReach = 1.5f;    // half its length along the course (75 ms either way)
constexpr float bodyWidth = 0.1f;      // the piece's collider across and along the course
constexpr float finishBarLength = 12;  // the finish bar; the run ends 15 units past it
constexpr float finishSlabLength = 34; // the platform the piece rides on to the end

// The camera: its pose before the tap, the playing pose, and the alternatives of the markers.
// Every pose stays 10 or more units behind the piece: once the last landing is handed out, tiles
// go when their far end is within 10 units of the camera, which must never be the piece's tile.
const Vector3 cameraStartPos{0, 3.5f, -10.5f};
const Vector3 cameraStartRot{12, 0, 0};
const Vector3 endPos{0, 6.5f, -11};
const Vector3 endRot{22, 0, 0};
const std::vector<Vector3> camPos{{-3, 6, -10.5f}, {3, 6, -10.5f}, {0, 9, -10}};
const std::vector<Vector3> camRot{{20, 14, 0}, {20, -14, 0}, {32, 0, 0}};
constexpr float cameraStartMove = 1.0f; // FollowPlayer::_time
constexpr float cameraVelocity = 2.5f;  // FollowPlayer::_velocity, units per second
constexpr float cameraFov = 60;         // vertical, in a portrait window
// A wide window sees far more to the sides than a phone: its view narrows (CourseFraming) so the
// course keeps its share of the width, down to this angle, which still shows the course up to the
// horizon from the playing pose.
constexpr float cameraFovWide = 44;
constexpr float cameraFar = 400;

// The follower (FollowCamera) rides level with the course when the camera is at its playing height.
const Vector3 offsetsPos{0, 6.5f, 0};
constexpr int meteorCount = 6;
// The ground under the course, carried by the rig: anything that leaves the tiles probes onto it.
// It lies just below the piece's collider, within the probe's reach (5 units along (0, -1, -0.5)).
constexpr float groundTopY = -3;

// ---- Helpers ------------------------------------------------------------------------------------

GameObject* child(const std::string& name, Transform* parent, Vector3 local = Vector3(0))
{
    GameObject* g = GameObject::Create(name, parent);
    g->transform().localPosition = local;
    return g;
}

GameObject* cube(const std::string& name, Transform* parent, Vector3 local, Vector3 scale,
                 std::shared_ptr<Material> material)
{
    GameObject* g = CreatePrimitive(PrimitiveType::Cube, name, parent, std::move(material));
    g->transform().localPosition = local;
    g->transform().localScale = scale;
    return g;
}

std::shared_ptr<Material> glowOf(const std::shared_ptr<Material>& base, float alpha)
{
    auto m = base->Clone();
    m->name = base->name + " glow";
    m->shader = ShaderKind::Unlit;
    m->blendMode = BlendMode::Additive;
    Color c = base->color();
    c.a = alpha;
    m->SetMainColor(c);
    return m;
}

// The bar group of a tile or of the finish: child 0 the far-end cap, child 1 the bar whose local z
// scale is its length (its mesh runs from 0 to 1 along z, top face at y 0).
GameObject* barGroup(Transform* parent, float length, const std::shared_ptr<Material>& body,
                     const std::shared_ptr<Material>& cap)
{
    GameObject* group = child("TilesScale", parent);
    GameObject* end = child("Cap", &group->transform(), {0, 0, length});
    cube("CapMesh", &end->transform(), {0, -tileDepth * 0.5f + 0.01f, -0.15f},
         {tileWidth + 0.06f, tileDepth + 0.04f, 0.3f}, cap);
    GameObject* bar = child("Bar", &group->transform());
    bar->transform().localScale = {tileWidth, tileDepth, length};
    cube("BarMesh", &bar->transform(), {0, -0.5f, 0.5f}, {1, 1, 1}, body);
    return group;
}

struct TileLook {
    std::shared_ptr<Material> body, cap, marker, markerGlow, line, colorBar;
};

// One tile design: root (tag "Tiles", trigger box) with children 0 bar group, 1 landing marker,
// 2 marker effect, 3 hold line, 4 bomb, 5 colour bar; ActiveObject last, once the children exist.
Template tileDesign(const GameMaterials& materials, TileLook look, bool bombShown, int variant)
{
    return [materials, look, bombShown, variant](Transform* parent) {
        GameObject* root = GameObject::Create("Tile", parent);
        root->tag = "Tiles";
        scene::AddBox(root, {0, tileColliderCentreY, 8}, {tileWidth, tileDepth, 16}, true);

        barGroup(&root->transform(), 15, look.body, look.cap);

        GameObject* marker =
            CreatePrimitive(PrimitiveType::Pentagon, "Pentagon", &root->transform(), look.marker);
        marker->tag = "Pentagon";
        marker->transform().localPosition = {0, 0.015f, 15};
        marker->transform().localScale = {1.2f, 1, 1.2f};
        // Narrow across the course: a hop leaves it in its first step, and the landing is judged by
        // the tap's own time. Along the course it reaches 1.5 each way, so a tap up to 75 ms early
        // or late is still judged (off the beat beyond 30 ms) rather than passing unseen; the
        // automatic hop at the end of a hold line hides its marker first and is never judged.
        // Inside the tile's collider, level with its middle, so the ground probe never meets it.
        scene::AddBox(marker, {0, tileColliderCentreY - 0.015f, 0},
                      {markerWidth / 1.2f, 0.2f, markerReach * 2 / 1.2f}, true);

        GameObject* effect =
            CreatePrimitive(PrimitiveType::Pentagon, "Effect", &root->transform(), look.markerGlow);
        effect->transform().localPosition = {0, 0.03f, 15};
        effect->transform().localScale = {1.8f, 1, 1.8f};
        effect->SetActive(false);

        GameObject* line = child("Line", &root->transform(), {0, 0, 14.4f});
        line->tag = "Hold";
        line->transform().localScale = {0.34f, 1, 10};
        // From above the tile's collider down to its top (see the tile values); it reaches back from
        // its far end.
        scene::AddBox(line, {0, (holdLineTop + tileColliderTop) * 0.5f, -0.5f},
                      {1, holdLineTop - tileColliderTop, 1}, false);
        cube("LineMesh", &line->transform(), {0, 0.03f, -0.5f}, {1, 0.06f, 1}, look.line);
        line->SetActive(false);

        BuildBomb(&root->transform(), materials, bombShown);

        GameObject* colorBar = cube("ColorBar", &root->transform(), {0, 0.012f, 1.5f},
                                    {tileWidth * 0.92f, 0.02f, 3}, look.colorBar);
        colorBar->SetActive(false);
        (void)variant;

        // Tiles rise, drop and give under a landing in tweens: drawn between the steps too.
        root->AddComponent<InterpolatedTransform>();
        auto* tile = root->AddComponent<ActiveObject>();
        tile->_time = tilePunchTime;
        return root;
    };
}

// The finish platform: root (tag "Finish") with child 0 its bar group, a long slab the piece rides
// to the end, and a gate.
Template finishDesign(const GameMaterials& materials)
{
    return [materials](Transform* parent) {
        GameObject* root = GameObject::Create("Finish", parent);
        root->tag = "Finish";
        barGroup(&root->transform(), finishBarLength, materials.tiles, materials.fuse);
        scene::AddBox(root, {0, tileColliderCentreY, finishSlabLength * 0.5f},
                      {tileWidth * 2, tileDepth, finishSlabLength + 0.5f}, false);
        cube("Slab", &root->transform(),
             {0, -tileDepth * 0.5f - 0.02f, finishBarLength + (finishSlabLength - finishBarLength) * 0.5f},
             {tileWidth * 2.4f, tileDepth, finishSlabLength - finishBarLength}, materials.tiles);
        GameObject* gate = child("Gate", &root->transform(), {0, 0, finishBarLength + 4});
        cube("PostLeft", &gate->transform(), {-1.6f, 1.5f, 0}, {0.25f, 3, 0.25f}, materials.fuse);
        cube("PostRight", &gate->transform(), {1.6f, 1.5f, 0}, {0.25f, 3, 0.25f}, materials.fuse);
        cube("Beam", &gate->transform(), {0, 3.1f, 0}, {3.5f, 0.25f, 0.25f}, materials.fuse);
        return root;
    };
}

ParticleSystem* burst(GameObject* host, Color color, int count, float speed, float life, float size)
{
    auto* ps = host->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = life;
    ps->rateOverTime = 0;
    ps->bursts = {{0, count}};
    ps->startSpeed = MinMax(speed * 0.5f, speed);
    ps->startLifetime = MinMax(life * 0.6f, life);
    ps->startSize = MinMax(size * 0.6f, size);
    ps->startColor = color;
    ps->shape = ParticleShape::Sphere;
    ps->shapeRadius = 0.2f;
    ps->gravityModifier = 0.6f;
    ps->colorOverLifetime = true;
    ps->sizeOverLifetime = true;
    ps->blend = ParticleBlend::Additive;
    ps->simulationSpace = SimulationSpace::World;
    return ps;
}

// The piece: children 0 the model (with its glow), 1 the body's collider (tag "Player", kept level
// by PlayerJump while the piece rolls, so its box does not swing across the lanes), 2 the death
// burst, 3 the holding effect; the piece itself is the kinematic body. The collider reaches 3.2
// below the piece's centre, so a piece high in its hop over a tile, or resting on one that its
// landing punch pulls down, stays in the tile's low trigger (only a hop away from the tile leaves
// it), and it is narrow enough to leave a marker in the first frame of a hop.
GameObject* buildPiece(Transform* rig, const GameMaterials& materials)
{
    GameObject* piece = GameObject::Create("Player", rig);
    piece->tag = "Player";
    piece->transform().localPosition = {-static_cast<float>(valuePosX), pieceHeight, 0};
    GameObject* model =
        CreatePrimitive(PrimitiveType::Sphere, "Model", &piece->transform(), materials.player);
    model->transform().localScale = Vector3(pieceRadius * 2);
    GameObject* glow =
        CreatePrimitive(PrimitiveType::Sphere, "Glow", &model->transform(), glowOf(materials.player, 0.25f));
    glow->transform().localScale = Vector3(1.3f);
    GameObject* body = child("Body", &piece->transform());
    body->tag = "Player";
    scene::AddBox(body, {0, -1.45f, 0}, {bodyWidth, 3.5f, bodyWidth}, true);
    GameObject* death = child("Death", &piece->transform());
    burst(death, materials.player->color(), 40, 5, 0.9f, 0.25f);
    death->SetActive(false);
    GameObject* holding = child("Holding", &piece->transform());
    auto* ps = holding->AddComponent<ParticleSystem>();
    ps->rateOverTime = 40;
    ps->startLifetime = MinMax(0.3f, 0.5f);
    ps->startSpeed = MinMax(0.5f, 1.5f);
    ps->startSize = MinMax(0.1f, 0.22f);
    ps->startColor = materials.line->color();
    ps->shape = ParticleShape::Sphere;
    ps->shapeRadius = pieceRadius;
    ps->blend = ParticleBlend::Additive;
    ps->simulationSpace = SimulationSpace::World;
    ps->colorOverLifetime = true;
    holding->SetActive(false);

    scene::AddKinematicBody(piece);
    return piece;
}

void buildScene()
{
    const GameMaterials materials = CreateGameMaterials();

    // The look: the theme with its scenery chunks (before the pool), the light.
    BuildColorGame(nullptr, materials);
    BuildLight(nullptr, materials);

    // The camera, waiting low behind the start tile until the tap.
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->SetActive(false);
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->fieldOfView = cameraFov;
    auto* framing = cameraObject->AddComponent<CourseFraming>();
    framing->portraitFieldOfView = cameraFov;
    framing->narrowestFieldOfView = cameraFovWide;
    camera->farClipPlane = cameraFar;
    cameraObject->transform().localPosition = cameraStartPos;
    cameraObject->transform().SetLocalEulerAngles(cameraStartRot);
    DressCamera(cameraObject, materials);
    // What moves every step is drawn between the steps: the camera, the rig and the piece it
    // carries, the follower and its cubes.
    cameraObject->AddComponent<InterpolatedTransform>();
    auto* follow = cameraObject->AddComponent<FollowPlayer>();
    follow->endPos = endPos;
    follow->endRot = endRot;
    follow->camPos = camPos;
    follow->camRot = camRot;
    follow->_time = cameraStartMove;
    follow->_velocity = cameraVelocity;
    cameraObject->SetActive(true);

    // The rig: 0 the hop target, 1 the piece, 2 the ground; the camera joins it at the start.
    GameObject* rigObject = GameObject::Create("Rig");
    auto* rig = rigObject->AddComponent<MovePlayer>();
    rig->_moveSpeed = moveSpeed;
    rigObject->AddComponent<InterpolatedTransform>();
    GameObject* target =
        child("Target", &rigObject->transform(), {static_cast<float>(valuePosX), pieceHeight, 0});
    target->tag = "Target";
    GameObject* piece = buildPiece(&rigObject->transform(), materials);
    GameObject* ground = child("Ground", &rigObject->transform(), {0, groundTopY - 0.5f, 0});
    ground->tag = "Ground";
    scene::AddBox(ground, {0, 0, 40}, {60, 1, 240}, false);

    // The follower beside the piece, with the background cubes drifting in its space.
    GameObject* followerObject = GameObject::Create("Follower");
    followerObject->AddComponent<InterpolatedTransform>();
    auto* follower = followerObject->AddComponent<FollowCamera>();
    follower->MainCamera = cameraObject;
    follower->Player = piece;
    follower->offsetsPos = offsetsPos;
    BuildBackgroundCubes(&followerObject->transform(), materials);
    BuildInstruction(nullptr, materials);
    BuildSmoke(nullptr, materials);

    // The interface.
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    HudObjects hud = BuildHud(&canvasObject->transform());
    if (hud.uiManager)
        hud.uiManager->Player = piece;
    // The scene's alert (the rate prompt) lies over every panel.
    UIAlert::Create(&canvasObject->transform());

    // The piece's behaviour, once its references exist; it stays inactive until the course is laid.
    piece->SetActive(false);
    piece->AddComponent<InterpolatedTransform>();
    auto* jump = piece->AddComponent<PlayerJump>();
    jump->targetPos = target;
    jump->speedJump = speedJump;
    jump->arcHeight = arcHeight;
    jump->gravity = gravity;
    jump->btnPause = hud.btnPause;
    for (GameObject* m : BuildMeteors(&canvasObject->transform(), hud.comboText, camera, piece, meteorCount))
        jump->meteor.push_back(m);
    jump->linePre = TrailTemplate(materials);
    // The mark a missed landing leaves on its tile: a red plate over the marker, flat on the tile.
    auto missRed = materials.pentagon->Clone();
    missRed->name = "miss";
    missRed->shader = ShaderKind::Unlit;
    missRed->blendMode = BlendMode::Transparent;
    missRed->SetMainColor(Color(1, 0.18f, 0.22f, 0.85f));
    GameObject* missMark = cube("MissMark", nullptr, Vector3(0), {tileWidth, 0.04f, 1.2f}, missRed);
    missMark->SetActive(false);
    jump->missMark = missMark;

    // The course: tile designs (one of four carries a live bomb), the finish and the star.
    const TileLook look{materials.tiles,    materials.fuse,
                        materials.pentagon, glowOf(materials.pentagon, 0.6f),
                        materials.line,     glowOf(materials.pentagon, 0.35f)};
    GameObject* poolObject = GameObject::Create("PoolObject");
    poolObject->SetActive(false);
    auto* pool = poolObject->AddComponent<PoolObject>();
    pool->columnTemplate = {tileDesign(materials, look, false, 0), tileDesign(materials, look, false, 1),
                            tileDesign(materials, look, false, 2), tileDesign(materials, look, true, 3)};
    pool->Player = piece;
    pool->lastTiles = finishDesign(materials);
    pool->starTemplate = StarTemplate(materials);
    pool->columnPoolSize = columnPoolSize;
    pool->valuePosX = valuePosX;
    pool->limitLength = limitLength;
    poolObject->SetActive(true);

    // The run controller with the song player.
    GameObject* managerObject = GameObject::Create("GameManager");
    managerObject->SetActive(false);
    managerObject->AddComponent<AudioSource>();
    auto* manager = managerObject->AddComponent<GameManager>();
    manager->_loading = hud.loading;
    manager->_displayGame = hud.displayGame;
    manager->_playgame = hud.playgame;
    auto* comeBack = managerObject->AddComponent<ComeBack>();
    comeBack->badge = hud.countdown;
    comeBack->number = hud.countdownNumber;
    managerObject->SetActive(true);

    GameObject::Create("ReplayRecorder")->AddComponent<ReplayRecorder>();
}

} // namespace

void BuildGamePlayScene()
{
    // Every random choice of the run below comes from the generator seeded here.
    RunRandom::NewRun();
    buildScene();
}
