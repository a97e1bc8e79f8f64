// A real window (hidden) drawing a known scene: sky gradient, an unlit and a lit cube, a particle
// and a UI rectangle, checked pixel by pixel, then saved as a PNG; and the frame's draw and state
// counts. Without a display the window opens on SDL's offscreen driver; skipped when neither opens.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDrawList.h"
#include "platform/render/UIDrawList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;

namespace {

// One pixel as read back from the window. The channels are widened from bytes to int, so sums such
// as 51 + 150 and differences in either direction need no care about wrapping.
struct Pixel {
    int r, g, b;
};

// Where there is no display, SDL's offscreen driver still gives a GL context (EGL).
void useOffscreenWithoutDisplay()
{
    // The last argument of setenv is 0, so a driver already chosen in the environment wins. This
    // has to run before Renderer::Open, as SDL reads the variable when its video side starts.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// Opens a fresh window for each test and closes it afterwards. A test builds a scene and fills ui,
// calls render(), then checks the copy left in pixels, w and h. That copy is a snapshot: at()
// keeps returning the old frame until render() is called again.
class WindowedRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        useOffscreenWithoutDisplay();
        RendererOptions options;
        options.width = 360;
        options.height = 640;
        options.hidden = true;
        options.vsync = false;
        options.targetFrameRate = 0;
        // A skip in SetUp keeps the test body from running, but googletest still calls TearDown,
        // so World::Clear and Close also run when no window was opened.
        if (!Renderer::Open(options))
            GTEST_SKIP() << "no display to open a window on";
        // The renderer gets the address of the fixture's own list, so a test changes the UI just
        // by editing ui between frames. The list must outlive its use, which holds because
        // TearDown closes the renderer before the fixture is destroyed.
        Renderer::SetUISource([this](int, int) { return &ui; });
        // Settings such as ambientLight are static and one test below changes them, so each test
        // starts from a reset.
        RenderSettings::Reset();
    }
    void TearDown() override
    {
        World::Clear();
        Renderer::Close();
    }
    // Rows are stored top first with four bytes a pixel, and alpha is dropped. In a 360-wide
    // frame, at(5, 320) starts at byte (320 * 360 + 5) * 4 = 460820. Call render() first and stay
    // inside w and h, as nothing here checks the range.
    Pixel at(int x, int yFromTop)
    {
        const size_t i =
            (static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Returns void because the ASSERT macros need it. The size check matters to every test, since
    // they work out their sample points from w and h.
    void render()
    {
        Renderer::RenderFrame();
        ASSERT_TRUE(Renderer::ReadPixels(pixels, w, h));
        ASSERT_EQ(w, Renderer::width());
        ASSERT_EQ(h, Renderer::height());
    }
    // Scales the 0..1 colour to 0..255 and leaves alpha out. The tolerance absorbs rounding in the
    // shader and the frame buffer: 0.2 becomes 51 and passes from 48 to 54.
    static void expectColor(Pixel p, Color c, int tolerance = 3)
    {
        EXPECT_NEAR(p.r, c.r * 255, tolerance);
        EXPECT_NEAR(p.g, c.g * 255, tolerance);
        EXPECT_NEAR(p.b, c.b * 255, tolerance);
    }
    // Passing the same colour twice gives a flat background, which the cube, particle and UI tests
    // use so that any other colour must come from what they draw.
    Camera* camera(Color top, Color bottom)
    {
        GameObject* g = GameObject::Create("Main Camera");
        auto* cam = g->AddComponent<Camera>();
        auto sky = std::make_shared<Material>("Sky", Color(), ShaderKind::Gradient);
        sky->SetColor("Color_Top", top);
        sky->SetColor("Color_Bottom", bottom);
        g->AddComponent<Skybox>()->material = sky;
        return cam;
    }
    UIDrawList ui;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
};

} // namespace

// Not a fixture test, because each round opens its own window with another sample count.
TEST(WindowedSamples, AFixedCountIsKeptAndAPickSettlesOnAValidOne)
{
    useOffscreenWithoutDisplay();
    // The first two are fixed counts. The branch below tells the pick apart by its sign, so
    // kPickSamples has to stay negative.
    for (int asked : {0, 2, RendererOptions::kPickSamples}) {
        SCOPED_TRACE(asked);
        RendererOptions options;
        options.width = 360;
        options.height = 640;
        options.hidden = true;
        options.vsync = false;
        options.msaaSamples = asked;
        if (!Renderer::Open(options))
            GTEST_SKIP() << "no display to open a window on";
        // Gives the pick a run of frames to settle in before the count is checked.
        for (int i = 0; i < 40; ++i)
            Renderer::RenderFrame();
        if (asked >= 0)
            EXPECT_EQ(Renderer::samples(), asked);
        else
            EXPECT_TRUE(Renderer::samples() == 0 || Renderer::samples() == 2 || Renderer::samples() == 4);
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(Renderer::ReadPixels(pixels, w, h));
        // Closed in every round, so the next Open starts with its own sample count.
        Renderer::Close();
    }
}

TEST_F(WindowedRender, SkyGradientTopAndBottom)
{
    const Color top(0.1f, 0.2f, 0.8f), bottom(0.9f, 0.5f, 0.1f);
    camera(top, bottom);
    render();
    expectColor(at(w / 2, 0), top);
    expectColor(at(w / 2, h - 1), bottom);
    // Halfway down, the mix is (0.5, 0.35, 0.45), about 128, 89, 115. Sampling near the left edge
    // also shows that the gradient does not depend on x.
    expectColor(at(5, h / 2), Color::Lerp(bottom, top, 0.5f));
}

TEST_F(WindowedRender, UnlitAndLitCubes)
{
    camera(Color(0, 0, 0), Color(0, 0, 0));
    auto flat = std::make_shared<Material>("Flat", Color(0, 1, 0), ShaderKind::Unlit);
    GameObject* a = CreatePrimitive(PrimitiveType::Cube, "Unlit", nullptr, flat);
    a->transform().localPosition = Vector3(-1, 0, 6);
    auto grey = std::make_shared<Material>("Grey", Color(0.5f, 0.5f, 0.5f));
    GameObject* b = CreatePrimitive(PrimitiveType::Cube, "Lit", nullptr, grey);
    b->transform().localPosition = Vector3(1, 0, 6);
    RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f);
    GameObject* sun = GameObject::Create("Sun");
    Light* light = sun->AddComponent<Light>(); // shining along +z, straight onto the cubes' near faces
    light->color = Color(1, 1, 1);
    light->intensity = 1;

    render();
    const Vector3 pa = Camera::main()->WorldToScreenPoint(a->transform().position(), w, h);
    const Vector3 pb = Camera::main()->WorldToScreenPoint(b->transform().position(), w, h);
    // WorldToScreenPoint counts y from the bottom and at() from the top, hence h - 1 - y.
    expectColor(at(static_cast<int>(pa.x), h - 1 - static_cast<int>(pa.y)), Color(0, 1, 0));
    // Grey 0.5 times the sum of ambient 0.2 and full light 1 gives 0.6, or 153.
    expectColor(at(static_cast<int>(pb.x), h - 1 - static_cast<int>(pb.y)), Color(0.6f, 0.6f, 0.6f));
    // The light dims to ambient only when it turns away.
    sun->transform().SetLocalEulerAngles({0, 180, 0});
    render();
    // Only ambient is left: 0.5 * 0.2 = 0.1. The point pb still fits, as neither the cube nor the
    // camera has moved.
    expectColor(at(static_cast<int>(pb.x), h - 1 - static_cast<int>(pb.y)), Color(0.1f, 0.1f, 0.1f));
    // And takes on a new colour when it changes.
    sun->transform().SetLocalEulerAngles({0, 0, 0});
    light->color = Color(1, 0, 0);
    render();
    // Red gets ambient and light, 0.5 * 1.2 = 0.6, while green and blue keep the ambient 0.1.
    expectColor(at(static_cast<int>(pb.x), h - 1 - static_cast<int>(pb.y)), Color(0.6f, 0.1f, 0.1f));
    expectColor(at(w / 2, 2), Color(0, 0, 0));
}

TEST_F(WindowedRender, AdditiveParticleBrightensTheSky)
{
    camera(Color(0.2f, 0.2f, 0.2f), Color(0.2f, 0.2f, 0.2f));
    GameObject* fx = GameObject::Create("Spark");
    fx->transform().localPosition = Vector3(0, 0, 5);
    auto* ps = fx->AddComponent<ParticleSystem>();
    // Stopped first, so that the single Emit below is the only source of particles. With no speed
    // and no radius, that particle stays at the object's position, in the middle of the view.
    ps->Stop(true);
    ps->startSpeed = 0.0f;
    ps->startSize = 3.0f;
    ps->shapeRadius = 0;
    ps->blend = ParticleBlend::Additive;
    ps->startColor = Color(0, 0, 1, 1);
    ps->Emit(1);
    render();
    const Pixel centre = at(w / 2, h / 2);
    // The sky's 0.2 is 51, and a blue particle adds no red. Ordinary alpha blending would have
    // pulled red below 51, so this check is what tells the two modes apart.
    EXPECT_NEAR(centre.r, 51, 3);
    EXPECT_GT(centre.b, 51 + 150); // the dot's full-strength middle adds blue
    const Pixel corner = at(4, 4);
    EXPECT_NEAR(corner.b, 51, 3);
}

TEST_F(WindowedRender, UIIsDrawnOnTopWithItsClip)
{
    camera(Color(0, 0, 0), Color(0, 0, 0));
    // Adds four corners, two triangles and one command. Indices count from the start of the shared
    // vertex list, so they are shifted by base: the second quad uses 4, 5, 6, 4, 6, 7 and its
    // command starts at index 6.
    auto quad = [&](float x, float y, float qw, float qh, Color c, bool clip) {
        const auto base = static_cast<uint32_t>(ui.vertices.size());
        for (auto [vx, vy] : {std::pair{x, y}, {x + qw, y}, {x + qw, y + qh}, {x, y + qh}})
            ui.vertices.push_back({vx, vy, 0, 0, c.r, c.g, c.b, c.a});
        UIDrawCommand cmd;
        cmd.indexOffset = static_cast<uint32_t>(ui.indices.size());
        cmd.indexCount = 6;
        cmd.clip = clip;
        cmd.clipX = 0;
        cmd.clipY = 0;
        cmd.clipW = 50;
        cmd.clipH = 1000;
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            ui.indices.push_back(base + k);
        ui.commands.push_back(cmd);
    };
    quad(10, 10, 100, 50, Color(1, 0, 0, 1), false);    // bottom left, opaque red
    quad(10, 10, 100, 50, Color(0, 0, 1, 0.5f), false); // half-transparent blue over it
    quad(0, 300, 200, 40, Color(1, 1, 1, 1), true);     // clipped to the left 50 pixels
    render();
    // Inside both of the first two quads, which span x 10 to 110 and y 10 to 60 from the bottom.
    // Half blue over red gives (0.5, 0, 0.5) only if commands are drawn in list order.
    expectColor(at(60, h - 1 - 35), Color(0.5f, 0, 0.5f));
    expectColor(at(60, h - 1 - 100), Color(0, 0, 0));
    expectColor(at(25, h - 1 - 320), Color(1, 1, 1));
    // Within the white quad, which reaches x = 200, but beyond the clip's 50 pixels.
    expectColor(at(100, h - 1 - 320), Color(0, 0, 0));
}

// A screen where nothing moves is drawn once and then kept on the window; the next change, and
// the window system asking for its pixels again, each draw one new frame.
TEST_F(WindowedRender, AStillFrameIsDrawnOnceUntilSomethingChanges)
{
    // A fixed sample count: while the count is being picked by frame time, every frame is drawn.
    Renderer::Close();
    RendererOptions options;
    options.width = 360;
    options.height = 640;
    options.hidden = true;
    options.vsync = false;
    options.targetFrameRate = 0;
    options.msaaSamples = 4;
    // The UI source from SetUp is not set again; the red pixel checked below shows that it carries
    // over to the reopened window.
    ASSERT_TRUE(Renderer::Open(options));
    camera(Color(0, 0, 0), Color(0, 0, 0));
    for (auto [x, y] : {std::pair{10.0f, 10.0f}, {110.0f, 10.0f}, {110.0f, 60.0f}, {10.0f, 60.0f}})
        ui.vertices.push_back({x, y, 0, 0, 1, 0, 0, 1});
    ui.indices = {0, 1, 2, 0, 2, 3};
    UIDrawCommand command;
    command.indexCount = 6;
    ui.commands.push_back(command);
    render();
    // The baseline is taken after the first frame, which has to be drawn. The ten calls that
    // follow must not raise it.
    const int64_t drawn = Renderer::FramesDrawn();
    for (int i = 0; i < 10; ++i)
        render();
    EXPECT_EQ(Renderer::FramesDrawn(), drawn);
    expectColor(at(60, h - 1 - 35), Color(1, 0, 0)); // the kept frame is what a screenshot reads

    // Edits the vertices in place and tells the renderer nothing: the list keeps its size and
    // address, so the change has to be noticed from the contents. Red plus green shows as yellow.
    for (UIVertex& v : ui.vertices)
        v.g = 1;
    render();
    render();
    EXPECT_EQ(Renderer::FramesDrawn(), drawn + 1);
    expectColor(at(60, h - 1 - 35), Color(1, 1, 0));

    // Nothing in the scene changes here, so the one extra frame comes from the request alone, and
    // the second render() shows that the request is used up.
    Renderer::RequestRedraw();
    render();
    render();
    EXPECT_EQ(Renderer::FramesDrawn(), drawn + 2);
}

TEST_F(WindowedRender, ScreenshotIsAPngOfTheWindow)
{
    camera(Color(0.3f, 0.6f, 0.9f), Color(0.9f, 0.9f, 0.9f));
    render();
    // The process id keeps test runs going on side by side from writing the same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tambrel-render-test-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    // A file left from an earlier run must not be able to pass for this screenshot.
    std::remove(path.c_str());
    ASSERT_TRUE(Renderer::SaveScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 for length, 4 for type, 13 of
    // data and 4 of checksum. Asserted, as the reads below index into them.
    ASSERT_GT(png.size(), 33u);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    // PNG stores numbers high byte first: 0, 0, 1, 0x68 is 360. The width sits at 16, after
    // signature, chunk length and chunk type, and the height follows at 20.
    auto be32 = [&](size_t o) {
        return (png[o] << 24) | (png[o + 1] << 16) | (png[o + 2] << 8) | png[o + 3];
    };
    EXPECT_EQ(be32(16), w);
    EXPECT_EQ(be32(20), h);
    std::remove(path.c_str());
    EXPECT_FALSE(Renderer::SaveScreenshot("/nonexistent-folder/shot.png"));
}

TEST_F(WindowedRender, CopiesOfAMeshCostOneDrawHoweverManyAndKeepTheirColours)
{
    camera(Color(0, 0, 0), Color(0, 0, 0));
    auto flat = std::make_shared<Material>("Flat", Color(1, 1, 1), ShaderKind::Unlit);
    // All cubes start from the one flat material, and the colour is then set through the cube's
    // own renderer. The red and blue checks at the end show that it stays with that cube.
    auto place = [&](float x, float y, Color c) {
        GameObject* g = CreatePrimitive(PrimitiveType::Cube, "Cube", nullptr, flat);
        g->transform().localPosition = Vector3(x, y, 12);
        g->transform().localScale = Vector3(0.2f);
        g->GetComponent<MeshRenderer>()->material().SetMainColor(c);
        return g;
    };
    GameObject* red = place(-1, 0, Color(1, 0, 0));
    render();
    render(); // the first frame also uploads the cube itself
    // Kept as a copy, so the frames drawn later do not change the baseline.
    const RenderStats one = Renderer::lastFrameStats();
    EXPECT_EQ(one.drawCalls, 2); // the sky and the cube
    EXPECT_EQ(one.sceneItems, 1);

    GameObject* blue = place(1, 0, Color(0, 0, 1));
    // Fills 18 columns by 11 rows, x from -2.6 to 2.5 and y from -4.5 to -1.5, clear of the red
    // and blue cubes at y = 0. With those two that makes 200.
    for (int i = 0; i < 198; ++i)
        place(static_cast<float>(i % 18) * 0.3f - 2.6f, static_cast<float>(i / 18) * 0.3f - 4.5f,
              Color(0, 1, 0));
    render();
    const RenderStats many = Renderer::lastFrameStats();
    EXPECT_EQ(many.sceneItems, 200);
    EXPECT_EQ(many.drawCalls, one.drawCalls);
    EXPECT_EQ(many.stateChanges(), one.stateChanges());
    // A lower bound, as the frame may upload other data besides one MeshInstance for each cube.
    EXPECT_GE(many.uploadedBytes, static_cast<long long>(200 * sizeof(MeshInstance)));
    for (auto [object, colour] : {std::pair{red, Color(1, 0, 0)}, {blue, Color(0, 0, 1)}}) {
        const Vector3 p = Camera::main()->WorldToScreenPoint(object->transform().position(), w, h);
        expectColor(at(static_cast<int>(p.x), h - 1 - static_cast<int>(p.y)), colour);
    }
}
