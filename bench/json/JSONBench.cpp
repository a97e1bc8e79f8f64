// JSON throughput on a catalogue-sized file: 500 song records of a dozen text fields, parsed into
// JSONNode, walked the way the song list reads it, and written back. nlohmann-json's own ordered
// document is parsed beside it as the yardstick.
#include "platform/json/JSONNode.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

using platform::JSONNode;

namespace {

// Builds the text on the first call and returns the same string afterwards. The benchmarks fetch
// it before their timed loops, so building it isn't counted, and both parsers get identical bytes.
const std::string& catalogueText() {
    static const std::string text = [] {
        JSONNode list = JSONNode::NewArray();
        for (int i = 0; i < 500; ++i) {
            const std::string n = std::to_string(i);
            JSONNode song = JSONNode::NewObject();
            song["IdMusic"] = n;
            // The quotes need escaping and the dash takes several bytes in UTF-8, so writer and
            // parser meet more than plain ASCII.
            song["Name"] = "Song number " + n + " — \"live\"";
            song["Songer"] = "Band " + std::to_string(i % 37);
            song["Image"] = "images/cover_" + n + ".jpg";
            song["Data"] = "midi/" + n + "/chart.mid";
            song["Background"] = "mp3/" + n + "/song.mp3";
            song["Level"] = std::to_string(i % 10);
            // The multiplication comes first: i = 40 gives 120 % 90 = 30. Numbers are stored as
            // text, so AsInt in the row benchmark has to convert them.
            song["StarRequired"] = std::to_string(i * 3 % 90);
            song["isReward"] = i % 4 == 0 ? "1" : "0";
            song["indexColor"] = std::to_string(i % 6);
            song["Pack"] = "pack" + std::to_string(i / 50);
            song["Genre"] = i % 2 ? "pop" : "classic";
            list.Add(song);
        }
        return list.ToString();
    }();
    return text;
}

void BM_ParseCatalogue(benchmark::State& state) {
    const std::string& text = catalogueText();
    for (auto _ : state) {
        // The tree dies at the end of each pass, so freeing it is part of the measured time.
        JSONNode parsed = JSONNode::Parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseCatalogue);

void BM_SerialiseCatalogue(benchmark::State& state) {
    JSONNode parsed = JSONNode::Parse(catalogueText());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = parsed.ToString();
        // Summed from the output, since throughput here means bytes written, not bytes read.
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SerialiseCatalogue);

// What a list screen does with each row: a handful of keyed reads and conversions.
void BM_ReadCatalogueRows(benchmark::State& state) {
    JSONNode parsed = JSONNode::Parse(catalogueText());
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < parsed.Count(); ++i) {
            JSONNode song = parsed.At(i);
            // No record has the key "missing", so a failed lookup is measured as well. Adding
            // everything into sum gives each read a use, which keeps the compiler from dropping
            // it.
            sum += song.Get("IdMusic").AsInt() + song.Get("StarRequired").AsInt() +
                   song.Get("isReward").AsBool() + static_cast<long long>(song.Get("Name").Value().size()) +
                   song.Get("missing").AsInt();
        }
        benchmark::DoNotOptimize(sum);
    }
    // An item is one row, so each pass counts 500.
    state.SetItemsProcessed(state.iterations() * parsed.Count());
}
BENCHMARK(BM_ReadCatalogueRows);

void BM_NlohmannOrderedParse(benchmark::State& state) {
    const std::string& text = catalogueText();
    for (auto _ : state) {
        // ordered_json keeps keys in insertion order. Its tree is also freed inside the loop, as
        // in BM_ParseCatalogue, so the two rates compare like with like.
        auto parsed = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannOrderedParse);

} // namespace
