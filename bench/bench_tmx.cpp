// Loading a level map with our TMX reader, as a ratio to a bare pugixml parse
// of the same text in memory (the floor any DOM-based reader stands on).
//
// Usage: bench_tmx [--map=PATH] [benchmark options]   (default: the largest shipped level map)
//        MEADOW_BENCH_TMX=PATH bench_tmx
// Runs five repetitions and compares medians unless told otherwise.
// Without either, the level-sized fixture map is used; point it at the largest
// real level to measure that instead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/TmxMap.h"

namespace {

std::string g_path = std::string(MEADOW_SOURCE_DIR) + "/tests/fixtures/tmx/level_like.tmx";
std::string g_text;
std::string g_dir;

void BM_PugixmlParse(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(g_text.data(), g_text.size(), pugi::parse_default,
                                                   pugi::encoding_utf8);
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_text.size()));
}
BENCHMARK(BM_PugixmlParse);

void BM_TmxLoadFromString(benchmark::State& state) {
    for (auto _ : state) {
        engine::TmxMapInfo map;
        bool ok = map.loadFromString(g_text, g_dir);
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("the map does not load");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_text.size()));
}
BENCHMARK(BM_TmxLoadFromString);

// With the file read through FileUtils, for reference; not part of the ratio.
void BM_TmxLoadFile(benchmark::State& state) {
    for (auto _ : state) {
        engine::TmxMapInfo map;
        bool ok = map.load(g_path);
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("the map does not load");
            break;
        }
    }
}
BENCHMARK(BM_TmxLoadFile);

// Remembers each benchmark's time per iteration so that main can print the
// ratio; with --benchmark_repetitions the median is used.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    times[name] = run.GetAdjustedRealTime();
                    fromMedian[name] = true;
                }
            } else if (!fromMedian[name]) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, bool> fromMedian;
};

}  // namespace

int main(int argc, char** argv) {
    // Repeat by default: a single run of the first benchmark is often slowed by
    // a cold machine, which skews the ratio. Options given later win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, aggregates});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    // By default the largest shipped level.
    {
        std::error_code ec;
        uintmax_t largest = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::string(MEADOW_SOURCE_DIR) + "/assets", ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("map", 0) != 0 || e.path().extension() != ".tmx") continue;
            const uintmax_t size = e.file_size(ec);
            if (!ec && size > largest) {
                largest = size;
                g_path = e.path().string();
            }
        }
    }
    if (const char* env = std::getenv("MEADOW_BENCH_TMX"); env && *env) g_path = env;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--map=", 6) == 0) {
            g_path = argv[i] + 6;
        } else {
            std::fprintf(stderr, "bench_tmx: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    if (!engine::FileUtils::instance().getString(g_path, g_text)) {
        std::fprintf(stderr, "bench_tmx: cannot read \"%s\"\n", g_path.c_str());
        return 1;
    }
    g_dir = engine::FileUtils::directoryOf(engine::FileUtils::instance().fullPathForFilename(g_path));
    {
        engine::TmxMapInfo probe;
        if (!probe.loadFromString(g_text, g_dir)) {
            std::fprintf(stderr, "bench_tmx: \"%s\" does not load\n", g_path.c_str());
            return 1;
        }
        std::printf("map: %s (%zu bytes, %d x %d tiles, %zu layers, %zu object groups)\n", g_path.c_str(),
                    g_text.size(), probe.width(), probe.height(), probe.layers().size(), probe.objectGroups().size());
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto base = reporter.times.find("BM_PugixmlParse");
    auto ours = reporter.times.find("BM_TmxLoadFromString");
    if (base != reporter.times.end() && ours != reporter.times.end() && base->second > 0) {
        std::printf("ratio tmx load / bare pugixml parse: %.2f\n", ours->second / base->second);
    }
    return 0;
}
