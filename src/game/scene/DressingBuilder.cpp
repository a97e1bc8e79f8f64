// DressingBuilder: the look of the game scene. Every colour, palette, size and speed of the
// dressing sits together at the top; the builders below only assemble objects from them.
#include "game/scene/DressingBuilder.h"

#include "game/fx/BackgroundController.h"
#include "game/fx/ChangeLightColor.h"
#include "game/fx/CubeMovement.h"
#include "game/fx/EffectMeteor.h"
#include "game/fx/Instruction.h"
#include "game/run/Boom.h"
#include "game/run/ColorGame.h"
#include "game/run/LineWithoutHold.h"
#include "game/run/SceneSpawn.h"
#include "game/run/SmokeEffect.h"
#include "game/run/StarDiamondActive.h"
#include "game/scene/SceneColliders.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/device/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <cmath>
#include <random>
#include <string>

using namespace platform;

namespace {

// ---- Scene values -------------------------------------------------------------------------------

Color hex(unsigned rgb)
{
    return Color::FromHex(rgb);
}

// The five themes: sky top and bottom, then the course and its scenery.
struct Theme {
    Color skyTop, skyBottom, tiles, pentagon, line, player, rocks, trees;
};
const std::array<Theme, ColorGame::sizeColor> kThemes{{
    // Dusk: violet sky over a peach horizon, plum tiles, gold markers.
    {hex(0x2E2166), hex(0xFF9E7A), hex(0x5C4393), hex(0xFFD166), hex(0xFFF3B0), hex(0xFF5D73), hex(0x6E5A95),
     hex(0xE4728F)},
    // Lagoon: deep blue to turquoise, teal tiles, orange markers.
    {hex(0x0B4A8F), hex(0x8BE0F5), hex(0x1E6F8E), hex(0xFFB347), hex(0xFFE66D), hex(0xFF5252), hex(0x3E7C91),
     hex(0x2EC4B6)},
    // Meadow: pine green to pale mint, green tiles, coral markers.
    {hex(0x245C45), hex(0xDDF4DF), hex(0x3F8F6B), hex(0xFF7B54), hex(0xFFE156), hex(0x3A57E8), hex(0x7D6B57),
     hex(0x1F8A4C)},
    // Candy: pink to blush, raspberry tiles, violet markers.
    {hex(0xF2609C), hex(0xFFE3EF), hex(0xB93A74), hex(0x6C63FF), hex(0x9BF6FF), hex(0x6C63FF), hex(0xE08AB3),
     hex(0xFF9CC6)},
    // Night: ink to indigo, blue tiles, yellow markers, neon trail.
    {hex(0x060A1C), hex(0x2C3C7C), hex(0x3B50A0), hex(0xFFE066), hex(0x66FCF1), hex(0xF72585), hex(0x232C55),
     hex(0x4361EE)},
}};

// The light's palette (also the ground's colour): soft, near-white tints so every theme stays itself.
// Soft tints rather than white: the ground takes the same colours, and near-white washes it out.
const std::vector<Color> kLightPalette{hex(0xE3D3F5), hex(0xF5D5C6), hex(0xC9E6EC), hex(0xEDE3C0)};
constexpr float kLightStep = 6;      // ChangeLightColor::_nextTime, s
constexpr float kLightBlend = 0.02f; // ChangeLightColor::_fillTime, per frame
const Vector3 kLightAngles{52, -28, 0};
constexpr float kLightIntensity = 1.0f;

// Fog fades the far scenery into the sky's horizon before the next chunk could be seen missing.
constexpr float kFogStart = 45;
constexpr float kFogEnd = 135;

// Scenery chunks: each covers kChunkLength units of course; the next wakes when the camera is
// within 20 units of a chunk's middle, so the fog's end must stay short of half a chunk + 20.
constexpr float kChunkLength = 240;
constexpr float kChunkLeadIn = 60; // ground before the chunk's start, for the start of the run
constexpr float kGroundTop = -3;   // matches the course's probe ground
constexpr float kGroundWidth = 160;
constexpr float kSceneryNear = 6; // |x| of the closest rock or tree
constexpr float kSceneryFar = 46;
constexpr int kRocksPerChunk = 46;
constexpr int kTreesPerChunk = 30;
constexpr float kStripX = 3.6f; // the two ground strips that border the course
constexpr float kStripWidth = 0.9f;

// Background cubes: pairs of tall pillars drifting past on both sides, in the follower's space.
constexpr int kCubeCount = 8;
constexpr float kCubeSpacing = 20; // chain length of one cube (its child 2)
constexpr float kCubeSpeed = 5;
// Where a cube jumps back: with n cubes spaced s apart the chain closes when
// _posZ = -(2n - 1) s / n, so no gap opens at the seam.
constexpr float kCubeEndZ = -(2.0f * kCubeCount - 1) * kCubeSpacing / kCubeCount;
constexpr float kPillarX = 36;
constexpr float kPillarBase = -8;
const Vector3 kPillarSize{7, 26, 7};

// The star: its height over the course, its spin, and its sparkle.
constexpr float kStarHeight = 1.3f;
constexpr float kStarSpin = 120; // degrees a second
const Color kStarColor = hex(0xFFD54A);

// The bomb hangs over the gap just before its tile, on the tile's line: a hop on the beat is still
// crossing (and rolling) when it passes, one that comes too early lands on it. Anything nearer the
// landing point would sit on the piece's own path along the tile and could not be avoided.
const Vector3 kBombPosition{0, 0.3f, -0.6f};
constexpr float kBombRadius = 0.32f;

// Trail of a let-go hold line.
constexpr float kTrailY = 0.04f;
constexpr float kTrailWidth = 0.22f;

// Meteor streaks.
constexpr float kMeteorFlight = 0.45f;
constexpr float kMeteorSize = 26;
const Color kMeteorColor(1, 0.93f, 0.55f, 1);

// Smoke puff on landing.
constexpr float kSmokeY = 0.05f;

// Hold instruction: a finger pressing on a ring beside the tile, with an arrow along it.
constexpr float kInstructionY = 0.3f;

// ---- Helpers ------------------------------------------------------------------------------------

std::shared_ptr<Material> material(const std::string& name, Color color, ShaderKind kind = ShaderKind::Lit)
{
    return std::make_shared<Material>(name, color, kind);
}

GameObject* node(const std::string& name, Transform* parent, Vector3 local = Vector3(0))
{
    GameObject* g = GameObject::Create(name, parent);
    g->transform().localPosition = local;
    return g;
}

GameObject* shape(PrimitiveType type, const std::string& name, Transform* parent, Vector3 local,
                  Vector3 scale, const std::shared_ptr<Material>& mat)
{
    GameObject* g = CreatePrimitive(type, name, parent, mat);
    g->transform().localPosition = local;
    g->transform().localScale = scale;
    return g;
}

GameObject* meshObject(const std::shared_ptr<Mesh>& mesh, const std::string& name, Transform* parent,
                       Vector3 local, Vector3 scale, const std::shared_ptr<Material>& mat)
{
    GameObject* g = node(name, parent, local);
    g->AddComponent<MeshRenderer>(mesh, mat);
    g->transform().localScale = scale;
    return g;
}

// Low-poly shapes: a faceted boulder, a crown of leaves, an octahedron for the star.
std::shared_ptr<Mesh> rockMesh()
{
    static std::shared_ptr<Mesh> m = Mesh::CreateSphere(6, 4);
    return m;
}
std::shared_ptr<Mesh> crownMesh()
{
    static std::shared_ptr<Mesh> m = Mesh::CreateSphere(7, 4);
    return m;
}
std::shared_ptr<Mesh> gemMesh()
{
    static std::shared_ptr<Mesh> m = Mesh::CreateSphere(4, 2);
    return m;
}

// Spins the star's model about y.
class Spin : public Behaviour {
public:
    float degreesPerSecond = kStarSpin;
    void Update() override { transform().Rotate(Vector3(0, degreesPerSecond * Time::deltaTime, 0)); }
};

// Plays its particle system again every time its object is shown (a collection effect, an
// explosion): the system itself only plays by itself when it is first created.
class PlayWhenShown : public Behaviour {
public:
    void OnEnable() override
    {
        if (auto* ps = gameObject().GetComponent<ParticleSystem>()) {
            ps->Stop(true);
            ps->Play();
        }
    }
};

ParticleSystem* sparkle(GameObject* host, Color color, int count, float speed, float life, float size)
{
    auto* ps = host->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->playOnAwake = false;
    ps->duration = life;
    ps->rateOverTime = 0;
    ps->bursts = {{0, count}};
    ps->shape = ParticleShape::Sphere;
    ps->shapeRadius = 0.25f;
    ps->startSpeed = MinMax(speed * 0.4f, speed);
    ps->startLifetime = MinMax(life * 0.5f, life);
    ps->startSize = MinMax(size * 0.5f, size);
    ps->startColor = color;
    ps->gravityModifier = 0.3f;
    ps->drag = 0.8f;
    ps->colorOverLifetime = true;
    ps->sizeOverLifetime = true;
    ps->blend = ParticleBlend::Additive;
    ps->simulationSpace = SimulationSpace::World;
    host->AddComponent<PlayWhenShown>();
    return ps;
}

// One scenery chunk: 0 the ground, 1 the scenery, 2 and 3 the anchors at its far end (where the
// other chunk goes, and the step it leaps ahead by), SceneSpawn once the children exist.
Template chunkTemplate(const GameMaterials& m, int theme, int variant)
{
    return [m, theme, variant](Transform* parent) {
        GameObject* root =
            GameObject::Create("Scenery " + std::to_string(theme) + "." + std::to_string(variant), parent);
        Transform* r = &root->transform();
        const float groundLength = kChunkLength + kChunkLeadIn;
        shape(PrimitiveType::Cube, "Ground", r,
              Vector3(0, kGroundTop - 0.5f, kChunkLength - groundLength * 0.5f),
              Vector3(kGroundWidth, 1, groundLength), m.ground);

        GameObject* scenery = node("Scenery", r);
        Transform* s = &scenery->transform();
        // Strips of rock colour bordering the course, like the edges of a road.
        for (float x : {-kStripX, kStripX})
            shape(PrimitiveType::Cube, "Strip", s,
                  Vector3(x, kGroundTop + 0.02f, kChunkLength * 0.5f - kChunkLeadIn * 0.5f),
                  Vector3(kStripWidth, 0.06f, groundLength), m.rocks);

        std::mt19937 rng(static_cast<unsigned>(1000 + theme * 10 + variant));
        std::uniform_real_distribution<float> unit(0, 1);
        auto side = [&] { return unit(rng) < 0.5f ? -1.0f : 1.0f; };
        auto across = [&](float bias) {
            return kSceneryNear + (kSceneryFar - kSceneryNear) * std::pow(unit(rng), bias);
        };
        // The night theme trades half its trees for crystals.
        const bool crystals = theme == 4;
        for (int i = 0; i < kRocksPerChunk; ++i) {
            const float size = 0.8f + 2.6f * unit(rng) * unit(rng);
            const float x = side() * across(1.3f);
            const float z = -kChunkLeadIn + groundLength * unit(rng);
            GameObject* rock = meshObject(
                rockMesh(), "Rock", s, Vector3(x, kGroundTop + size * 0.25f, z),
                Vector3(size * (1 + 0.5f * unit(rng)), size * (0.5f + 0.5f * unit(rng)), size), m.rocks);
            rock->transform().SetLocalEulerAngles(Vector3(0, 360 * unit(rng), 8 * unit(rng)));
        }
        for (int i = 0; i < kTreesPerChunk; ++i) {
            const float height = 2.2f + 3.5f * unit(rng);
            const float x = side() * across(0.9f);
            const float z = -kChunkLeadIn + groundLength * unit(rng);
            GameObject* tree = node("Tree", s, Vector3(x, kGroundTop, z));
            Transform* t = &tree->transform();
            if (crystals && i % 2 == 0) {
                GameObject* gem = meshObject(gemMesh(), "Crystal", t, Vector3(0, height * 0.5f, 0),
                                             Vector3(height * 0.35f, height, height * 0.35f), m.trees);
                gem->transform().SetLocalEulerAngles(Vector3(0, 360 * unit(rng), 10 * (unit(rng) - 0.5f)));
                continue;
            }
            shape(PrimitiveType::Cylinder, "Trunk", t, Vector3(0, height * 0.25f, 0),
                  Vector3(0.35f, height * 0.25f, 0.35f), m.rocks);
            const float crown = height * (0.5f + 0.2f * unit(rng));
            GameObject* leaves =
                meshObject(crownMesh(), "Crown", t, Vector3(0, height * 0.55f + crown * 0.4f, 0),
                           Vector3(crown, crown * 1.3f, crown), m.trees);
            leaves->transform().SetLocalEulerAngles(Vector3(0, 360 * unit(rng), 0));
        }

        node("AnchorNext", r, Vector3(0, 0, kChunkLength));
        node("AnchorStep", r, Vector3(0, 0, kChunkLength));
        root->AddComponent<SceneSpawn>();
        return root;
    };
}

Template cubeTemplate(const GameMaterials& m)
{
    return [m](Transform* parent) {
        GameObject* root = GameObject::Create("BackgroundCube", parent);
        root->SetActive(false);
        Transform* r = &root->transform();
        r->localPosition = Vector3(0, kPillarBase, 0);
        // Children 0 and 1 are the pillars' pivots at their foot (CubeMovement scales them), 2 the end.
        for (float x : {-kPillarX, kPillarX}) {
            GameObject* pivot = node(x < 0 ? "Left" : "Right", r, Vector3(x, 0, kCubeSpacing * 0.5f));
            shape(PrimitiveType::Cube, "Pillar", &pivot->transform(), Vector3(0, kPillarSize.y * 0.5f, 0),
                  kPillarSize, m.backdrop);
        }
        node("End", r, Vector3(0, 0, kCubeSpacing));
        root->AddComponent<InterpolatedTransform>();
        auto* move = root->AddComponent<CubeMovement>();
        move->_speed = kCubeSpeed;
        move->_posZ = kCubeEndZ;
        root->SetActive(true);
        return root;
    };
}

} // namespace

GameMaterials CreateGameMaterials()
{
    GameMaterials m;
    const Theme& first = kThemes[0];
    m.player = material("Player", first.player);
    m.player->SetEmission(Color(0.15f, 0.15f, 0.15f, 1));
    m.tiles = material("Tiles", first.tiles);
    m.pentagon = material("Pentagon", first.pentagon, ShaderKind::Unlit);
    m.line = material("Line", first.line, ShaderKind::Unlit);
    m.rocks = material("Rocks", first.rocks);
    m.trees = material("Trees", first.trees);
    m.ground = material("Ground", kLightPalette[0]);
    m.ground->mainColorProperty = "Color_40147E0F";
    m.ground->SetColor("Color_40147E0F", kLightPalette[0]);
    m.sky = material("Sky", first.skyBottom, ShaderKind::Gradient);
    m.backdrop = material("Backdrop", first.skyBottom, ShaderKind::Gradient);
    for (const auto& bg : {m.sky, m.backdrop}) {
        bg->SetColor("Color_Top", first.skyTop);
        bg->SetColor("Color_Bottom", first.skyBottom);
    }
    m.sky->fog = false;
    m.bomb = material("Bomb", hex(0x24232B));
    m.fuse = material("Fuse", hex(0xFF6B3D), ShaderKind::Unlit);
    m.star = material("Star", kStarColor);
    m.star->SetEmission(Color(0.55f, 0.42f, 0.08f, 1));
    m.trail = material("Trail", Color(1, 1, 1, 0.45f), ShaderKind::Unlit);
    m.trail->blendMode = BlendMode::Transparent;
    m.instruction = material("Instruction", Color(1, 1, 1, 0.8f), ShaderKind::Unlit);
    m.instruction->blendMode = BlendMode::Transparent;
    m.instruction->fog = false;
    return m;
}

ColorGame* BuildColorGame(Transform* parent, const GameMaterials& m)
{
    GameObject* host = GameObject::Create("ColorGame", parent);
    host->SetActive(false);

    // Light rays: long, faint streaks rising round the course, coloured like the markers.
    GameObject* raysObject = node("LightRay", &host->transform(), Vector3(0, kGroundTop, 60));
    raysObject->transform().SetLocalEulerAngles(Vector3(-90, 0, 0));
    auto* rays = raysObject->AddComponent<ParticleSystem>();
    rays->rateOverTime = 6;
    rays->shape = ParticleShape::Box;
    rays->shapeBoxSize = Vector3(70, 120, 1);
    rays->startLifetime = MinMax(3, 5);
    rays->startSpeed = MinMax(1.5f, 3);
    rays->startSize = MinMax(0.25f, 0.6f);
    rays->renderMode = ParticleRenderMode::Stretched;
    rays->lengthScale = 10;
    rays->blend = ParticleBlend::Additive;
    rays->colorOverLifetime = true;
    rays->lifetimeColorStart = Color(1, 1, 1, 0.35f);
    rays->lifetimeColorEnd = Color(1, 1, 1, 0);
    rays->simulationSpace = SimulationSpace::World;

    auto* theme = host->AddComponent<ColorGame>();
    theme->PlayerMater = m.player;
    theme->TilesMater = m.tiles;
    theme->PentagonMater = m.pentagon;
    theme->RocksMater = m.rocks;
    theme->TreesMater = m.trees;
    theme->lineMater = m.line;
    theme->BgMater = {m.sky, m.backdrop};
    theme->lightRay = rays;
    for (int k = 0; k < ColorGame::sizeColor; ++k) {
        const Theme& t = kThemes[static_cast<size_t>(k)];
        const size_t i = static_cast<size_t>(k);
        theme->PlayerColor[i] = t.player;
        theme->TilesColor[i] = t.tiles;
        theme->LineColor[i] = t.line;
        theme->PentagonColor[i] = t.pentagon;
        theme->RockColor[i] = t.rocks;
        theme->TreeColor[i] = t.trees;
        theme->bgColors[i].colors = {t.skyTop, t.skyBottom};
        theme->bgColors[i].scenes = {chunkTemplate(m, k, 0), chunkTemplate(m, k, 1)};
    }
    host->SetActive(true);

    const Theme& chosen = kThemes[static_cast<size_t>(theme->colorNum)];
    RenderSettings::fog = true;
    RenderSettings::fogColor = chosen.skyBottom;
    RenderSettings::fogStartDistance = kFogStart;
    RenderSettings::fogEndDistance = kFogEnd;
    RenderSettings::ambientLight = Color::Lerp(chosen.skyTop, Color(0.55f, 0.55f, 0.6f, 1), 0.6f);
    return theme;
}

void DressCamera(GameObject* camera, const GameMaterials& m)
{
    if (!camera)
        return;
    auto* sky = camera->GetComponent<Skybox>();
    if (!sky)
        sky = camera->AddComponent<Skybox>();
    sky->material = m.sky;
    if (auto* cam = camera->GetComponent<Camera>())
        cam->clearFlags = CameraClearFlags::Skybox;
}

GameObject* BuildLight(Transform* parent, const GameMaterials& m)
{
    GameObject* lightObject = GameObject::Create("Directional Light", parent);
    lightObject->SetActive(false);
    lightObject->transform().SetLocalEulerAngles(kLightAngles);
    auto* light = lightObject->AddComponent<Light>();
    light->intensity = kLightIntensity;
    auto* drift = lightObject->AddComponent<ChangeLightColor>();
    drift->listColor = kLightPalette;
    drift->_nextTime = kLightStep;
    drift->_fillTime = kLightBlend;
    drift->_groundMaterial = m.ground;
    drift->isChangeColor = true;
    drift->light = light;
    lightObject->SetActive(true);
    return lightObject;
}

GameObject* BuildBackgroundCubes(Transform* follower, const GameMaterials& m)
{
    GameObject* host = GameObject::Create("BackgroundController", follower);
    auto* controller = host->AddComponent<BackgroundController>();
    controller->CubeTemplate = cubeTemplate(m);
    controller->cubeSize = kCubeCount;
    return host;
}

GameObject* BuildInstruction(Transform* parent, const GameMaterials& m)
{
    GameObject* root = GameObject::Create("Instruction", parent);
    root->tag = "Instruction";
    root->transform().localPosition = Vector3(5.5f, kInstructionY, 0);
    GameObject* hint = node("Hint", &root->transform());
    Transform* h = &hint->transform();
    shape(PrimitiveType::Cylinder, "Ring", h, Vector3(0, 0, 0), Vector3(1.6f, 0.01f, 1.6f), m.instruction);
    shape(PrimitiveType::Cube, "Arrow", h, Vector3(0, 0, 2.4f), Vector3(0.16f, 0.02f, 3.2f), m.instruction);
    GameObject* head = shape(PrimitiveType::Cube, "ArrowHead", h, Vector3(0, 0, 4.1f),
                             Vector3(0.6f, 0.02f, 0.6f), m.instruction);
    head->transform().SetLocalEulerAngles(Vector3(0, 45, 0));
    // A finger pressing down on the ring, over and over: hold the screen here.
    GameObject* finger = node("Finger", h, Vector3(0, 1.1f, 0));
    shape(PrimitiveType::Cylinder, "Tip", &finger->transform(), Vector3(0, 0, 0), Vector3(0.4f, 0.5f, 0.4f),
          m.instruction);
    Tween::MoveLocalY(finger, 0.55f, 0.45f).SetEase(Ease::InOutQuad).SetLoopPingPong();
    hint->SetActive(false);
    root->AddComponent<Instruction>();
    return root;
}

Template StarTemplate(const GameMaterials& m)
{
    return [m](Transform* parent) {
        GameObject* root = GameObject::Create("Star", parent);
        root->SetActive(false);
        root->tag = "Star";
        root->transform().localPosition = Vector3(0, kStarHeight, 0);
        scene::AddBox(root, Vector3(0), Vector3(1.2f, 1.6f, 1.2f), true);
        AudioSource* chime = root->AddComponent<AudioSource>();
        if (auto path = platform::Resources::Find("sounds/star.wav"))
            chime->clip = AudioClip::LoadEffect(*path);
        GameObject* model = meshObject(gemMesh(), "Model", &root->transform(), Vector3(0),
                                       Vector3(0.8f, 1.15f, 0.8f), m.star);
        model->AddComponent<Spin>();
        GameObject* effect = node("Collect", &root->transform());
        effect->SetActive(false);
        sparkle(effect, kStarColor, 36, 5, 0.8f, 0.22f);
        root->AddComponent<StarDiamondActive>();
        root->SetActive(true);
        return root;
    };
}

GameObject* BuildBomb(Transform* tile, const GameMaterials& m, bool shown)
{
    GameObject* root = node("Bomb", tile, kBombPosition);
    root->tag = "Bomb";
    GameObject* model = node("Model", &root->transform());
    shape(PrimitiveType::Sphere, "Body", &model->transform(), Vector3(0), Vector3(kBombRadius * 2), m.bomb);
    shape(PrimitiveType::Cylinder, "Fuse", &model->transform(), Vector3(0, kBombRadius + 0.08f, 0),
          Vector3(0.07f, 0.09f, 0.07f), m.fuse);
    GameObject* explosion = node("Explosion", &root->transform());
    explosion->SetActive(false);
    sparkle(explosion, hex(0xFF7A3D), 60, 7, 0.9f, 0.4f);
    scene::AddBox(root, Vector3(0), Vector3(kBombRadius * 2.2f), true);
    root->AddComponent<Boom>();
    root->SetActive(shown);
    return root;
}

Template TrailTemplate(const GameMaterials& m)
{
    return [m](Transform* parent) {
        GameObject* root = node("LineWithoutHold", parent, Vector3(0, kTrailY, 0));
        // The mesh runs from the root forward, so the root's z scale is the trail's length.
        shape(PrimitiveType::Cube, "Mesh", &root->transform(), Vector3(0, 0, 0.5f),
              Vector3(kTrailWidth, 0.03f, 1), m.trail);
        // Its length follows the piece step by step, so it is drawn between the steps as the piece is.
        root->AddComponent<InterpolatedTransform>();
        root->AddComponent<LineWithoutHold>();
        return root;
    };
}

std::vector<GameObject*> BuildMeteors(Transform* canvas, GameObject* comboText, Camera* mainCam,
                                      GameObject* player, int count)
{
    std::vector<GameObject*> out;
    for (int i = 0; i < count; ++i) {
        GameObject* streak = GameObject::Create("Meteor" + std::to_string(i), canvas);
        streak->SetActive(false);
        RectTransform::Of(*streak)->Place(Vector2(0, 0), Vector2(0.5f, 0.5f), Vector2(0, 0),
                                          Vector2(kMeteorSize, kMeteorSize));
        streak->transform().SetLocalEulerAngles(Vector3(0, 0, 45));
        auto* img = streak->AddComponent<Image>();
        img->color = kMeteorColor;
        img->raycastTarget = false;
        auto* meteor = streak->AddComponent<EffectMeteor>();
        meteor->_speed = kMeteorFlight;
        if (comboText)
            meteor->comboText = RectTransform::Of(*comboText);
        meteor->mainCam = mainCam;
        meteor->player = player;
        out.push_back(streak);
    }
    return out;
}

GameObject* BuildSmoke(Transform* parent, const GameMaterials& m)
{
    GameObject* root = GameObject::Create("Smoke", parent);
    root->transform().localPosition = Vector3(0, kSmokeY, 0);
    GameObject* puff = node("Puff", &root->transform());
    puff->transform().SetLocalEulerAngles(Vector3(-90, 0, 0));
    auto* ps = puff->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->playOnAwake = false;
    ps->duration = 0.6f;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 14}};
    ps->shape = ParticleShape::Cone;
    ps->shapeAngle = 75;
    ps->shapeRadius = 0.35f;
    ps->startLifetime = MinMax(0.45f, 0.8f);
    ps->startSpeed = MinMax(0.8f, 2.2f);
    ps->startSize = MinMax(0.25f, 0.5f);
    ps->startRotation = MinMax(0, 360);
    ps->startColor = Color(1, 1, 1, 0.55f);
    ps->drag = 2.5f;
    ps->colorOverLifetime = true;
    ps->sizeOverLifetime = true;
    ps->lifetimeSizeStart = 0.7f;
    ps->lifetimeSizeEnd = 1.8f;
    ps->simulationSpace = SimulationSpace::World;
    root->AddComponent<SmokeEffect>();
    return root;
}
