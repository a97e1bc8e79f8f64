// The tambrel executable as a user starts it: the version, a headless boot through the loading
// scene, and the showcase's screenshot under a virtual display.
#include "platform/demo/DemoScene.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel";

struct Result {
    int exitCode = -1;
    std::string output;
};

Result run(const std::string& command)
{
    Result r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

fs::path freshFolder(const std::string& name)
{
    fs::path dir = fs::temp_directory_path() / ("tambrel-main-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

platform::Color pixel(const platform::Texture2D& t, float canvasX, float canvasY)
{
    // Canvas units on the 720×1280 reference, origin bottom left; texture rows run top to bottom.
    const int x = static_cast<int>(canvasX / 720.0f * t.width);
    const int y = t.height - 1 - static_cast<int>(canvasY / 1280.0f * t.height);
    const size_t i = (static_cast<size_t>(y) * t.width + x) * 4;
    return {t.rgba[i] / 255.0f, t.rgba[i + 1] / 255.0f, t.rgba[i + 2] / 255.0f, 1};
}

bool near(const platform::Color& a, const platform::Color& b, float tolerance)
{
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

} // namespace

TEST(GameBinary, PrintsItsVersion)
{
    Result r = run(kGame + " --version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("tambrel " TAMBREL_VERSION), std::string::npos) << r.output;
}

TEST(GameBinary, BootsHeadlessThroughTheLoadingSceneAndQuits)
{
    const fs::path data = freshFolder("boot");
    Result r = run(kGame + " --headless --quit-after 3 --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Start-up wrote the enciphered app data and settings.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(data))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_GE(files, 2) << r.output;
    fs::remove_all(data);
}

TEST(GameBinary, RefusesBadFlags)
{
    EXPECT_EQ(run(kGame + " --window banana --headless").exitCode, 2);
    EXPECT_EQ(run(kGame + " --quit-after").exitCode, 2);
    EXPECT_EQ(run(kGame + " --headless --screenshot x.png").exitCode, 2);
}

TEST(GameBinary, MissingDataOrBadSettingsStopWithOneLineNamingThem)
{
    const fs::path dir = freshFolder("settings");
    const std::string broken = (dir / "broken.json").string();
    std::ofstream(broken) << R"({"X_API_KEY": )";
    const std::string missing = (dir / "missing.json").string();
    // A copy of the game outside the build folder has neither the checkout nor an installed tree.
    const fs::path lone = dir / "bin" / "tambrel";
    fs::create_directories(lone.parent_path());
    fs::copy_file(kGame, lone);
    struct Case {
        std::string command;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{
             {kGame + " --headless --config " + missing, "tambrel: " + missing + ": no such file\n"},
             {kGame + " --headless --config " + broken, "tambrel: " + broken + ": not a JSON object\n"},
             {kGame + " --headless --assets " + missing,
              "tambrel: --assets " + missing + ": no such folder\n"},
             {"env -u TAMBREL_DATA_DIR " + lone.string() + " --headless",
              "tambrel: no assets folder in " + (dir / "share" / "tambrel").string() +
                  " (installed beside the program); set TAMBREL_DATA_DIR or pass --assets DIR\n"}}) {
        Result r = run(c.command + " --quit-after 1 --data-dir " + (dir / "data").string());
        EXPECT_EQ(r.exitCode, 2) << c.command;
        EXPECT_EQ(r.output, c.line);
    }
    // Pointed at the checkout's data, the same copy boots.
    Result r = run("TAMBREL_DATA_DIR=" + std::string(TAMBREL_SOURCE_DIR) + " " + lone.string() +
                   " --headless --quit-after 1 --data-dir " + (dir / "data").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    fs::remove_all(dir);
}

TEST(GameBinary, ShowcaseScreenshotUnderAVirtualDisplay)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        FAIL() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    const fs::path dir = freshFolder("shot");
    const fs::path shot = dir / "demo.png";
    Result r = run("LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 720x1280x24' " + kGame +
                   " --demo --data-dir " + dir.string() + " --screenshot " + shot.string() + " --at 1.5");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto texture = platform::Texture2D::LoadFile(shot.string());
    ASSERT_TRUE(texture) << r.output;
    ASSERT_EQ(texture->width, 720);
    ASSERT_EQ(texture->height, 1280);

    using L = platform::DemoLayout;
    // Not blank: the picture holds many colours.
    int distinct = 0;
    platform::Color previous = pixel(*texture, 0, 0);
    for (float y = 5; y < 1280; y += 37) {
        platform::Color c = pixel(*texture, 360, y);
        distinct += near(c, previous, 0.02f) ? 0 : 1;
        previous = c;
    }
    EXPECT_GT(distinct, 5);
    // The sky: its top colour at the top edge, its bottom colour low on the screen, beside the panel.
    EXPECT_TRUE(near(pixel(*texture, 8, 1276), L::skyTop, 0.08f));
    EXPECT_TRUE(near(pixel(*texture, 8, 8), L::skyBottom, 0.12f));
    // The panel's title bar where the layout puts it.
    EXPECT_TRUE(near(pixel(*texture, L::panelX + 12, L::panelY + L::panelHeight - L::titleHeight / 2),
                     L::titleColor, 0.08f));
    fs::remove_all(dir);
}
