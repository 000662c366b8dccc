#pragma once
// The billing and advert service of a host without Java (the desktop's
// sandbox store), what became of a reported purchase, and the steps of one
// purchase at which a crash test may stop the game.
//
// With a platform installed, AdmobHelper's calls out go to it; without one
// (the Android host) they go to the Java side.
#include <string>

class StorePlatform {
public:
    virtual ~StorePlatform() = default;

    virtual void showAdvert() = 0;
    // The platform's own store screen (no game screen opens it).
    virtual void openBillingStore() = 0;
    // Runs the purchase flow of diamond pack 0..4. Nothing is credited here: a
    // bought pack comes back as a report (AdmobHelper::creditPurchase).
    virtual void startPurchase(int pack) = 0;
    // What the diamond page must tell the player about this platform; "" for nothing.
    virtual std::string notice() const { return ""; }

    // The platform in use (not owned); null goes back to the Java side.
    static void install(StorePlatform* platform);
    static StorePlatform* installed();
};

// What became of a reported purchase. The platform consumes the purchase (so
// that it can be bought again) after Credited and CreditedBefore, never
// otherwise. The numbers are also the Java side's.
enum class PurchaseCredit {
    Refused = 0,         // no diamond pack or no usable token: nothing credited
    Credited = 1,        // credited now: the diamonds and the token's record are on disk
    CreditedBefore = 2,  // the token was credited before, and that is on disk
    NotStored = 3,       // credited this run, but not on disk: the purchase must stay open
};

// A purchase token as log lines name it: 12 hex digits of a hash, and its
// length. Tokens are long and come from outside; a whole one in the log would
// be a line of any size (or cut at a NUL, or not text at all).
std::string purchaseTokenDigest(const std::string& token);

// The steps of one purchase, in order: the diamonds and the token's record are
// written, committed together, and then the platform consumes the purchase.
enum class PurchaseStep { BeforeCommit, AfterCommit, BeforeConsume };

namespace PurchaseSteps {

// Called at every step (one hook for the process; null for none). The runner's
// crash points stop the game here.
using Hook = void (*)(PurchaseStep);
void setHook(Hook hook);
void reach(PurchaseStep step);

// "before-commit", "after-commit", "before-consume".
const char* name(PurchaseStep step);
bool parse(const std::string& text, PurchaseStep& step);

}  // namespace PurchaseSteps
