/*
 * Holds the process-wide store platform and purchase-step hook, and turns tokens and step names
 * into text. The platform is a borrowed pointer: its owner must uninstall it before destroying it.
 */
#include "StorePlatform.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace {

StorePlatform* g_platform = nullptr;
std::atomic<PurchaseSteps::Hook> g_hook{nullptr};

constexpr PurchaseStep kSteps[] = {PurchaseStep::BeforeCommit, PurchaseStep::AfterCommit, PurchaseStep::BeforeConsume};

}  // namespace

void StorePlatform::install(StorePlatform* platform) { g_platform = platform; }

StorePlatform* StorePlatform::installed() { return g_platform; }

std::string purchaseTokenDigest(const std::string& token) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    // Read as unsigned, so bytes from 0x80 up are not sign-extended into the upper bits of the
    // hash.
    for (unsigned char c : token) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char text[48] = {};
    // Dropping 16 of the 64 bits leaves 48, which is exactly 12 hex digits.
    std::snprintf(text, sizeof text, "%012llx (%zu bytes)", static_cast<unsigned long long>(h >> 16), token.size());
    return text;
}

namespace PurchaseSteps {

void setHook(Hook hook) { g_hook.store(hook); }

void reach(PurchaseStep step) {
    if (Hook hook = g_hook.load()) hook(step);
}

const char* name(PurchaseStep step) {
    switch (step) {
        case PurchaseStep::BeforeCommit:
            return "before-commit";
        case PurchaseStep::AfterCommit:
            return "after-commit";
        case PurchaseStep::BeforeConsume:
            return "before-consume";
    }
    return "?";
}

// An unknown name leaves step untouched. A new step needs an entry in kSteps as well as in name()
// to be found here.
bool parse(const std::string& text, PurchaseStep& step) {
    for (PurchaseStep s : kSteps) {
        if (text == name(s)) {
            step = s;
            return true;
        }
    }
    return false;
}

}  // namespace PurchaseSteps
