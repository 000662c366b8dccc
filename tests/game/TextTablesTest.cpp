// The string tables as shipped (assets/lang): one per language the game
// offers and no other, each with exactly the texts English has (every plural
// form its language needs), the same {slots}, well-formed; every English text
// used by the game or its art, and every text the code asks for in English.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "GameTexts.h"
#include "engine/StringTable.h"

using engine::StringTable;

namespace {

const std::string kDir = std::string(MEADOW_SOURCE_DIR) + "/assets/lang";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

StringTable table(const std::string& code) {
    StringTable t;
    EXPECT_TRUE(t.parse(readFile(kDir + "/" + code + ".txt"), code + ".txt")) << code;
    return t;
}

const std::set<std::string> kPluralForms = {"one", "few", "many", "other"};

// "count.diamonds.one" -> "count.diamonds"; "" for a key that is no plural form.
std::string pluralFamily(const std::string& key) {
    const size_t dot = key.rfind('.');
    if (dot == std::string::npos || !kPluralForms.count(key.substr(dot + 1))) return "";
    return key.substr(0, dot);
}

std::multiset<std::string> slotsOf(const std::string& text) {
    const std::vector<std::string> s = StringTable::slots(text);
    return std::multiset<std::string>(s.begin(), s.end());
}

// The keys a table must have to stand beside English in `code`.
std::set<std::string> keysWanted(const StringTable& english, const std::string& code) {
    std::set<std::string> out;
    for (const auto& e : english.entries()) {
        const std::string family = pluralFamily(e.first);
        if (family.empty()) {
            out.insert(e.first);
            continue;
        }
        for (const std::string& form : GameTexts::pluralForms(code)) out.insert(family + "." + form);
    }
    return out;
}

TEST(TextTables, EveryLanguageOfTheGameHasATableAndEveryTableIsALanguageOfTheGame) {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(kDir))
        if (e.path().extension() == ".txt") files.insert(e.path().stem().string());
    std::set<std::string> offered;
    for (const GameTexts::Language& l : GameTexts::languages()) offered.insert(l.code);
    EXPECT_EQ(files, offered);
    EXPECT_EQ(GameTexts::languages().size(), 13u);
    EXPECT_STREQ(GameTexts::languages()[0].code, "en") << "English is the source and index 0";
}

TEST(TextTables, EachTableHasExactlyTheTextsEnglishHasWithTheSameSlots) {
    const StringTable english = table("en");
    ASSERT_GT(english.size(), 50u);
    for (const GameTexts::Language& l : GameTexts::languages()) {
        const StringTable t = table(l.code);
        const std::set<std::string> wanted = keysWanted(english, l.code);
        for (const std::string& key : wanted) EXPECT_TRUE(t.has(key)) << l.code << " lacks " << key;
        for (const auto& e : t.entries()) {
            EXPECT_TRUE(wanted.count(e.first)) << l.code << " has " << e.first << ", which English no longer has";
            EXPECT_FALSE(e.second.empty()) << l.code << " " << e.first;
            // A translation fills the same slots as the English it stands for.
            const std::string family = pluralFamily(e.first);
            const std::string* source = english.find(family.empty() ? e.first : family + ".other");
            if (source) EXPECT_EQ(slotsOf(e.second), slotsOf(*source)) << l.code << " " << e.first << ": " << e.second;
        }
        const std::string* name = t.find("language.name");
        ASSERT_NE(name, nullptr) << l.code;
        EXPECT_EQ(*name, l.name) << "the language list names " << l.code << " as its own table does";
    }
}

// The check above finds what it should: a table with a text missing, one that
// English no longer has, a wrong plural form and a changed slot.
TEST(TextTables, TheCheckCatchesMissingStaleAndMismatchedTexts) {
    StringTable english, russian;
    ASSERT_TRUE(english.parse("a = A\ncount.x.one = {n} x\ncount.x.other = {n} xs\nb = {price} now\n", "en"));
    ASSERT_TRUE(russian.parse("count.x.one = {n} х\ncount.x.other = {n} хи\nb = {cost}\nold = gone\n", "ru"));
    const std::set<std::string> wanted = keysWanted(english, "ru");
    EXPECT_EQ(wanted, (std::set<std::string>{"a", "b", "count.x.one", "count.x.few", "count.x.many"}));
    std::set<std::string> stale, missing;
    for (const auto& e : russian.entries())
        if (!wanted.count(e.first)) stale.insert(e.first);
    for (const std::string& k : wanted)
        if (!russian.has(k)) missing.insert(k);
    EXPECT_EQ(stale, (std::set<std::string>{"count.x.other", "old"}));
    EXPECT_EQ(missing, (std::set<std::string>{"a", "count.x.few", "count.x.many"}));
    EXPECT_NE(slotsOf(*russian.find("b")), slotsOf(*english.find("b")));
}

// Quoted texts in the game's and the art's sources that look like keys of the table.
std::set<std::string> keysInSources() {
    const std::regex key("\"([a-z]+(\\.[a-z]+)+)\"");
    const std::set<std::string> files = {"png", "plist", "mp3", "json",   "tmx",   "txt", "ttf",
                                         "otf", "ccz",   "tsx", "sqlite", "chars", "so", "replay", "patch"};
    std::set<std::string> found;
    for (const char* dir : {"Classes", "tools/assetgen", "desktop", "start"}) {
        for (const auto& e : std::filesystem::directory_iterator(std::string(MEADOW_SOURCE_DIR) + "/" + dir)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = readFile(e.path().string());
            for (std::sregex_iterator m(text.begin(), text.end(), key), end; m != end; ++m) {
                const std::string k = (*m)[1];
                if (!files.count(k.substr(k.rfind('.') + 1))) found.insert(k);
            }
        }
    }
    return found;
}

TEST(TextTables, EveryEnglishTextIsUsedAndEveryTextTheCodeAsksForIsThere) {
    const StringTable english = table("en");
    const std::set<std::string> used = keysInSources();
    for (const auto& e : english.entries()) {
        if (e.first == "language.name") continue;  // each table's own name, checked against the list above
        const std::string family = pluralFamily(e.first);
        EXPECT_TRUE(used.count(family.empty() ? e.first : family)) << e.first << " is used nowhere";
    }
    for (const std::string& k : used) {
        bool known = english.has(k);
        for (const std::string& form : kPluralForms) known = known || english.has(k + "." + form);
        EXPECT_TRUE(known) << "the code asks for " << k << ", which English does not have";
    }
}

TEST(TextTables, TheAndroidAppOffersTheGamesLanguagesToTheSystem) {
    const std::string config =
        readFile(std::string(MEADOW_SOURCE_DIR) + "/android/app/src/main/res/xml/locales_config.xml");
    std::set<std::string> declared;
    const std::regex locale("<locale android:name=\"([^\"]+)\"");
    for (std::sregex_iterator m(config.begin(), config.end(), locale), end; m != end; ++m) declared.insert((*m)[1]);
    std::set<std::string> offered;
    for (const GameTexts::Language& l : GameTexts::languages()) offered.insert(l.code);
    EXPECT_EQ(declared, offered);
    const std::string manifest = readFile(std::string(MEADOW_SOURCE_DIR) + "/android/app/src/main/AndroidManifest.xml");
    EXPECT_NE(manifest.find("android:localeConfig=\"@xml/locales_config\""), std::string::npos);
}

}  // namespace
