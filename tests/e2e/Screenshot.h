// Whole-app screenshots under a virtual display: the game started in a locale with a script, the
// picture taken at a time and kept in the build folder (screenshots/NAME-CODE.png) for a look, and
// pixels read in the canvas units of the 720×1280 reference.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

inline bool HasVirtualDisplay()
{
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Canvas units on the 720×1280 reference, origin bottom left; texture rows run top to bottom.
inline platform::Color Pixel(const platform::Texture2D& t, float canvasX, float canvasY)
{
    const int x = static_cast<int>(canvasX / 720.0f * t.width);
    const int y = t.height - 1 - static_cast<int>(canvasY / 1280.0f * t.height);
    const size_t i = (static_cast<size_t>(y) * t.width + x) * 4;
    return {t.rgba[i] / 255.0f, t.rgba[i + 1] / 255.0f, t.rgba[i + 2] / 255.0f, 1};
}

inline bool Near(const platform::Color& a, const platform::Color& b)
{
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

// Runs the game from an empty data folder in `locale` with `script`, shoots at `at` seconds and
// loads the picture (none when the game could not take it).
inline std::shared_ptr<platform::Texture2D> Shoot(const std::string& name, const std::string& code,
                                                  const std::string& locale, const std::string& script,
                                                  double at)
{
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tambrel-" + name + "-shot-" + std::to_string(getpid()) + code);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.json") << script;
    const fs::path shots = fs::path(TAMBREL_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    const fs::path shot = shots / (name + "-" + code + ".png");
    fs::remove(shot);
    const std::string command = "LANG=" + locale + " LC_ALL=" + locale +
                                " LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 720x1280x24' " +
                                TAMBREL_BINARY_DIR + "/bin/tambrel --data-dir " + (dir / "data").string() +
                                " --script " + (dir / "script.json").string() + " --screenshot " +
                                shot.string() + " --at " + std::to_string(at) + " > " +
                                (dir / "log.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    fs::remove_all(dir);
    return platform::Texture2D::LoadFile(shot.string());
}

} // namespace e2e
