// The board's cost: one whole move on a 9 × 9 board (swap, passes, falls,
// settle) on the headless virtual clock, as a share of a 60 Hz frame per frame
// of play; and one elimination pass over the board.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MyTileMap.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct World {
    std::string dir;
    HeadlessHost host;
    MainGame* game = nullptr;

    World() {
        setLogSink([](const std::string&) {});  // the board's debug lines would dominate
        dir = (std::filesystem::temp_directory_path() / "meadow-bench-cascade").string();
        std::filesystem::create_directories(dir);
        KeyValueStore::setSharedDirectory(dir);
        FileUtils::instance().addSearchPath(dir, true);
        std::string csv;
        // One entry for each of the 9 x 9 = 81 cells, with a comma before all but the first.
        for (int k = 0; k < 81; ++k) csv += k ? ",1" : "1";
        write("map1.tmx",
              "<?xml version=\"1.0\"?><map version=\"1.10\" orientation=\"orthogonal\" width=\"9\" height=\"9\" "
              "tilewidth=\"72\" tileheight=\"72\"><tileset firstgid=\"1\" name=\"b\" tilewidth=\"72\" "
              "tileheight=\"72\" tilecount=\"16\" columns=\"8\"><image source=\"none.png\" width=\"576\" "
              "height=\"144\"/></tileset><layer name=\"map\" width=\"9\" height=\"9\"><data encoding=\"csv\">" +
                  csv + "</data></layer></map>");
        write("tollgate.json", "{\"MyLevel1\": [1, 99, 30, 30, 30, 0, 0, 1, 0]}");
        // 8 x 8 pixels of 4 bytes make the 64 * 4 bytes. All frames share this texture, but their
        // original size of 72 x 72 equals the map's tile size.
        Texture2D* t = Texture2D::create(std::vector<uint8_t>(64 * 4, 255), PixelFormat::RGBA8888, 8, 8, false);
        char name[40];
        for (int k = 0; k < 5; ++k) {
            for (int f = 0; f < 31; ++f) {
                std::snprintf(name, sizeof name, "MySprite%d_%d.png", k, f);
                SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 8, 8), false, {}, Size(72, 72)), name);
            }
            for (int f = 0; f < 15; ++f) {
                std::snprintf(name, sizeof name, "MySpriteFall%d_%d.png", k, f);
                SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 8, 8), false, {}, Size(72, 72)), name);
            }
        }
        // A fixed seed makes the draws from this generator the same from run to run.
        Random::instance().seed(42);
        MyLevelNum = 1;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        // Read only after a step, which gives the replacing scene a frame to take over.
        game = mainGameLayerGoal;
        host.advance(1.0);
    }
    ~World() {
        // The scene goes first, while logging is still silenced and its directory still exists.
        Director::getInstance()->reset();
        setLogSink(nullptr);
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, so it does not throw out of
        // the destructor.
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& text) {
        FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // A stable board with a known move: (0,1) up onto (0,0) makes three 0s.
    void setBoard() {
        const char* rows[9] = {"100234123", "023412340", "234123401", "341234012", "412340123",
                               "123401234", "234012341", "340123412", "401234123"};
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i) game->board->putPiece(i, j, rows[j][i] - '0');
    }
    // Cell centres are relative to the map, so its position is added first; touches are then given
    // in view coordinates.
    Vec2 cellInView(int i, int j) {
        return host.sceneToView(game->board->cellAt(i, j)->centre + game->board->mapPosition);
    }
};

void BM_WholeMoveOn9x9(benchmark::State& state) {
    World w;
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    long frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.setBoard();
        state.ResumeTiming();
        // A clock of its own, because the share is taken per frame and the number of frames
        // differs from the number of iterations.
        const auto t0 = std::chrono::steady_clock::now();
        w.host.touchBegan(w.cellInView(0, 1));
        w.host.touchMoved(w.cellInView(0, 0));
        w.host.touchEnded(w.cellInView(0, 0));
        int n = 0;
        // Disabled input marks the move as still running. The cap of 1200 frames, 20 seconds at 60
        // Hz, ends the loop if input never comes back.
        while (!input->isEnabled() && n < 1200) {
            w.host.step();
            ++n;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += n;
    }
    state.counters["frames_per_move"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    // For example, 0.05 s spent on 300 frames is 0.167 ms a frame, which gives 1 percent.
    state.counters["pct_of_16.67ms"] = 100.0 * seconds / static_cast<double>(frames) / kFrame;
}

void BM_EliminationPass(benchmark::State& state) {
    World w;
    MyTileMap* b = w.game->board;
    for (auto _ : state) {
        state.PauseTiming();
        w.setBoard();
        // Three lines at once: the top row's 0 moved in, and two columns.
        b->putPiece(0, 0, 0);
        // Column 8 now reads 3, 3, 3 from the top and then 2 in row 3, so its run is exactly three
        // long; row 0 reads 000234123.
        b->putPiece(8, 0, 3);
        b->putPiece(8, 1, 3);
        b->putPiece(8, 2, 3);
        b->beforeFirstTouch = 0;
        state.ResumeTiming();
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j) b->doMergeRowOrLineAfterGreenOrRot(i, j);
        state.PauseTiming();
        // Untimed cleanup: marks, running actions and list entries left by one pass would
        // otherwise carry over into the next. Only the inner lists are emptied; the outer
        // containers keep their size.
        for (auto& list : b->removeSpArr) {
            for (MySprite* p : list) {
                p->marked = 0;
                p->node()->stopAllActions();
            }
            list.clear();
        }
        for (auto& list : b->removeBoxArr) list.clear();
        // The next iteration opens with PauseTiming, which expects a running timer.
        state.ResumeTiming();
    }
}

}  // namespace

// The fixed count makes each run play 50 moves; the pass below leaves its count to the library.
BENCHMARK(BM_WholeMoveOn9x9)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_EliminationPass)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
