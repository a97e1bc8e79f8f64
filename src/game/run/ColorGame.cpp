// ColorGame: picks the run's colour theme (the song's "indexColor", else at random) and paints the
// shared materials, the light rays and the sky with it; hands out the theme's scenery chunks.
#include "game/run/ColorGame.h"

#include "game/rules/RunRandom.h"
#include "game/run/GameManager.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

#include <random>
#include <string>

using namespace platform;

namespace {

int randomTheme()
{
    return std::uniform_int_distribution<int>(0, ColorGame::sizeColor - 1)(RunRandom::Engine());
}

void paint(const std::shared_ptr<Material>& material, const Color& color)
{
    if (material)
        material->SetMainColor(color);
}

} // namespace

void ColorGame::Awake()
{
    Instance = this;
    JSONNode song = GameManager::dataSong;
    if (song.HasKey("indexColor")) {
        colorNum = song["indexColor"].AsInt();
        // A record naming a theme the game does not have gets a random one rather than no colours.
        if (colorNum < 0 || colorNum >= sizeColor) {
            Log::Write("indexColor " + std::to_string(colorNum) + " is no theme; picking one at random");
            colorNum = randomTheme();
        }
    } else {
        colorNum = randomTheme();
    }
    ColorInGame();
}

void ColorGame::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void ColorGame::ColorInGame()
{
    const size_t k = static_cast<size_t>(colorNum);
    paint(PlayerMater, PlayerColor[k]);
    paint(TilesMater, TilesColor[k]);
    paint(lineMater, LineColor[k]);
    paint(PentagonMater, PentagonColor[k]);
    paint(RocksMater, RockColor[k]);
    paint(TreesMater, TreeColor[k]);
    if (lightRay)
        lightRay->startColor = PentagonColor[k];
    for (const auto& bg : BgMater) {
        if (!bg)
            continue;
        bg->SetColor("Color_Top", bgColors[k].colors[0]);
        bg->SetColor("Color_Bottom", bgColors[k].colors[1]);
    }
}

GameObject* ColorGame::CreateScenes(int i)
{
    if (i < 0 || i >= Size)
        return nullptr;
    const Template& chunk = bgColors[static_cast<size_t>(colorNum)].scenes[static_cast<size_t>(i)];
    return chunk ? Instantiate(chunk, nullptr) : nullptr;
}
