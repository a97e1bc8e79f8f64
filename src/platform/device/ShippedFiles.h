// ShippedFiles: where a program finds what the game ships (the assets/ folder and the default
// settings config/tambrel.json) and the operator's own settings file, for a build folder anywhere
// and for an installed copy alike.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ShippedFiles {
public:
    // A folder that may hold assets/ and config/tambrel.json, and what it is to the operator.
    struct Place {
        std::string folder;
        std::string why;
    };

    // The folders to look in, in order: $TAMBREL_DATA_DIR; the source folder the build recorded, for
    // a program that lies in that build's folder (an installed copy never reaches back into the
    // checkout it was built from); <exeDir>/../share/tambrel. Empty executable: this program.
    static std::vector<Place> Places(const std::string& executable = "");

    // The first place's assets/ folder, or empty.
    static std::string FindAssets();
    // $XDG_CONFIG_HOME/tambrel/tambrel.json (~/.config/tambrel/tambrel.json): read after the shipped
    // defaults when it exists, so its keys override theirs.
    static std::string OperatorSettingsPath();

    // Points Resources at the assets folder (assetsFlag, else the first place's) and loads the
    // settings: the first place's config/tambrel.json, the operator's file, then configFlag. False,
    // with a one-line reason that names the files or the places tried and with no settings loaded,
    // when any of it is missing or a settings file is not JSON.
    static bool Setup(const std::string& assetsFlag, const std::string& configFlag, std::string& error);
};

} // namespace platform
