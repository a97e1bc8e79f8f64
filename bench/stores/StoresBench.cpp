// Stores: a keyed save of a 500-song catalogue file (read, decipher, parse, set, serialise, encipher,
// write) and a progress lookup in a 2,000-record array.
#include "Library/libFile.h"
#include "app/progress/LevelData.h"
#include "app/store/Stored.h"
#include "platform/device/Device.h"
#include "platform/json/JSONNode.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using platform::JSONNode;

namespace {

// Times two store operations on generated data. The save benchmark points the device's data path
// at a temporary folder, which has to happen before the first save, writes a catalogue there once
// and then saves it again with a new date on each pass. The lookup benchmark needs no file: it
// fills the static LevelData::_data and asks for one id over and over.
std::string benchFolder()
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tambrel-bench-stores";
    std::filesystem::create_directories(folder);
    platform::Device::SetDataPath(folder.string());
    return folder.string();
}

// The fields vary with the song's number, and numbers are stored as text. Song 7, for example,
// gets Level "3" (1 + 7 % 5), StarRequired "7", isReward "1" and indexColor "1".
JSONNode catalogue(int songs)
{
    JSONNode root = JSONNode::NewObject();
    root.Add("isLoad", true);
    // This is the key that the timed save replaces on each pass.
    root.Add("date", "2025-06-01 12:00:00");
    JSONNode data = JSONNode::NewArray();
    for (int i = 1; i <= songs; ++i) {
        JSONNode song = JSONNode::NewObject();
        std::string id = std::to_string(i);
        song.Add("IdMusic", id);
        song.Add("Name", "Song number " + id);
        song.Add("Songer", "Tambrel Studio");
        song.Add("Image", "songs/song-" + id + ".png");
        song.Add("Data", "songs/song-" + id + ".mid");
        song.Add("Background", "songs/song-" + id + ".mp3");
        song.Add("Level", std::to_string(1 + i % 5));
        song.Add("StarRequired", std::to_string(i % 40));
        song.Add("isReward", i % 7 == 0 ? "1" : "0");
        song.Add("indexColor", std::to_string(i % 6));
        data.Add(song);
    }
    root.Add("data", data);
    return root;
}

void BM_KeyedSaveOfA500SongCatalogue(benchmark::State& state)
{
    std::string folder = benchFolder();
    JSONNode songs = catalogue(500);
    // An untimed first save puts the file in place, so that its size can be taken and the first
    // timed pass finds it there.
    Library::libFile::SaveFileJson(Stored::filenameDataSongs, songs);
    long long bytes =
        static_cast<long long>(std::filesystem::file_size(folder + "/" + Stored::filenameDataSongs));
    int n = 0;
    // The counter makes the date differ on each pass ("stamp 1", "stamp 2"), so no save repeats
    // the value before it.
    for (auto _ : state)
        Stored::SaveFile(songs, Stored::filenameDataSongs, "date", JSONNode("stamp " + std::to_string(++n)));
    state.counters["fileBytes"] = static_cast<double>(bytes);
    // Counts the file's size once a pass, as measured before the loop, although a pass both reads
    // and writes it.
    state.SetBytesProcessed(state.iterations() * bytes);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_KeyedSaveOfA500SongCatalogue)->Unit(benchmark::kMillisecond);

void BM_GetDataLevelIn2000Records(benchmark::State& state)
{
    // The array is static and the library may call this function several times for one argument,
    // so it starts empty each time; otherwise the records would pile up.
    LevelData::_data = JSONNode::NewArray();
    for (int i = 1; i <= 2000; ++i) {
        JSONNode record = JSONNode::NewObject();
        record.Add("IdMusic", std::to_string(i));
        record.Add("IsUnlock", 1);
        record.Add("IsPlay", i % 4);
        record.Add("IsUpdate", 1);
        record.Add("IsViewVideo", 0);
        record.Add("star", i % 4);
        record.Add("score", i * 10);
        record.Add("scorecomplete", 0);
        record.Add("level", 1);
        LevelData::_data.Add(record);
    }
    // The position looked up: the first, the middle, the last record or an id with no record.
    const std::string id = state.range(0) == 0 ? "nope" : std::to_string(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(LevelData::getDataLevel(id));
}
// Argument 0 becomes "nope", which matches none of the ids "1" to "2000" and so times a failed
// lookup.
BENCHMARK(BM_GetDataLevelIn2000Records)->Arg(1)->Arg(1000)->Arg(2000)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
