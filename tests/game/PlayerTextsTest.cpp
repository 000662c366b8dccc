// The sentences the game writes itself, from the shipped tables: each count in
// its language's plural form, every slot filled, the booster a wrong number
// names, and the heart countdown's clock.
#include <gtest/gtest.h>

#include <string>

#include "GameTexts.h"
#include "PlayerTexts.h"
#include "support/GameFixture.h"

namespace {

class PlayerTextsTest : public test::GameTest {
protected:
    // ASSERT_TRUE returns from this helper alone, so a language code that isn't found is recorded
    // as a failure but the calling test goes on. The language stays set until the next call.
    void speak(const char* code) { ASSERT_TRUE(GameTexts::use(GameTexts::indexOf(code))) << code; }
};

TEST_F(PlayerTextsTest, CountsTakeTheLanguagesPluralFormAndEverySlotIsFilled) {
    using PlayerTexts::ShortFor;
    // The text is a function and not a ready string, because the sentence has to be made after its
    // row's language is set. The counts are picked where plural forms part: Russian 2 gives
    // "алмаза", 21 goes back to the singular "алмаз" and 5 gives "ходов", while French counts 0 as
    // singular. Turkish puts the coins before the diamonds, so slots can't be filled by their
    // order in the sentence.
    const struct {
        const char* code;
        std::string (*text)();
        const char* expected;
    } cases[] = {
        {"en", [] { return PlayerTexts::shortOfDiamonds(1, ShortFor::Heart); }, "You need 1 more diamond for a heart"},
        {"en", [] { return PlayerTexts::shortOfDiamonds(3, ShortFor::Coins, 3000); },
         "You need 3 more diamonds for 3000 coins"},
        {"en", [] { return PlayerTexts::fewMovesLeft(1); }, "1 move left!"},
        {"en", [] { return PlayerTexts::forDiamonds(12); }, "for 12 diamonds"},
        {"ru", [] { return PlayerTexts::shortOfDiamonds(2, ShortFor::Gate); },
         "Нужно ещё 2 алмаза, чтобы открыть ворота"},
        {"ru", [] { return PlayerTexts::shortOfDiamonds(21, ShortFor::Coins, 10000); },
         "Нужен ещё 21 алмаз на 10000 монет"},
        {"ru", [] { return PlayerTexts::buyCoins(1000); }, "Купить 1000 монет?"},
        {"ru", [] { return PlayerTexts::fewMovesLeft(5); }, "Осталось 5 ходов!"},
        {"pl", [] { return PlayerTexts::forDiamonds(22); }, "za 22 diamenty"},
        {"pl", [] { return PlayerTexts::coinsBought(3000); }, "3000 monet dla ciebie"},
        {"fr", [] { return PlayerTexts::shortOfDiamonds(0, ShortFor::Heart); }, "Il te manque 0 diamant pour un cœur"},
        {"de", [] { return PlayerTexts::boosterInHand(2, 1); }, "Wind: räumt eine ganze Reihe ab. Du hast 1."},
        {"tr", [] { return PlayerTexts::shortOfDiamonds(4, ShortFor::Coins, 1000); },
         "1000 altın için 4 elmas daha gerekiyor"},
        {"ja", [] { return PlayerTexts::shortOfDiamonds(7, ShortFor::Heart); }, "ハートには、ダイヤがあと7個必要です"},
    };
    for (const auto& c : cases) {
        speak(c.code);
        const std::string text = c.text();
        EXPECT_EQ(text, c.expected) << c.code;
        // Checked apart from the expected text, so a brace copied into the table by mistake fails
        // too.
        EXPECT_EQ(text.find('{'), std::string::npos) << c.code << ": a slot left open in " << text;
    }
}

TEST_F(PlayerTextsTest, EachBoosterHasItsOwnSentencesAndAWrongNumberNamesTheFirst) {
    speak("en");
    EXPECT_EQ(PlayerTexts::useBooster(4), "Use the rainbow? It clears all pieces of a kind.");
    EXPECT_EQ(PlayerTexts::boostersBought(4), "3 rainbows are yours");
    EXPECT_EQ(PlayerTexts::getThree(5), "Get 3 sets of five moves: each adds five moves");
    // 0 and 6 lie just outside the range 1 to 5 on either side, and -1 is a negative number. They
    // are compared with booster 1's own sentences, so rewording those doesn't touch this check.
    for (int wrong : {0, 6, -1}) {
        EXPECT_EQ(PlayerTexts::useBooster(wrong), PlayerTexts::useBooster(1)) << wrong;
        EXPECT_EQ(PlayerTexts::boosterInHand(wrong, 2), PlayerTexts::boosterInHand(1, 2)) << wrong;
    }
    // Five boosters, five different questions in every language.
    for (const GameTexts::Language& l : GameTexts::languages()) {
        speak(l.code);
        // Starting b at a + 1 compares each pair once, ten pairs for a language, and no booster
        // with itself.
        for (int a = 1; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b) EXPECT_NE(PlayerTexts::useBooster(a), PlayerTexts::useBooster(b)) << l.code;
    }
}

TEST_F(PlayerTextsTest, TheNextHeartsClockShowsMinutesAndTwoDigitsOfSeconds) {
    speak("en");
    EXPECT_EQ(PlayerTexts::nextFreeHeart(4, 5), "Next free heart in 4:05");
    EXPECT_EQ(PlayerTexts::nextFreeHeart(29, 59), "Next free heart in 29:59");
    // The two parts are limited separately: -3 minutes becomes 0 and 75 seconds becomes 59.
    // Nothing is carried over, or 75 seconds would read 1:15.
    EXPECT_EQ(PlayerTexts::nextFreeHeart(-3, 75), "Next free heart in 0:59") << "a broken timer still reads as a clock";
    speak("zh-Hans");
    EXPECT_EQ(PlayerTexts::nextFreeHeart(0, 9), "0:09 后获得下一颗免费爱心") << "the clock where the language puts it";
}

}  // namespace
