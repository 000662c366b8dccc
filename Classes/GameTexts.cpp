/*
 * Picks the game's language, loads its texts and answers lookups for them. A forced code wins over
 * the stored choice, which wins over the platform's locales, and the resulting index goes to
 * use(). That loads the table, puts the language's art folders in front of the asset search paths
 * and empties the picture caches when the language changed. Lookups then try the chosen table,
 * English, and last the key itself. Everything shares one State that nothing here locks, and a
 * platform change during play is only noted there until usePendingLanguage() applies it.
 */
#include "GameTexts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/StringTable.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

// The order is stored (the player's choice is an index): add at the end only.
const std::vector<GameTexts::Language> kLanguages = {
    {"en", "English", "Arial", '.'},
    {"de", "Deutsch", "Arial", ','},
    {"fr", "Français", "Arial", ','},
    {"es", "Español", "Arial", ','},
    {"it", "Italiano", "Arial", ','},
    {"pt-BR", "Português (Brasil)", "Arial", ','},
    {"nl", "Nederlands", "Arial", ','},
    {"pl", "Polski", "Arial", ','},
    {"tr", "Türkçe", "Arial", ','},
    {"ru", "Русский", "Arial", ','},
    {"ja", "日本語", "fonts/NotoSansCJKjp-Meadow.otf", '.'},
    {"ko", "한국어", "fonts/NotoSansCJKkr-Meadow.otf", '.'},
    {"zh-Hans", "简体中文", "fonts/NotoSansCJKsc-Meadow.otf", '.'},
};

struct State {
    // -1 until the first use(), which therefore counts as a change even when it picks English (0).
    int current = -1;
    StringTable english, table;
    bool englishRead = false;  // tried once: a missing table is said once, not at every text
    std::vector<std::string> platform;
    std::function<std::vector<std::string>()> platformSource;
    std::string forced;
    std::vector<std::string> overlay;  // the search paths use() put in front
    int pending = -1;                  // the platform's new language, until the next title or map
    // Keys already logged as missing, so that a text asked for again and again is logged once.
    std::set<std::string> reported;
};

State& state() {
    static State s;
    return s;
}

// Makes codes comparable whatever their case or separator: "pt_BR" becomes "pt-br". The cast to
// unsigned char is needed because tolower() is undefined for negative values other than EOF.
std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
}

std::string tableFile(int index) { return std::string("lang/") + kLanguages[static_cast<size_t>(index)].code + ".txt"; }

std::string joined(const std::string& dir, const std::string& sub) {
    if (dir.empty()) return sub;
    return dir.back() == '/' ? dir + sub : dir + "/" + sub;
}

}  // namespace

const std::vector<GameTexts::Language>& GameTexts::languages() { return kLanguages; }

// Compares whole codes: "PT_br" gives 5, but a bare "pt" gives -1.
int GameTexts::indexOf(const std::string& code) {
    const std::string want = lowered(code);
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (lowered(kLanguages[i].code) == want) return static_cast<int>(i);
    return -1;
}

// Drops the region, so "de-AT" is looked up as "de" and gives 1. Portuguese and Chinese need their
// own branches because their codes in the list carry a suffix that a bare language never equals.
int GameTexts::matchLocale(const std::string& locale) {
    const std::string l = lowered(locale);
    const std::string lang = l.substr(0, l.find('-'));
    if (lang == "pt") return indexOf("pt-BR");  // Brazilian Portuguese reads better than English in Portugal too
    if (lang == "zh") {
        // Traditional Chinese is another script: not offered.
        const bool traditional = l.find("hant") != std::string::npos || l.find("-tw") != std::string::npos ||
                                 l.find("-hk") != std::string::npos || l.find("-mo") != std::string::npos;
        // An explicit "hans" outweighs the region: "zh-Hans-HK" is offered Simplified Chinese,
        // while "zh-Hant" and "zh-TW" give -1, and the caller goes on to the player's next locale.
        return traditional && l.find("hans") == std::string::npos ? -1 : indexOf("zh-Hans");
    }
    if (lang.empty()) return -1;
    return indexOf(lang);
}

void GameTexts::setPlatformLocales(std::vector<std::string> locales) { state().platform = std::move(locales); }

void GameTexts::setPlatformLocaleSource(std::function<std::vector<std::string>()> source) {
    state().platformSource = std::move(source);
}

void GameTexts::platformLocalesChanged() {
    State& s = state();
    if (s.platformSource) s.platform = s.platformSource();
    const int want = preferredLanguage();
    // Going back to the language in use cancels a switch that was still waiting. With a forced or
    // stored language the platform's answer doesn't alter `want`.
    s.pending = want == s.current ? -1 : want;
    if (s.pending >= 0) log("texts: the platform now asks for %s", kLanguages[static_cast<size_t>(want)].code);
}

void GameTexts::usePendingLanguage() {
    State& s = state();
    if (s.pending < 0) return;
    const int want = s.pending;
    s.pending = -1;
    use(want);
}

// Takes effect at the next preferredLanguage(), not at once. An empty code lifts the force, and so
// does an unknown one, so preferredLanguage() can rely on indexOf() finding it.
void GameTexts::setForcedLanguage(const std::string& code) {
    if (!code.empty() && indexOf(code) < 0) {
        log("texts: no language \"%s\"; the game picks its own", code.c_str());
        state().forced.clear();
        return;
    }
    state().forced = code;
}

const std::string& GameTexts::forcedLanguage() { return state().forced; }

// -1 means "follow the platform", whether chosen or never stored. The index is checked because it
// selects an entry of kLanguages directly: with 13 languages, 12 is the last one accepted.
int GameTexts::storedChoice() {
    const int stored = PlayerState::readInt(kChoiceKey, -1);
    if (stored < -1 || stored >= static_cast<int>(kLanguages.size())) {
        log("texts: the stored language %d is not one the game has; it follows the platform", stored);
        return -1;
    }
    return stored;
}

int GameTexts::preferredLanguage() {
    if (!state().forced.empty()) return indexOf(state().forced);
    const int stored = storedChoice();
    if (stored >= 0) return stored;
    // The platform's order decides: for "sv-SE", "de-AT" the first has no match and German is
    // taken.
    for (const std::string& locale : state().platform) {
        const int i = matchLocale(locale);
        if (i >= 0) return i;
    }
    return 0;
}

void GameTexts::chooseAtLaunch() {
    State& s = state();
    if (s.platformSource) s.platform = s.platformSource();
    use(preferredLanguage());
}

void GameTexts::storeChoice(int index) {
    if (index < -1 || index >= static_cast<int>(kLanguages.size())) {
        log("texts: no language %d to choose", index);
        return;
    }
    PlayerState::writeInt(kChoiceKey, index);
    // Not use(index): -1 must first be resolved through the platform's locales, and a forced
    // language still wins over the choice just stored.
    use(preferredLanguage());
}

void GameTexts::load(int index) {
    State& s = state();
    if (!s.englishRead) {
        s.englishRead = true;
        s.english.load(tableFile(0));
    }
    // For English this table stays empty, so each lookup falls through to the English one.
    s.table.clear();
    if (index > 0) s.table.load(tableFile(index));
}

bool GameTexts::use(int index) {
    State& s = state();
    const bool known = index >= 0 && index < static_cast<int>(kLanguages.size());
    if (!known) {
        log("texts: no language %d; the game speaks English", index);
        index = 0;
    }
    // Must be worked out before s.current is overwritten below.
    const bool changed = index != s.current;
    s.pending = -1;
    load(index);
    s.current = index;

    // The language's art first on every asset path, then the paths as they were.
    FileUtils& files = FileUtils::instance();
    // The paths without the previous language's folders; otherwise each switch would stack another
    // set. From "a/lang/de", "a" this keeps "a", and French then makes "a/lang/fr", "a".
    std::vector<std::string> paths;
    for (const std::string& p : files.searchPaths())
        if (std::find(s.overlay.begin(), s.overlay.end(), p) == s.overlay.end()) paths.push_back(p);
    s.overlay.clear();
    if (index > 0) {
        const std::string sub = std::string("lang/") + kLanguages[static_cast<size_t>(index)].code;
        for (const std::string& p : paths) s.overlay.push_back(joined(p, sub));
    }
    std::vector<std::string> all = s.overlay;
    all.insert(all.end(), paths.begin(), paths.end());
    if (all != files.searchPaths()) files.setSearchPaths(all);
    if (changed) {
        // Pictures drawn in the other language must not come back from the
        // caches, which know them by file name alone: the caches forget them
        // all (what is on screen keeps its own), and the next load finds the
        // new language's files.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }
    // False tells the caller that English was used in place of an unknown index.
    return known;
}

void GameTexts::forget() {
    State& s = state();
    FileUtils& files = FileUtils::instance();
    // The overlay is the only record of which paths use() added, so they are taken out before the
    // state is reset.
    std::vector<std::string> paths;
    for (const std::string& p : files.searchPaths())
        if (std::find(s.overlay.begin(), s.overlay.end(), p) == s.overlay.end()) paths.push_back(p);
    if (paths != files.searchPaths()) files.setSearchPaths(paths);
    s = State();
}

int GameTexts::current() { return state().current < 0 ? 0 : state().current; }

const GameTexts::Language& GameTexts::currentLanguage() { return kLanguages[static_cast<size_t>(current())]; }

const std::string& GameTexts::get(const char* key) {
    State& s = state();
    // Leaves s.current at -1, so a later use() still counts as a change.
    if (s.current < 0 && !s.englishRead) load(0);  // a test or tool that never chose: English
    if (const std::string* t = s.table.find(key)) return *t;
    if (const std::string* t = s.english.find(key)) return *t;
    // Map nodes never move, so the returned reference stays valid as more keys are added.
    static std::map<std::string, std::string> shown;
    if (s.reported.insert(key).second) log("texts: no text \"%s\" in English", key);
    return shown.emplace(key, key).first->second;
}

std::string GameTexts::format(const char* key, const std::vector<std::pair<std::string, std::string>>& values) {
    return StringTable::fill(get(key), values);
}

// Russian gives "one" for 1 and 21, "few" for 22 and "many" for 11 to 14; Polish differs in that
// 21 is "many". French counts 0 as "one".
const char* GameTexts::pluralForm(const std::string& code, int n) {
    const std::string lang = lowered(code).substr(0, lowered(code).find('-'));
    const int n10 = std::abs(n) % 10, n100 = std::abs(n) % 100;
    if (lang == "ja" || lang == "ko" || lang == "zh") return "other";
    if (lang == "fr") return n == 0 || n == 1 ? "one" : "other";
    if (lang == "ru") {
        if (n10 == 1 && n100 != 11) return "one";
        if (n10 >= 2 && n10 <= 4 && (n100 < 12 || n100 > 14)) return "few";
        return "many";
    }
    if (lang == "pl") {
        if (n == 1) return "one";
        if (n10 >= 2 && n10 <= 4 && (n100 < 12 || n100 > 14)) return "few";
        return "many";
    }
    return n == 1 ? "one" : "other";
}

// Must list exactly the forms pluralForm() can return for the same code; change both together.
std::vector<std::string> GameTexts::pluralForms(const std::string& code) {
    const std::string lang = lowered(code).substr(0, lowered(code).find('-'));
    if (lang == "ja" || lang == "ko" || lang == "zh") return {"other"};
    if (lang == "ru" || lang == "pl") return {"one", "few", "many"};
    return {"one", "other"};
}

// In Russian, 3 looks up the key with ".few" added. If the table lacks it, get() looks for that
// same form in English, not for ".other".
std::string GameTexts::count(const char* key, int n) {
    const std::string full = std::string(key) + "." + pluralForm(currentLanguage().code, n);
    return format(full.c_str(), {{"n", std::to_string(n)}});
}

const char* GameTexts::font() { return currentLanguage().font; }

// Turkish writes the sign first: "%50" instead of "50%".
std::string GameTexts::percent(int value) {
    const std::string n = std::to_string(value);
    return std::string(currentLanguage().code) == "tr" ? "%" + n : n + "%";
}

// 3.14159 with 2 places gives "3.14" in English and "3,14" in German. Places outside 0 to 6 are
// clamped, and thousands are not grouped.
std::string GameTexts::decimal(double value, int places) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%.*f", std::clamp(places, 0, 6), value);
    std::string s = text;
    std::replace(s.begin(), s.end(), '.', currentLanguage().decimal);
    return s;
}
