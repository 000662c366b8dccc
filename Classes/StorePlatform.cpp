/*
 * Holds two process-wide slots, the installed platform and the step hook, and turns purchase steps
 * into text and back. Parsing compares against the names that name() gives, so the two directions
 * cannot drift apart.
 */
#include "StorePlatform.h"

#include <atomic>

namespace {

StorePlatform* g_platform = nullptr;
std::atomic<PurchaseSteps::Hook> g_hook{nullptr};

constexpr PurchaseStep kSteps[] = {PurchaseStep::BeforeCommit, PurchaseStep::AfterCommit, PurchaseStep::BeforeConsume};

}  // namespace

void StorePlatform::install(StorePlatform* platform) { g_platform = platform; }

StorePlatform* StorePlatform::installed() { return g_platform; }

namespace PurchaseSteps {

void setHook(Hook hook) { g_hook.store(hook); }

void reach(PurchaseStep step) {
    // Loaded once into a local, so clearing the hook between the test and the call cannot lead to
    // a call through null.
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
