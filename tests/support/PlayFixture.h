#pragma once
// A play scene on a small map of the test's own: writes "map1.tmx" and
// "tollgate.json" into the private assets, enters level 1 and lets the board's
// first pass run. Boards are then set piece by piece; swaps go through real
// touches.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "MainGame.h"
#include "MyGoalSchedule.h"
#include "MyIntroCard.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "support/GameFixture.h"

namespace test {

// TMX text for a board: rows top first, '#' a hole, anything else a playable cell;
// `groups` is raw object-group XML.
inline std::string mapText(const std::vector<std::string>& rows, const std::string& groups = "") {
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    std::string csv;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            csv += rows[static_cast<size_t>(j)][static_cast<size_t>(i)] == '#' ? "0" : "1";
            if (!(j == h - 1 && i == w - 1)) csv += ",";
        }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" tilewidth=\"72\" tileheight=\"72\" infinite=\"0\">\n"
           " <tileset firstgid=\"1\" name=\"board\" tilewidth=\"72\" tileheight=\"72\" tilecount=\"16\" "
           "columns=\"8\"><image source=\"boardTiles.png\" width=\"576\" height=\"144\"/></tileset>\n"
           " <layer id=\"1\" name=\"map\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"><data encoding=\"csv\">" + csv +
           "</data></layer>\n" + groups + "</map>\n";
}

// A group of tile objects, one per (i, j, gid), in a map of height h cells.
inline std::string tileObjects(int type, const std::vector<std::array<int, 3>>& objects, int h) {
    std::string s = "<objectgroup name=\"type" + std::to_string(type) +
                    "\"><properties><property name=\"Type\" type=\"int\" value=\"" + std::to_string(type) +
                    "\"/></properties>\n";
    int id = 100 * type;
    for (const auto& o : objects) {
        // A tile object's (x, y) is its lower-left corner, y down from the top.
        s += "  <object id=\"" + std::to_string(++id) + "\" gid=\"" + std::to_string(o[2]) + "\" x=\"" +
             std::to_string(o[0] * 72) + "\" y=\"" + std::to_string((o[1] + 1) * 72) +
             "\" width=\"72\" height=\"72\"/>\n";
    }
    (void)h;
    return s + "</objectgroup>\n";
}

// Frame names from a printf pattern, numbers first..last ("effect1_000%d.png", 0, 7).
inline std::vector<std::string> frameRun(const char* format, int first, int last) {
    std::vector<std::string> names;
    char name[40];
    for (int k = first; k <= last; ++k) {
        std::snprintf(name, sizeof name, format, k);
        names.push_back(name);
    }
    return names;
}

class PlayTest : public GameTest {
protected:
    // A player who has met every obstacle and creature already: no
    // introduction card waits after the goal banner.
    void SetUp() override {
        GameTest::SetUp();
        if (metEverything)
            for (MyIntroCard::Topic t : kAllIntroTopics) PlayerState::writeInt(MyIntroCard::seenKey(t), 1);
    }
    bool metEverything = true;  // a fixture of a new player clears it before SetUp
    static constexpr MyIntroCard::Topic kAllIntroTopics[] = {
        MyIntroCard::Topic::Ice,      MyIntroCard::Topic::Lawn,   MyIntroCard::Topic::Bog,
        MyIntroCard::Topic::Mouse,    MyIntroCard::Topic::SandTrap, MyIntroCard::Topic::Winter,
        MyIntroCard::Topic::Flower,   MyIntroCard::Topic::Numbers};
    void TearDown() override {
        engine::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        // The result dialog and the hearts timer outlive a play scene; the next test starts clean.
        MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
        MyGoalSchedule::stop();
        GameTest::TearDown();
    }
    // Enters level 1 on the given map and goals; returns the play layer.
    MainGame* play(const std::vector<std::string>& rows, const std::string& goals = "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
                   const std::string& groups = "") {
        writeText("map1.tmx", mapText(rows, groups));
        writeText("tollgate.json", "{\"MyLevel1\": " + goals + "}");
        MyLevelNum = 1;
        engine::Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        game = mainGameLayerGoal;
        host.advance(3.0);  // the goal banner comes and goes; the first pass runs out
        return game;
    }
    MyTileMap* board() const { return game ? game->board : nullptr; }
    // Plays the shipped levels on the generated art from now on; false when
    // either has not been made.
    static bool onShippedLevels() {
        const std::string generated = std::string(MEADOW_BINARY_DIR) + "/assets";
        const std::string shipped = std::string(MEADOW_SOURCE_DIR) + "/assets";
        if (!engine::FileUtils::instance().isFileExist(generated + "/MainGame.plist") ||
            !engine::FileUtils::instance().isFileExist(shipped + "/map1.tmx"))
            return false;
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::FileUtils::instance().setSearchPaths({generated, shipped});
        return true;
    }
    // Sets every piece from text rows (top first): '0'..'4' a kind; other characters leave the cell.
    void setPieces(const std::vector<std::string>& rows) {
        for (int j = 0; j < static_cast<int>(rows.size()); ++j)
            for (int i = 0; i < static_cast<int>(rows[static_cast<size_t>(j)].size()); ++i) {
                const char c = rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
                if (c >= '0' && c <= '4') board()->putPiece(i, j, c - '0');
            }
    }
    // The kinds on the board as text rows ('.' empty, '#' blocked, 'f' frozen suffix not shown).
    std::vector<std::string> kinds() const {
        std::vector<std::string> rows;
        for (int j = 0; j < tileHeightNum; ++j) {
            std::string r;
            for (int i = 0; i < tileWidthNum; ++i) {
                const MySpTileBox* c = board()->cellAt(i, j);
                if (!c || !c->piece) {
                    r += '.';
                } else if (c->piece->type == kMySpTypeBlocked) {
                    r += '#';
                } else {
                    r += static_cast<char>('0' + c->piece->type);
                }
            }
            rows.push_back(r);
        }
        return rows;
    }
    // Centre of cell (i, j) in view coordinates.
    engine::Vec2 cellInView(int i, int j) const {
        const engine::Vec2 scene = board()->cellAt(i, j)->centre + board()->mapPosition;
        return host.sceneToView(scene);
    }
    void swap(int i, int j, int i2, int j2) {
        host.touchBegan(cellInView(i, j));
        host.touchMoved(cellInView(i2, j2));
        host.touchEnded(cellInView(i2, j2));
    }
    // Pieces queued for clearing, of every kind.
    size_t queued() const {
        size_t n = 0;
        for (const auto& list : board()->removeSpArr) n += list.size();
        return n;
    }
    // Runs frames until `pred` or the limit; returns whether it held.
    template <class Pred>
    bool runUntil(Pred pred, double limit = 5.0) {
        const double t0 = host.virtualTime();
        while (!pred() && host.virtualTime() - t0 < limit) host.step();
        return pred();
    }
    bool inputOn() const { return engine::Director::getInstance()->getEventDispatcher()->isEnabled(); }
    // Frames run until input is on again (or the limit); the time taken in seconds, -1 if never.
    double untilInput(double limit = 10.0) {
        const double t0 = host.virtualTime();
        while (!inputOn() && host.virtualTime() - t0 < limit) host.step();
        return inputOn() ? host.virtualTime() - t0 : -1;
    }

    MainGame* game = nullptr;
};

}  // namespace test
