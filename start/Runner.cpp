/*
 * Plays the game from a script: parseOptions turns the command line into Options, and run builds
 * one Session from them and feeds it the input line by line. The Session sets up the process-wide
 * state (random seed, directories, clock), launches the app on its host, and execute matches the
 * first word of a line to a command. Commands reach the game as touches and frames through the
 * host, or change globals, the store and the sandbox directly. Answers and errors go out as JSON
 * lines. An error sets a flag that becomes exit status 1, and the script goes on with the next
 * line.
 */
#include "Runner.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include "AdmobHelper.h"
#include "AppDelegate.h"
#include "GameGlobals.h"
#include "GameTexts.h"
#include "MainGame.h"
#include "MyTileMap.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "ReplayShelf.h"
#include "SandboxStore.h"
#include "RunnerHost.h"
#include "SceneQueries.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/Json.h"
#include "engine/Jni.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace runner {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Keys, tokens and texts come from anywhere: what is printed is UTF-8 all the same.
void text(Writer& w, const std::string& s) {
    // The size is passed along with the pointer, so a zero byte inside the string does not cut it
    // short.
    const std::string valid = json::validUtf8(s);
    w.String(valid.c_str(), static_cast<rapidjson::SizeType>(valid.size()));
}
// For member names: RapidJSON tells names from values, so this goes where an object expects a
// name, and the value must follow.
void key(Writer& w, const std::string& s) {
    const std::string valid = json::validUtf8(s);
    w.Key(valid.c_str(), static_cast<rapidjson::SizeType>(valid.size()));
}

// The message goes through text and the writer, so quotes taken from a script line are escaped and
// the output stays one valid object.
std::string jsonError(const std::string& message) {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("error");
    text(w, message);
    w.EndObject();
    return buf.GetString();
}

// Takes a whole decimal number within a thousand million either way, which fits an int, so the
// cast cannot overflow. A number too big for long comes back from strtol as its limit and falls to
// the same range check or, where long is 32 bits, is also past it. "12x" is refused because end
// stops at the x. The empty string needs its own test: strtol would leave end at the terminator
// and it would pass as 0. On failure out keeps its old value.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

// Unlike parseInt, this writes out even when it returns false, so callers must look at the result
// first. "1e400" overflows to infinity and "nan" parses too; isfinite refuses both.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

using nodes::shownPicture;

// Tries the text-carrying classes in turn. Any other node, or null, gives the empty string, which
// writeNode takes as no text to print.
std::string shownText(Node* n) {
    if (auto* l = dynamic_cast<LabelAtlas*>(n)) return l->getString();
    if (auto* l = dynamic_cast<Label*>(n)) return l->getString();
    if (auto* t = dynamic_cast<ui::TextAtlas*>(n)) return t->getString();
    return "";
}

using nodes::worldBox;

// The step of a purchase at which the game is killed (kill-at), as a power cut
// or the system's task killer would stop it: nothing is flushed or unwound.
std::atomic<int> g_killStep{-1};
// The hook that kill-at installs. Steps other than the chosen one pass through, so a purchase runs
// on until it reaches that step. SIGKILL cannot be caught, so no destructor or exit handler gets a
// chance to tidy up.
void killAtStep(PurchaseStep step) {
    if (static_cast<int>(step) == g_killStep.load()) std::raise(SIGKILL);
}

// One run of a script, from launch to tear-down. It changes process-wide settings, so two sessions
// at a time would overwrite each other's. The members' order matters: the host is declared before
// the app and so is destroyed after it.
class Session {
public:
    // Language, seed, directories, search paths and clock are set before launch, so whatever the
    // app and its first scene read already comes from the options.
    Session(const Options& options, std::ostream& out) : m_out(out), m_host(options.window) {
        GameTexts::forget();
        GameTexts::setForcedLanguage(options.language);
        if (options.seeded) Random::instance().seed(options.seed);
        if (!options.dataDir.empty()) {
            // The store and the writable path share one directory. The sandbox below takes its
            // place from writablePath, so this has to come before it is made.
            KeyValueStore::setSharedDirectory(options.dataDir);
            FileUtils::instance().setWritablePath(options.dataDir);
        }
        // The order is the search order: directories given with --assets stand before the shipped
        // ones.
        std::vector<std::string> paths = options.assetDirs;
        paths.insert(paths.end(), options.shippedAssetDirs.begin(), options.shippedAssetDirs.end());
        FileUtils::instance().setSearchPaths(paths);
        // The wall clock starts now and moves with the frames (and the clock command).
        const double start = wallClockSeconds();
        // The offset is read at each call, so a clock command counts from the next reading on.
        // With a start of 1000, 5 seconds of frames and an offset of 60, the clock reads 1065. The
        // lambda holds this, so the destructor has to take the source out again.
        setWallClockSource([this, start] { return start + Director::getInstance()->getTotalTime() + m_clockOffset; });
        // Without a Java host the diamond packs go through the sandbox, which
        // reports what is still open first; inside an Android host they are its own.
        if (!Jni::javaVM()) m_sandbox = std::make_unique<SandboxStore>(FileUtils::instance().writablePath());
        if (!m_host.launch(m_app)) fail("the window's host could not be opened");
        m_host.step();  // the title scene enters, as on a phone
    }
    // The player, the director, the hook and the clock source are global and outlive the session.
    // They are emptied here, in the body, while the host and the app still exist. Left in place,
    // the clock source would read a destroyed session.
    ~Session() {
        ReplayPlayer::stop();
        Director::getInstance()->reset();
        m_sandbox.reset();
        PurchaseSteps::setHook(nullptr);
        setWallClockSource(nullptr);
    }

    // Runs one line; false when the script should stop.
    bool execute(const std::string& line) {
        // A # starts a comment anywhere in the line; without one, find gives npos and substr keeps
        // the whole line. Words are split at white space and there is no quoting, so an argument
        // cannot hold a space or a #.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> a;
        for (std::string w; words >> w;) a.push_back(w);
        if (a.empty()) return true;
        const std::string& cmd = a[0];
        // Counts the words after the command: swap asks for 4 and so needs a line of five. On a
        // mismatch the error is already reported, and the caller just returns true to go on with
        // the script.
        auto argc = [&](size_t n) {
            if (a.size() == n + 1) return true;
            fail(cmd + ": expects " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
            return false;
        };
        if (cmd == "quit") return false;
        if (cmd == "wait") {
            double s = 0;
            if (!argc(1)) return true;
            // fail returns false, which from execute would end the script. The comma drops that
            // value and returns true, so a bad line is reported and the next one still runs.
            if (!parseNumber(a[1], s) || s < 0 || s > 86400) return fail("wait: a number of seconds from 0 to 86400"), true;
            m_host.advance(s);
        } else if (cmd == "level") {
            int n = 0;
            if (!argc(1)) return true;
            if (!parseInt(a[1], n)) return fail("level: a level number"), true;
            // createScene takes no argument: the level number travels in this global, so it is set
            // first.
            MyLevelNum = n;
            Director::getInstance()->replaceScene(MainGame::createScene());
            // One frame brings the new scene in; board() gives null until the play layer is
            // running.
            m_host.step();
        } else if (cmd == "swap") {
            int v[4];
            if (!argc(4)) return true;
            for (int k = 0; k < 4; ++k)
                if (!parseInt(a[static_cast<size_t>(k + 1)], v[k])) return fail("swap: four cell coordinates"), true;
            MyTileMap* b = board();
            if (!b) return fail("swap: no board is being played"), true;
            // cellInView uses the cell without a test, so both cells must be known to exist before
            // it is called.
            if (!b->cellAt(v[0], v[1]) || !b->cellAt(v[2], v[3])) return fail("swap: a cell off the board"), true;
            // Both points are worked out before the first touch, which may already change the
            // board. The swap is then played as a finger would do it, and whether it counts is
            // left to the game: nothing here asks that the cells be neighbours.
            const Vec2 from = cellInView(*b, v[0], v[1]), to = cellInView(*b, v[2], v[3]);
            m_host.touchBegan(from);
            m_host.touchMoved(to);
            m_host.touchEnded(to);
        } else if (cmd == "touch") {
            double x, y;
            if (!argc(2)) return true;
            if (!parseNumber(a[1], x) || !parseNumber(a[2], y)) return fail("touch: x and y"), true;
            // View coordinates, with y counted down from the top. The box centres that tree prints
            // are scene coordinates, with y counted up, so they need the flip of sceneToView
            // before they are used here.
            m_host.tap(Vec2(static_cast<float>(x), static_cast<float>(y)));
        } else if (cmd == "drag") {
            double v[4];
            if (!argc(4)) return true;
            for (int k = 0; k < 4; ++k)
                if (!parseNumber(a[static_cast<size_t>(k + 1)], v[k])) return fail("drag: x1 y1 x2 y2"), true;
            m_host.drag(Vec2(static_cast<float>(v[0]), static_cast<float>(v[1])),
                        Vec2(static_cast<float>(v[2]), static_cast<float>(v[3])));
        } else if (cmd == "press") {
            int nth = 1;
            if (a.size() < 2 || a.size() > 3) return fail("press: a frame or image name and an optional index"), true;
            // Without a third word the test stops at the size and nth stays 1, the first match.
            if (a.size() == 3 && (!parseInt(a[2], nth) || nth < 1)) return fail("press: the index counts from 1"), true;
            press(a[1], nth);
        } else if (cmd == "back") {
            // Where the scene has no back button, Back leaves the app: so does the script.
            if (!Director::getInstance()->getEventDispatcher()->pressBack()) {
                // Leaving is not an error: the failure flag is untouched, so the exit status
                // depends on the earlier commands alone.
                m_out << "{\"leaving\":true}\n";
                m_out.flush();
                return false;
            }
        } else if (cmd == "lowmemory") {
            Director::getInstance()->purgeCachedData();
        } else if (cmd == "background") {
            m_host.enterBackground();
        } else if (cmd == "foreground") {
            m_host.enterForeground();
        } else if (cmd == "clock") {
            double s = 0;
            if (!argc(1)) return true;
            if (!parseNumber(a[1], s)) return fail("clock: a number of seconds"), true;
            // Offsets add up and may be negative: 3600 and then -600 leave the clock 3000 seconds
            // ahead. No frame is run, so the director's time stands still.
            m_clockOffset += s;
        } else if (cmd == "put") {
            int v[3];
            if (!argc(3)) return true;
            for (int k = 0; k < 3; ++k)
                if (!parseInt(a[static_cast<size_t>(k + 1)], v[k])) return fail("put: a cell and a kind"), true;
            MyTileMap* b = board();
            if (!b) return fail("put: no board is being played"), true;
            if (v[2] < 0 || v[2] > 4) return fail("put: kinds are 0 to 4"), true;
            if (!b->putPiece(v[0], v[1], v[2])) return fail("put: not a playable cell"), true;
            // Reached after the piece is really on the board; a refused put returns earlier and
            // the recorder hears nothing.
            ReplayRecorder::playAltered("a piece put on the board");
        } else if (cmd == "set") {
            if (!argc(3)) return true;
            setKey(a[1], a[2], a[3]);
            ReplayRecorder::playAltered("a stored value set");
        } else if (cmd == "purchase") {
            int pack = 0;
            if (!argc(2)) return true;
            if (!parseInt(a[2], pack)) return fail("purchase: a token and a pack number"), true;
            // The constructor makes the sandbox where there is no Java VM, so the pointer has to
            // be tested before use.
            if (!m_sandbox) return fail("purchase: the sandbox store serves only a host without Java"), true;
            m_sandbox->purchase(a[1], pack);
            ReplayRecorder::playAltered("a purchase");
        } else if (cmd == "prices") {
            // Takes any number of words, even none, which delivers an empty array. Each word
            // becomes one text, so a price with a space in it arrives as two.
            deliverPrices(std::vector<std::string>(a.begin() + 1, a.end()));
        } else if (cmd == "consumed") {
            if (!m_sandbox) return fail("consumed: the sandbox store serves only a host without Java"), true;
            printConsumed();
        } else if (cmd == "kill-at") {
            PurchaseStep step;
            if (!argc(1)) return true;
            if (!PurchaseSteps::parse(a[1], step))
                return fail("kill-at: before-commit, after-commit or before-consume"), true;
            // The step is stored before the hook goes in, so the hook cannot compare with an older
            // choice. Nothing is killed yet: this arms a later purchase, and a second kill-at
            // replaces the step.
            g_killStep.store(static_cast<int>(step));
            PurchaseSteps::setHook(killAtStep);
        } else if (cmd == "record") {
            if (!argc(1)) return true;
            ReplayRecorder::alsoWriteTo(a[1]);
        } else if (cmd == "replay") {
            if (!argc(1)) return true;
            replay(a[1]);
        } else if (cmd == "board") {
            printBoard();
        } else if (cmd == "keys") {
            printKeys();
        } else if (cmd == "tree") {
            printTree();
        } else {
            fail("unknown command \"" + cmd + "\"");
        }
        return true;
    }

    // Once set, the flag stays: one bad command makes the exit status 1 even if all the later ones
    // succeed.
    bool failed() const { return m_failed; }

private:
    // Returns false so that a caller can report and leave in one statement; void methods cast the
    // result away. The flush hands the line to a reader at the other end of a pipe at once.
    bool fail(const std::string& message) {
        m_failed = true;
        m_out << jsonError(message) << "\n";
        m_out.flush();
        return false;
    }
    // This Writer puts no line breaks between members and escapes those inside strings, so the
    // newline added here is the one that ends the record.
    void print(const rapidjson::StringBuffer& buf) {
        m_out << buf.GetString() << "\n";
        m_out.flush();
    }

    // Null unless the play layer is running and its board has a tile map. Commands ask again each
    // time and do not keep the pointer, because the frames run in between may replace the scene.
    static MyTileMap* board() {
        MainGame* g = mainGameLayerGoal;
        if (!g || !g->isRunning() || !g->board || !g->board->tileMap) return nullptr;
        return g->board;
    }
    // The cell must exist. Its centre is relative to the map, so the map's position is added
    // before the flip: centre (100, 200), map at (10, 300) and a visible height of 1280 give (110,
    // 780).
    Vec2 cellInView(MyTileMap& b, int i, int j) const {
        return m_host.sceneToView(b.cellAt(i, j)->centre + b.mapPosition);
    }

    // Finds the nth showing node with that picture and taps the middle of its box. The tap takes
    // the ordinary touch path, so the game decides who receives it, just as with a finger.
    void press(const std::string& picture, int nth) {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene) return (void)fail("press: no scene is running");
        Node* found = nodes::nthShowing(scene, picture, nth);
        if (!found) return (void)fail("press: no visible node number " + std::to_string(nth) + " shows \"" + picture + "\"");
        const Rect box = worldBox(found);
        m_host.tap(m_host.sceneToView(Vec2(box.midX(), box.midY())));
    }

    // Plays a replay file through the real play scene with a store of its own:
    // a line for every move (its frame, its print, whether it is the recorded
    // one) followed by the board, then a summary. A board that differs from
    // the recording's is an error.
    void replay(const std::string& path) {
        Replay r;
        std::string why;
        // load and start both leave their reason in why, and either failure returns before a
        // listener is set or a frame is run.
        if (!ReplayShelf::load(path, r, why)) return (void)fail("replay: " + path + ": " + why);
        if (!ReplayPlayer::start(r, why)) return (void)fail("replay: " + path + ": " + why);
        // Called from inside the steps below, so the move lines and boards come out in the order
        // of play, ahead of the summary. The lambda holds this and is taken out once the loop
        // ends.
        ReplayPlayer::setSettleListener([this](size_t move, const MyTileMap& board, bool same) {
            char head[96];
            // The longest line, with a 20-digit move and a 10-digit frame, is 80 characters, so 96
            // bytes hold it with its terminator. A longer format needs a new count.
            std::snprintf(head, sizeof head, "{\"move\":%zu,\"frame\":%u,\"print\":\"%08x\",\"same\":%s}", move,
                          ReplayPlayer::framesPlayed(), board.boardPrint(), same ? "true" : "false");
            m_out << head << "\n";
            printBoard();
        });
        // The last recorded frame, and a little more for what it brought to show.
        const uint64_t limit = static_cast<uint64_t>(r.endFrame) + 2;
        // The limit ends a play that would not finish by itself: an endFrame of 600 allows at most
        // 603 steps. endFrame is widened before the addition, so a huge value cannot wrap round to
        // a short play.
        for (uint64_t f = 0; f < limit + 1 && !ReplayPlayer::finished(); ++f) m_host.step();
        ReplayPlayer::setSettleListener(nullptr);
        // The player's results are read here and in the summary, all before stop() is called.
        const bool finished = ReplayPlayer::finished();
        // 0 means that no move differed, so a real move number starts at 1.
        const size_t different = ReplayPlayer::firstDifferentMove();
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("replay");
        w.StartObject();
        w.Key("level");
        w.Int(r.level);
        w.Key("outcome");
        w.String(Replay::outcomeName(r.outcome));
        w.Key("frames");
        w.Uint(ReplayPlayer::framesPlayed());
        w.Key("moves");
        w.Uint64(ReplayPlayer::movesChecked());
        w.Key("recordedMoves");
        w.Uint64(r.settles.size());
        w.Key("touches");
        w.Uint64(r.touches.size());
        w.Key("same");
        // Both are needed: a play that broke off early may have shown no difference so far.
        w.Bool(finished && different == 0);
        w.EndObject();
        w.EndObject();
        print(buf);
        ReplayPlayer::stop();
        // An empty scene takes the place of the replayed one, and a frame lets it enter, so later
        // commands do not act on what is left of the replay. Another level command is needed
        // before board has something to print.
        Director::getInstance()->replaceScene(Scene::create());
        m_host.step();
        // Returns here, so an unfinished play reports one error and not a differing move as well.
        if (!finished) return (void)fail("replay: " + path + ": the play did not reach its recorded end");
        if (different) fail("replay: " + path + ": the board differs from the recording's at move " + std::to_string(different));
    }

    // The type word picks the store's setter, and the value is parsed to suit it: int keeps
    // parseInt's range, float narrows a parsed double. A bad type or value returns before the
    // store is touched.
    void setKey(const std::string& key, const std::string& type, const std::string& value) {
        KeyValueStore& store = KeyValueStore::shared();
        if (type == "int") {
            int v = 0;
            if (!parseInt(value, v)) return (void)fail("set: not an integer");
            store.setIntegerForKey(key, v);
        } else if (type == "float" || type == "double") {
            double v = 0;
            if (!parseNumber(value, v)) return (void)fail("set: not a number");
            if (type == "float") {
                store.setFloatForKey(key, static_cast<float>(v));
            } else {
                store.setDoubleForKey(key, v);
            }
        } else {
            return (void)fail("set: the type is int, float or double");
        }
        // Flushed at once, so a file that cannot be written shows up as an error of this command
        // and not of a later one.
        if (!store.flush()) fail("set: \"" + key + "\" could not be stored: the store cannot write its file now");
    }

    // The texts as the platform would deliver them: a JSON array, in pack order.
    static void deliverPrices(const std::vector<std::string>& texts) {
        // The texts go in with their bytes as given, not through text(): the game receives what
        // the script said, while cleaning is for what the runner prints.
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartArray();
        for (const std::string& t : texts) w.String(t.c_str(), static_cast<rapidjson::SizeType>(t.size()));
        w.EndArray();
        AdmobHelper::displayPriceString(buf.GetString(), buf.GetSize());
    }

    // The caller has checked that there is a sandbox; this uses it without a test.
    void printConsumed() {
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("consumed");
        w.StartArray();
        for (const std::string& t : m_sandbox->consumedTokens()) text(w, t);
        w.EndArray();
        w.EndObject();
        print(buf);
    }

    // The state of the play as one object. The outer array of cells runs over columns and the
    // inner one over rows, so cells[I][J] is the cell that swap and put call I J.
    void printBoard() {
        MyTileMap* b = board();
        if (!b) return (void)fail("board: no board is being played");
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("level");
        w.Int(MyLevelNum);
        w.Key("moves");
        w.Int(MovesNum);
        w.Key("cols");
        w.Int(tileWidthNum);
        w.Key("rows");
        w.Int(tileHeightNum);
        const int goals[5] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
        w.Key("goals");
        w.StartArray();
        for (int g : goals) w.Int(g);
        w.EndArray();
        w.Key("collected");
        w.StartArray();
        for (int c : b->collectedCount) w.Int(c);
        w.EndArray();
        w.Key("star");
        w.Double(b->starProgress);
        // Whether the dispatcher takes touches at this moment; a script can use it to see if it
        // should wait before its next move.
        w.Key("input");
        w.Bool(Director::getInstance()->getEventDispatcher()->isEnabled());
        w.Key("cells");
        w.StartArray();
        for (int i = 0; i < tileWidthNum; ++i) {
            w.StartArray();
            for (int j = 0; j < tileHeightNum; ++j) {
                MySpTileBox* cell = b->cellAt(i, j);
                if (!cell || !cell->piece) {
                    // A place without a cell or a piece is still written, as null; skipping it
                    // would shift the rows after it.
                    w.Null();
                    continue;
                }
                const MySprite* p = cell->piece;
                w.StartObject();
                w.Key("type");
                w.Int(p->type);
                w.Key("cover");
                w.Int(p->cover);
                w.Key("rot");
                w.Int(p->rot);
                w.Key("number");
                w.Int(p->number);
                w.Key("landform");
                w.Int(cell->landform);
                w.Key("marked");
                w.Int(p->marked);
                w.Key("stolen");
                w.Int(p->stolen);
                w.Key("eaten");
                w.Int(p->eaten);
                w.Key("trapped");
                w.Int(p->trapped);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndArray();
        w.EndObject();
        print(buf);
    }

    void printKeys() {
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("keys");
        w.StartObject();
        for (const KeyValueStore::Entry& e : KeyValueStore::shared().entries()) {
            key(w, e.key);
            // An entry holds its value as a number whatever its type. The cast prints an integer
            // as 3, where Double would print 3.0, so the reader can tell the types apart.
            if (e.type == KeyValueStore::ValueType::Integer) {
                w.Int64(static_cast<int64_t>(e.value));
            } else {
                w.Double(e.value);
            }
        }
        w.EndObject();
        w.EndObject();
        print(buf);
    }

    // Writes one node and, by recursion, all below it, as a complete object; the caller must be at
    // a place where a value fits. Name, frame, text and children are left out when empty, so a
    // missing member means there is none.
    void writeNode(Writer& w, Node* n) {
        w.StartObject();
        w.Key("kind");
        w.String(n->kind());
        w.Key("tag");
        w.Int(n->getTag());
        if (!n->getName().empty()) {
            w.Key("name");
            text(w, n->getName());
        }
        const std::string picture = shownPicture(n);
        if (!picture.empty()) {
            w.Key("frame");
            text(w, picture);
        }
        const std::string shown = shownText(n);
        if (!shown.empty()) {
            w.Key("text");
            text(w, shown);
        }
        w.Key("z");
        w.Int(n->getLocalZOrder());
        w.Key("visible");
        w.Bool(n->isVisible());
        const Rect box = worldBox(n);
        w.Key("box");
        w.StartArray();
        // The box is given as its centre and size, not a corner, so its first two numbers are the
        // point that press aims at. Rounded to hundredths: 12.3456 becomes 1235 and then 12.35.
        w.Double(std::round(box.midX() * 100) / 100);
        w.Double(std::round(box.midY() * 100) / 100);
        w.Double(std::round(box.size.width * 100) / 100);
        w.Double(std::round(box.size.height * 100) / 100);
        w.EndArray();
        // Sorted before the list is walked, so the children print in their sorted order and the
        // list is not rearranged under the loop.
        n->sortAllChildren();
        const auto& children = n->getOwnChildren();
        if (!children.empty()) {
            w.Key("children");
            w.StartArray();
            for (Node* c : children) writeNode(w, c);
            w.EndArray();
        }
        w.EndObject();
    }

    // Starts at the running scene. Hidden nodes are printed too, with visible false, whereas press
    // looks for showing ones.
    void printTree() {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene) return (void)fail("tree: no scene is running");
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("tree");
        writeNode(w, scene);
        w.EndObject();
        print(buf);
    }

    std::ostream& m_out;
    RunnerHost m_host;
    AppDelegate m_app;
    // Null inside a Java host; purchase and consumed test it.
    std::unique_ptr<SandboxStore> m_sandbox;
    // Seconds added by the clock commands, on top of the start time and the director's total.
    double m_clockOffset = 0;
    bool m_failed = false;
};

}  // namespace

// Ends with the input, at quit, or when Back leaves the app. A launch that failed counts as a
// failure too, since it sets the same flag.
int run(const Options& options, std::istream& in, std::ostream& out) {
    Session session(options, out);
    for (std::string line; std::getline(in, line);)
        if (!session.execute(line)) break;
    return session.failed() ? 1 : 0;
}

// Fills o as it reads, so after false some fields may already be set and o should not be used. A
// repeated --assets adds a directory; for the other options with a value, the last one stands.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next word and moves i past it, so the loop does not read a value as an option.
        // The word is taken as it is, even if it starts with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            // Accepted and passed over: no field of Options depends on it.
            continue;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            // The empty string needs its own test, since strtoull leaves end at the terminator for
            // it, just as after a good number.
            if (v.empty() || *end != '\0') {
                error = "--seed needs a whole number";
                return false;
            }
            // A flag of its own, so that 0 can be given as a seed and still differ from no seed at
            // all.
            o.seeded = true;
        } else if (arg == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (arg == "--assets") {
            if (!value(v)) return false;
            o.assetDirs.push_back(v);
        } else if (arg == "--lang") {
            if (!value(o.language)) return false;
        } else if (arg == "--window") {
            o.window = true;
        } else if (arg == "--script") {
            if (!value(o.scriptFile)) return false;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

// Written by hand, apart from the code that reads the options and commands, so a new one has to be
// added here as well.
const char* usage() {
    return "  --headless [--seed N] [--data DIR] [--assets DIR]... [--lang CODE] [--script FILE] [--window]\n"
           "    commands: wait S | level N | swap I J I2 J2 | touch X Y | drag X1 Y1 X2 Y2 |\n"
           "              press FRAME [N] | back | lowmemory | background | foreground | clock S | put I J K |\n"
           "              set KEY int|float|double V | board | keys | tree | quit\n"
           "              record FILE (the play in progress, or the next, as a replay) | replay FILE\n"
           "    the sandbox store: purchase TOKEN PACK | prices TEXT... | consumed |\n"
           "              kill-at before-commit|after-commit|before-consume\n";
}

}  // namespace runner
