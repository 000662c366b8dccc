#pragma once
// Every text a player reads, in the player's language: one table per language
// ("lang/<code>.txt" on the search paths), English the source. A key that the
// player's table lacks falls back to English, and a key that English lacks
// shows the key itself (logged once), so a missing text is seen, never blank.
//
// The language is, in order: the one asked for on the command line (--lang),
// the player's choice in the options (stored under kChoiceKey as an index into
// languages(), which only ever grows at its end), the platform's preferred
// locales, English. Art painted with words lives per language in
// "lang/<code>/" under every asset directory; use() puts those first on the
// search paths, so a frame name always finds the player's language first and
// English after it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class GameTexts {
public:
    struct Language {
        const char* code;  // BCP 47: "en", "pt-BR", "zh-Hans"
        const char* name;  // in its own words: "Deutsch", "日本語"
        const char* font;  // the label font that draws it ("Arial" is the shipped DejaVu Sans)
        char decimal;      // the decimal separator of its numbers
    };
    static const std::vector<Language>& languages();
    // Index in languages(), -1 when the code is not one of them.
    static int indexOf(const std::string& code);
    // The language for a platform locale ("de-AT", "pt_PT", "zh-Hans-CN",
    // "zh_TW"), -1 when none fits.
    static int matchLocale(const std::string& locale);

    // Set by the host before launch: the platform's preferred locales, best
    // first, or where to ask for them (asked at launch and when they change).
    static void setPlatformLocales(std::vector<std::string> locales);
    static void setPlatformLocaleSource(std::function<std::vector<std::string>()> source);
    // The platform's locales changed: a player who follows them gets the new
    // language when the title or the map is shown next (usePendingLanguage),
    // never in the middle of a level, whose art stays as it was loaded.
    static void platformLocalesChanged();
    // Uses the language the platform changed to, if one waits; the title and
    // the map call it before they load their art.
    static void usePendingLanguage();
    // Set by the host from --lang: overrides the stored choice for this run. An
    // unknown code is logged and ignored.
    static void setForcedLanguage(const std::string& code);
    static const std::string& forcedLanguage();

    // At launch, once the store is open: picks the language (see above) and uses it.
    static void chooseAtLaunch();
    // The language that chooseAtLaunch() would pick now.
    static int preferredLanguage();
    // The stored choice: -1 follows the platform.
    static int storedChoice();
    // Stores the player's choice (-1: follow the platform) and uses it.
    static void storeChoice(int index);

    // Loads the language's table and points the asset search paths at its
    // art; the caches of art already loaded are dropped when it changes.
    // False (logged) for an index out of range, and English is used.
    static bool use(int index);
    static int current();
    static const Language& currentLanguage();

    // The text of `key` in the current language.
    static const std::string& get(const char* key);
    // The text with its {slots} filled.
    static std::string format(const char* key, const std::vector<std::pair<std::string, std::string>>& values);
    // The text for a count: "<key>.one", ".few", ".many" or ".other" as the
    // language's plural rule asks for `n`, with {n} filled.
    static std::string count(const char* key, int n);
    // The plural form a language uses for `n`: "one", "few", "many" or "other".
    static const char* pluralForm(const std::string& code, int n);
    // The plural forms a language's tables must give.
    static std::vector<std::string> pluralForms(const std::string& code);

    // The font for labels in the current language.
    static const char* font();
    // A price or other decimal number as the language writes it ("0.99", "0,99").
    static std::string decimal(double value, int places);
    // A whole percentage with its sign where the language puts it ("148%"; Turkish "%148").
    static std::string percent(int value);

    // Back to no language chosen and no table read (tests, and a host that
    // starts the game again in one process).
    static void forget();

    static constexpr const char* kChoiceKey = "MyLanguageChoice";

private:
    static void load(int index);
};
