// tambrel: the game. Parses the command line, loads the settings, registers the scenes and runs
// the main loop, windowed or headless.
#include "Library/WebService.h"
#include "app/audio/AudioOffset.h"
#include "app/dialogs/UIBoxLoading.h"
#include "app/scene/SceneController.h"
#include "app/scene/TopScreen.h"
#include "app/services/AdsController.h"
#include "app/services/NetworkController.h"
#include "app/startup/Init.h"
#include "app/startup/LoadingScene.h"
#include "app/startup/UIGlobal.h"
#include "app/store/ConfigApp.h"
#include "game/automation/RunAutomation.h"
#include "game/scene/GamePlayScene.h"
#include "game/screens/GamePlayTopScreen.h"
#include "menu/MenuScene.h"
#include "menu/MenuTopScreen.h"
#include "menu/UILogin.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/demo/DemoScene.h"
#include "platform/device/Device.h"
#include "platform/device/ShippedFiles.h"
#include "platform/render/Renderer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Goes to standard output, while main's complaints go to standard error. It is printed only when
// the parser reaches --help or -h, so a bad option earlier on the line ends the program with 2
// first.
void printUsage()
{
    std::cout
        << "usage: tambrel [options]\n"
           "  --headless              no window, no audio device, frames as fast as the CPU allows\n"
           "  --quit-after SECONDS    exit after that much game time\n"
           "  --screenshot FILE.png   save the window at --at SECONDS (default 1) and exit\n"
           "  --at SECONDS\n"
           "  --window WxH            window size (default 720x1280)\n"
           "  --frame-rate N          frames a second (headless: each frame is 1/N s of game time; default "
           "60)\n"
           "  --frame-jitter F        headless: each frame varies by up to F of its length (0 to 0.9)\n"
           "  --simulated-device SEED headless: the song plays on a silent device that moves in 46 ms\n"
           "                          fills, their times drawn from SEED (tests of the device clock)\n"
           "  --msaa N|auto           anti-aliasing samples of the 3D scene: 0, 2, 4 or 8 (default auto:\n"
           "                          4, fewer when the first frames take over half their time to draw)\n"
           "  --hidden                open the window hidden (tests)\n"
           "  --demo                  the engine showcase scene\n"
           "  --assets DIR            the game's assets folder (default: found, see the manual)\n"
           "  --config FILE           overrides the shipped and ~/.config/tambrel/tambrel.json\n"
           "  --data-dir DIR          the persistent data folder\n"
           "  --log FILE              also write the log to FILE\n"
           "  --song ID               play a catalogue song at once\n"
           "  --song-record FILE      play the song record in FILE\n"
           "  --autoplay              the built-in player taps and holds\n"
           "  --withhold-input        start the run, then touch only a continue offer's diamond button\n"
           "  --seed N                the random seed of every run (default: a new one each run)\n"
           "  --replay FILE           play a recorded run again (replays/ in the data folder)\n"
           "  --script FILE           replay timed touches, keys and taps on UI paths from FILE\n"
           "  --report FILE           write the run's result, scene and screen as JSON when it ends\n"
           "  --audio-offset MS       how late the sound is heard, -300 to 300 ms (this run only;\n"
           "                          default: the setting audioOffsetMs)\n"
           "  --version\n";
}

// Tells whether a flag takes the next argument as its value. main asks twice: before its branches,
// to refuse a flag with nothing after it, and at the end of the chain, to step over values it does
// not read itself. A flag whose branch reads args[++i] has to be listed here, or that read could
// run past the end of args.
bool needsValue(const std::string& flag)
{
    static const std::vector<std::string> withValue{
        "--quit-after",   "--screenshot",       "--at",     "--window",   "--frame-rate",
        "--frame-jitter", "--assets",           "--config", "--data-dir", "--log",
        "--song",         "--song-record",      "--script", "--report",   "--seed",
        "--audio-offset", "--simulated-device", "--msaa"};
    // Only an exact match counts, so a value is written as a separate argument: "--at 3" is
    // understood, "--at=3" is not.
    for (const auto& f : withValue)
        if (f == flag)
            return true;
    return false;
}

} // namespace

// Works in a fixed order: parse the options, set up the files, load the settings, register the
// scenes, pick the first scene, run. It returns 0 after --version or --help, 2 when the start is
// refused, and otherwise whatever App::Run returns.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::AppOptions options;
    std::string assetsPath;
    std::string configPath;
    bool demo = false;
    // A branch that takes a value moves i onto it with ++i, and the loop's own ++i then goes past
    // it. With "--at 2 --hidden", i is 0 at the flag, 1 at the value and 2 at the next flag.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Must stay ahead of the branches, which read args[++i] without a check of their own. It
        // only proves that another argument exists: "--log --hidden" takes "--hidden" as the file
        // name.
        if (needsValue(a) && i + 1 >= args.size()) {
            std::cerr << "tambrel: " << a << " needs a value\n";
            return 2;
        }
        // Leaves before ShippedFiles::Setup, so the version can be printed even where the assets
        // folder cannot be found.
        if (a == "--version") {
            std::cout << "tambrel " << ConfigApp::VersionName << "\n";
            return 0;
        } else if (a == "--help" || a == "-h") {
            printUsage();
            return 0;
        } else if (a == "--headless") {
            options.headless = true;
        } else if (a == "--hidden") {
            options.hiddenWindow = true;
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--quit-after") {
            options.quitAfter = std::atof(args[++i].c_str());
        } else if (a == "--screenshot") {
            options.screenshotPath = args[++i];
        } else if (a == "--at") {
            options.screenshotAt = std::atof(args[++i].c_str());
        } else if (a == "--window") {
            if (!platform::Renderer::ParseSize(args[++i], options.windowWidth, options.windowHeight)) {
                std::cerr << "tambrel: --window takes WIDTHxHEIGHT, e.g. 720x1280\n";
                return 2;
            }
        } else if (a == "--frame-rate") {
            options.targetFrameRate = std::atoi(args[++i].c_str());
            // atoi gives 0 for text without a leading number, so the lower bound also turns "abc"
            // into this error.
            if (options.targetFrameRate < 1 || options.targetFrameRate > 1000) {
                std::cerr << "tambrel: --frame-rate takes a whole number from 1 to 1000\n";
                return 2;
            }
        } else if (a == "--msaa") {
            const std::string& v = args[++i];
            if (v == "auto") {
                // No sample count is negative, so -1 can stand for auto beside the real counts.
                options.msaaSamples = -1;
            } else if (v == "0" || v == "2" || v == "4" || v == "8") {
                // The text was compared with the four accepted counts first, so atoi never sees
                // anything else.
                options.msaaSamples = std::atoi(v.c_str());
            } else {
                std::cerr << "tambrel: --msaa takes 0, 2, 4, 8 or auto\n";
                return 2;
            }
        } else if (a == "--frame-jitter") {
            char* end = nullptr;
            options.frameJitter = std::strtod(args[++i].c_str(), &end);
            // end == start means that no number was read, and a character left at end means
            // trailing text, as in "0.5x". The range is written as a negated "inside" test on
            // purpose: strtod accepts "nan", whose comparisons are all false, and this form
            // refuses it where "< 0 || > 0.9" would let it through.
            if (end == args[i].c_str() || *end != '\0' ||
                !(options.frameJitter >= 0 && options.frameJitter <= 0.9)) {
                std::cerr << "tambrel: --frame-jitter takes a fraction from 0 to 0.9, e.g. 0.5\n";
                return 2;
            }
        } else if (a == "--simulated-device") {
            char* end = nullptr;
            options.simulatedDeviceSeed = std::strtoll(args[++i].c_str(), &end, 10);
            // The same two end tests as for --frame-jitter. The base is fixed at 10, so "0x10"
            // stops at the x and is refused. The upper bound is 2^32 - 1, the largest unsigned
            // 32-bit number.
            if (end == args[i].c_str() || *end != '\0' || options.simulatedDeviceSeed < 0 ||
                options.simulatedDeviceSeed > 4294967295LL) {
                std::cerr << "tambrel: --simulated-device takes a whole number from 0 to 4294967295\n";
                return 2;
            }
        } else if (a == "--audio-offset") {
            int ms = 0;
            if (!AudioOffset::Parse(args[++i], ms)) {
                std::cerr << "tambrel: --audio-offset takes whole milliseconds from -300 to 300, e.g. 40\n";
                return 2;
            }
            AudioOffset::SetOverride(ms);
        } else if (a == "--assets") {
            assetsPath = args[++i];
        } else if (a == "--config") {
            configPath = args[++i];
        } else if (a == "--data-dir") {
            // Applied while parsing, so the folder is already set when Setup, ConfigApp::Load and
            // Init::LoadStores run below.
            platform::Device::SetDataPath(args[++i]);
        } else if (a == "--log") {
            // Also applied at once, ahead of the steps below that report their failures in the
            // log.
            platform::Log::SetFile(args[++i]);
        } else if (needsValue(a)) {
            ++i; // a run-automation flag, read below
        }
    }
    // Checked after the loop because the two flags may come in either order.
    if (options.headless && !options.screenshotPath.empty()) {
        std::cerr << "tambrel: --screenshot needs a window; run it under xvfb-run instead of --headless\n";
        return 2;
    }

    // A path that was not given is passed as an empty string. This runs ahead of ConfigApp::Load,
    // which gets no path of its own: the --config file is handed over only here.
    if (std::string error; !platform::ShippedFiles::Setup(assetsPath, configPath, error)) {
        std::cerr << "tambrel: " << error << "\n";
        return 2;
    }
    ConfigApp::Load();

    // The names are the keys by which scenes are opened, so they must match the firstScene values
    // below and the names given to SceneController::GotoScene, such as "GamePlay" in the adventure
    // map.
    SceneController::RegisterScene("Loading", BuildLoadingScene);
    SceneController::RegisterScene("Menu", BuildMenuScene);
    // The result screen's ranking asks a guest to sign in; the sign-in box belongs to the menu's
    // layer, out of the game's reach, so it joins the game scene's canvas here.
    SceneController::RegisterScene("GamePlay", [] {
        // The scene is built first so that the search for its canvas can succeed. Without an
        // object called "Canvas" the two boxes are left out and the scene still opens.
        BuildGamePlayScene();
        if (platform::GameObject* canvas = platform::GameObject::Find("Canvas")) {
            UILogin::Create(&canvas->transform());
            UIBoxLoading::Create(&canvas->transform());
        }
    });
    // These names repeat the three scene names above; a renamed scene has to be changed in both
    // lists.
    TopScreen::Register("Loading", LoadingTopScreen);
    TopScreen::Register("Menu", MenuTopScreen);
    TopScreen::Register("GamePlay", GamePlayTopScreen);
    platform::RegisterDemoScene();

    // Set when a flag that names a run is present, which decides below whether the loading scene
    // is skipped. It takes a scan of its own because the parsing loop has no branch for these
    // flags.
    bool songChosen = false;
    for (const auto& a : args)
        songChosen = songChosen || a == "--song" || a == "--song-record" || a == "--replay";
    // --demo wins over the song flags: "--demo --song 5" opens the demo, and the automation flags
    // are not handed over at all.
    if (demo) {
        options.firstScene = "Demo";
    } else if (songChosen) {
        AdsController::Init(); // the continue offer's rewarded video
        Init::LoadStores();
        // A run that skips the loading scene still follows the server's switches (the continue
        // offer's rules, the rate prompt).
        Library::WebService::Init();
        NetworkController::requestDataStateFromServer();
        // Gets the whole argument list and picks out its own flags. A refusal ends the program
        // here, before App::Run has opened any scene.
        if (!ConfigureRunAutomation(args))
            return 2; // the reason is in the log
        options.firstScene = "GamePlay";
        // The loading scene is skipped, and with it the object that turns the back key into its
        // event; the run still needs one.
        platform::GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    } else {
        // The ordinary start. The automation flags are handed over here too, so they do not depend
        // on a song flag.
        options.firstScene = "Loading";
        if (!ConfigureRunAutomation(args))
            return 2; // the reason is in the log
    }
    // Each of the three branches above has set firstScene by now, and Run's result becomes the
    // exit status.
    return platform::App::Run(options);
}
