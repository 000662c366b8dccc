#pragma once
// The desktop's billing and advert service: diamond packs for no money, in a
// sheet that says so, through the same credit-once path as on a phone.
//
// It keeps what a billing service keeps, in a store file of its own next to the
// player's ("meadow-sandbox-billing.sqlite"): the purchases not consumed yet and
// the tokens consumed. So a purchase outlives a crash of the game as it would on
// a phone: every purchase still open is reported again when the sandbox starts,
// and it is consumed only once the game answered that its diamonds are stored.
//
// Constructing one installs it as the StorePlatform and reports the open
// purchases; destroying it takes it away again. One at a time.
#include <string>
#include <vector>

#include "StorePlatform.h"
#include "engine/KeyValueStore.h"

class SandboxStore : public StorePlatform {
public:
    static constexpr const char* kFileName = "meadow-sandbox-billing.sqlite";
    // The purchase sheet, on the store layer (or the running scene without one).
    static constexpr int kSheetTag = 19, kSheetZ = 40;

    // Keeps its file in `dir` (a store that cannot be opened keeps its purchases
    // in memory for this run, with one log line).
    explicit SandboxStore(const std::string& dir);
    ~SandboxStore() override;
    SandboxStore(const SandboxStore&) = delete;
    SandboxStore& operator=(const SandboxStore&) = delete;

    void showAdvert() override;
    void openBillingStore() override;
    // The sandbox's purchase sheet for the pack: Buy makes a purchase with a
    // fresh token, Cancel makes none.
    void startPurchase(int pack) override;
    std::string notice() const override;

    // As the billing service does when a purchase of `pack` goes through: the
    // purchase is kept as open, reported to the game, and consumed when the
    // game has credited it. A token already consumed is consumed once only. A
    // purchase that cannot be kept on disk is refused (nothing is charged);
    // one the game refuses is recorded as refused and not reported again.
    void purchase(const std::string& token, int pack);
    // Reports every open purchase again, as the billing service does at start.
    void reportOpenPurchases();
    // The consumed tokens, first consumed first.
    std::vector<std::string> consumedTokens();
    // The digests (purchaseTokenDigest) of the purchases the game refused, in byte order.
    std::vector<std::string> refusedTokens();

private:
    void report(const std::string& token, int pack);
    void refuse(const std::string& token, int pack);
    void consume(const std::string& token);
    std::string freshToken();
    void closeSheet();

    engine::KeyValueStore m_billing;
};
