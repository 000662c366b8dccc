// The game's words in the player's language: which language is picked (the
// command line, the player's stored choice, the platform's locales, English),
// how a platform locale finds its table, plural forms, numbers, the fallback to
// English, and the art of the language first on the search paths.
#include <gtest/gtest.h>

#include <fstream>

#include "GameTexts.h"
#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Checks the language layer through its static calls: choosing a language, matching locales,
// plural and number forms, the fallback for missing texts, and the search paths for art. The
// language in use is shared state, so a call to use or storeChoice holds for the lines after it,
// and the order of calls inside a test matters. Indexes are looked up by code, apart from 0, which
// is English. Where a test needs known words, it writes its own small tables into the assets
// folder before the language is used.
class GameTextsTest : public test::GameTest {
protected:
    int index(const char* code) { return GameTexts::indexOf(code); }
    void writeTable(const std::string& code, const std::string& text) {
        // A linked folder is replaced by a real one: removing a symbolic link leaves its target
        // alone, whereas writing through it would change the tables it points to.
        if (std::filesystem::is_symlink(assets.path() + "/lang")) std::filesystem::remove(assets.path() + "/lang");
        std::filesystem::create_directories(assets.path() + "/lang");
        // The temporary stream closes at the end of the statement, so the table is on disk before
        // the caller reads it. An older table of the same code is overwritten.
        std::ofstream(assets.path() + "/lang/" + code + ".txt") << text;
    }
};

// Case and the separator make no difference, and a region without its own table falls to its
// language: pt-PT gets pt-BR. Traditional Chinese is the exception and finds nothing rather than
// the Simplified table.
TEST_F(GameTextsTest, APlatformLocaleFindsTheLanguageItsPlayersRead) {
    const struct {
        const char* locale;
        const char* language;  // "" for none
    } cases[] = {
        {"de-AT", "de"},    {"de_CH", "de"},    {"EN-us", "en"},      {"fr", "fr"},
        {"pt-PT", "pt-BR"}, {"pt_BR", "pt-BR"}, {"zh-CN", "zh-Hans"}, {"zh-Hans-SG", "zh-Hans"},
        {"zh", "zh-Hans"},  {"zh-TW", ""},      {"zh-Hant-HK", ""},   {"sv-SE", ""},
        {"", ""},           {"tr-TR", "tr"},    {"ja-JP", "ja"},      {"ko-KR", "ko"},
        {"nl-BE", "nl"},    {"es-419", "es"},
    };
    // An empty language in the table stands for an expected -1; the test on its first character
    // sees the terminating zero.
    for (const auto& c : cases)
        EXPECT_EQ(GameTexts::matchLocale(c.locale), *c.language ? index(c.language) : -1) << c.locale;
}

TEST_F(GameTextsTest, TheCommandLineThenTheStoredChoiceThenThePlatformThenEnglish) {
    EXPECT_EQ(GameTexts::preferredLanguage(), 0) << "nothing asked: English";
    // Swedish has no table and is passed over, so Russian wins although German is also spoken by
    // the game.
    GameTexts::setPlatformLocales({"sv-SE", "ru-RU", "de-DE"});
    EXPECT_EQ(GameTexts::preferredLanguage(), index("ru")) << "the first locale the game speaks";
    GameTexts::storeChoice(index("ja"));
    EXPECT_EQ(PlayerState::readInt(GameTexts::kChoiceKey, -9), index("ja"));
    EXPECT_EQ(GameTexts::preferredLanguage(), index("ja"));
    EXPECT_EQ(GameTexts::current(), index("ja")) << "a choice is used at once";
    GameTexts::setForcedLanguage("pt-BR");
    EXPECT_EQ(GameTexts::preferredLanguage(), index("pt-BR"));
    // Both stronger sources must go, the forced code with "" and the stored choice with -1, before
    // the platform's language shows through again.
    GameTexts::setForcedLanguage("");
    GameTexts::storeChoice(-1);
    EXPECT_EQ(GameTexts::preferredLanguage(), index("ru")) << "back to following the platform";

    test::LogCapture log;
    GameTexts::setForcedLanguage("xx");
    EXPECT_EQ(log.count("no language \"xx\""), 1u);
    EXPECT_EQ(GameTexts::preferredLanguage(), index("ru")) << "an unknown code changes nothing";
    // Written straight to the player's state, since 99 is the index of no language. The one call
    // after it accounts for the one log line expected below.
    PlayerState::writeInt(GameTexts::kChoiceKey, 99);
    EXPECT_EQ(GameTexts::preferredLanguage(), index("ru")) << "a stored choice the game does not have";
    EXPECT_EQ(log.count("stored language 99"), 1u);
}

TEST_F(GameTextsTest, ThePlatformsNewLanguageReachesAPlayerWhoFollowsIt) {
    std::vector<std::string> locales = {"fr-FR"};
    // The source captures the vector by reference, so assigning to locales changes what the game
    // reads the next time it asks.
    GameTexts::setPlatformLocaleSource([&] { return locales; });
    GameTexts::chooseAtLaunch();
    EXPECT_EQ(GameTexts::get("button.no"), "Non");
    locales = {"it-IT"};
    GameTexts::platformLocalesChanged();
    EXPECT_EQ(GameTexts::current(), index("fr")) << "a level in play keeps its words and its art";
    GameTexts::usePendingLanguage();  // the next title or map
    EXPECT_EQ(GameTexts::get("button.no"), "No");
    EXPECT_EQ(GameTexts::current(), index("it"));
    GameTexts::usePendingLanguage();
    EXPECT_EQ(GameTexts::current(), index("it")) << "used once";
    GameTexts::storeChoice(index("de"));
    locales = {"es-ES"};
    GameTexts::platformLocalesChanged();
    GameTexts::usePendingLanguage();
    EXPECT_EQ(GameTexts::current(), index("de")) << "the player's own choice stands";
}

TEST_F(GameTextsTest, PluralFormsFollowEachLanguagesRule) {
    const struct {
        const char* code;
        int n;
        const char* form;
    } cases[] = {
        {"en", 0, "other"},  {"en", 1, "one"},     {"en", 2, "other"},  {"de", 1, "one"},   {"fr", 0, "one"},
        {"fr", 1, "one"},    {"fr", 2, "other"},   {"ru", 1, "one"},    {"ru", 2, "few"},   {"ru", 4, "few"},
        {"ru", 5, "many"},   {"ru", 11, "many"},   {"ru", 12, "many"},  {"ru", 21, "one"},  {"ru", 22, "few"},
        {"ru", 111, "many"}, {"ru", 1257, "many"}, {"pl", 1, "one"},    {"pl", 2, "few"},   {"pl", 12, "many"},
        {"pl", 21, "many"},  {"pl", 22, "few"},    {"pl", 105, "many"}, {"ja", 1, "other"}, {"zh-Hans", 1, "other"},
        {"tr", 1, "one"},    {"pt-BR", 1, "one"},
    };
    // The Russian and Polish rows differ at 21: Russian goes by the last digit and says "one",
    // Polish keeps "one" for 1 alone and says "many".
    for (const auto& c : cases) EXPECT_STREQ(GameTexts::pluralForm(c.code, c.n), c.form) << c.code << " " << c.n;

    GameTexts::use(index("ru"));
    // 52 ends in 2 and is not 12, so it takes "few"; 105 ends in 5 and takes "many".
    EXPECT_EQ(GameTexts::count("count.diamonds", 52), "52 алмаза");
    EXPECT_EQ(GameTexts::count("count.diamonds", 105), "105 алмазов");
    EXPECT_EQ(GameTexts::count("count.diamonds", 1), "1 алмаз");
    GameTexts::use(index("pl"));
    EXPECT_EQ(GameTexts::count("count.diamonds", 556), "556 diamentów");
    GameTexts::use(0);
    EXPECT_EQ(GameTexts::count("count.diamonds", 1), "1 diamond");
    EXPECT_EQ(GameTexts::count("count.diamonds", 10), "10 diamonds");
}

TEST_F(GameTextsTest, NumbersAndSlotsAreWrittenAsTheLanguageWritesThem) {
    GameTexts::use(index("de"));
    EXPECT_EQ(GameTexts::decimal(0.99, 2), "0,99");
    // Slots are filled by name, and the price goes in as the finished text it is.
    EXPECT_EQ(GameTexts::format("sandbox.what", {{"diamonds", "52 Diamanten"}, {"price", "2,99 €"}}),
              "52 Diamanten für 2,99 €");
    GameTexts::use(index("tr"));
    EXPECT_EQ(GameTexts::format("sandbox.what", {{"diamonds", "52 elmas"}, {"price", "₺34,99"}}),
              "₺34,99 karşılığında 52 elmas")
        << "the words go in the language's own order";
    EXPECT_EQ(GameTexts::percent(148), "%148") << "Turkish puts the sign first";
    GameTexts::use(index("ja"));
    EXPECT_EQ(GameTexts::decimal(1.5, 2), "1.50");
    EXPECT_STREQ(GameTexts::font(), "fonts/NotoSansCJKjp-Meadow.otf");
    EXPECT_EQ(GameTexts::percent(148), "148%");
    GameTexts::use(0);
    EXPECT_STREQ(GameTexts::font(), "Arial");
    EXPECT_EQ(GameTexts::percent(0), "0%");
}

TEST_F(GameTextsTest, AMissingTextFallsBackToEnglishAndAnUnknownOneShowsItsKey) {
    writeTable("en", "a = Apple\nb = Bee\n");
    writeTable("de", "a = Apfel\n");
    // Drops the tables already read, so that the ones just written take their place.
    GameTexts::forget();
    GameTexts::use(index("de"));
    EXPECT_EQ(GameTexts::get("a"), "Apfel");
    EXPECT_EQ(GameTexts::get("b"), "Bee");
    test::LogCapture log;
    EXPECT_EQ(GameTexts::get("c"), "c");
    EXPECT_EQ(GameTexts::get("c"), "c");
    EXPECT_EQ(log.count("no text \"c\""), 1u) << "said once";

    // A damaged table keeps what it read before the fault, and says where it is.
    writeTable("fr", "a = Pomme\nthis line has no equals sign\nb = Abeille\n");
    GameTexts::use(index("fr"));
    EXPECT_EQ(GameTexts::get("a"), "Pomme");
    EXPECT_EQ(GameTexts::get("b"), "Bee");
    EXPECT_EQ(log.count("fr.txt line 2"), 1u);
}

TEST_F(GameTextsTest, TheLanguagesArtComesFirstOnEverySearchPath) {
    FileUtils& files = FileUtils::instance();
    const std::vector<std::string> base = files.searchPaths();
    GameTexts::use(index("ko"));
    std::vector<std::string> want;
    // A slash is added only where one is needed: "art" gives "art/lang/ko", "art/" gives the same,
    // and an empty path gives "lang/ko".
    for (const std::string& p : base) want.push_back(p + (p.empty() || p.back() == '/' ? "" : "/") + "lang/ko");
    want.insert(want.end(), base.begin(), base.end());
    EXPECT_EQ(files.searchPaths(), want);
    // Twice the base count means the Korean folders were taken out before the Dutch ones went in.
    GameTexts::use(index("nl"));
    EXPECT_EQ(files.searchPaths().size(), base.size() * 2) << "one language's art at a time";
    EXPECT_NE(files.searchPaths()[0].find("lang/nl"), std::string::npos);
    GameTexts::use(0);
    EXPECT_EQ(files.searchPaths(), base) << "English is the art without a subfolder";
}

}  // namespace
