// tambrel-test-charts DIR: writes early-<ms>.mid into DIR for each first landing the early-landing
// tests play (0.3, 0.5, 1, 1.5 and 3 s), as plain MIDI files.
#include "game/ChartBuilder.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tambrel-test-charts DIR\n";
        return 1;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (int first : {300, 500, 1000, 1500, 3000}) {
        const smf::Bytes midi = gametest::chartMidi(gametest::landings(gametest::beatsFrom(first)));
        const std::filesystem::path file = dir / ("early-" + std::to_string(first) + ".mid");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
        if (!out) {
            std::cerr << "tambrel-test-charts: cannot write " << file.string() << "\n";
            return 1;
        }
        std::cout << file.string() << "\n";
    }
    return 0;
}
