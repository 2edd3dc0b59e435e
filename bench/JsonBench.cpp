// Parsing JSON through the engine's helper beside the library's own parse of the same text: the
// helper adds only its depth check, so the two lines of each document should stay close.

#include <benchmark/benchmark.h>

#include "engine/data/Json.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// A large flat array of small records, like a big settings or records file.
std::string FlatArray(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += "{\"id\":";
        text += std::to_string(i);
        text += ",\"name\":\"unit ";
        text += std::to_string(i);
        text += "\",\"kind\":\"MEELEE\",\"health\":120.5,\"position\":[";
        text += std::to_string(i % 97);
        text += ",-3.25],\"alive\":true}";
    }
    text += "]";
    return text;
}

// A binary tree of objects `depth` levels deep, each node with a few fields besides its children.
void AppendTree(std::string& text, int depth, int& next) {
    text += "{\"id\":";
    text += std::to_string(next++);
    text += ",\"label\":\"node\",\"weight\":0.75,\"children\":[";
    if (depth > 1) {
        AppendTree(text, depth - 1, next);
        text += ',';
        AppendTree(text, depth - 1, next);
    }
    text += "]}";
}

std::string Tree(int depth) {
    std::string text;
    int next = 0;
    AppendTree(text, depth, next);
    return text;
}

// Nesting close to the helper's limit: objects and arrays in turn, each level with fields of its own.
std::string Chain(int depth) {
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        if (i % 2 == 0) {
            open += "{\"level\":" + std::to_string(i) + ",\"name\":\"step\",\"next\":";
            close.insert(0, "}");
        } else {
            open += "[" + std::to_string(i) + ",true,";
            close.insert(0, "]");
        }
    }
    return open + "null" + close;
}

const std::string& Document(int which) {
    static const std::string documents[] = {FlatArray(16000), FlatArray(64000), Tree(14), Chain(500)};
    return documents[which];
}

// Two sizes of the flat array show how the cost grows with the number of records.
const char* DOCUMENT_NAMES[] = {"flat array of 16000 objects", "flat array of 64000 objects",
                                "tree 14 levels deep", "chain 500 levels deep"};

void BM_EngineParse(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::optional<engine::Json> value = engine::json::Parse(text);
        if (!value) {
            state.SkipWithError("the engine's parse failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(DOCUMENT_NAMES[state.range(0)]);
}

void BM_LibraryParse(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::Json value = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(DOCUMENT_NAMES[state.range(0)]);
}

}  // namespace

// Each document's two lines side by side, in the table and in time.
BENCHMARK(BM_EngineParse)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParse)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineParse)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParse)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineParse)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParse)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineParse)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParse)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
