// The native side of org.meadow.game.GameBridge and GameThread, linked into the
// game's library on Android: the load hook that hands the engine its Java VM,
// the native methods through which the host reports a bought diamond pack, the
// price list and whether the advert consent's privacy options must be offered
// (the host calls them on the game's thread: GameBridge does),
// and the wake-up that lets the host's threads hand work to the game's thread.
#include <jni.h>

#include <cstddef>
#include <exception>
#include <string>

#include "AdmobHelper.h"
#include "MyReplayWatch.h"
#include "Replay.h"
#include "engine/Director.h"
#include "engine/Jni.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace {

// A C++ exception must not leave a native method: unwinding into the VM ends
// the process. It is logged, and the host gets the answer that changes nothing
// (a purchase stays open, prices stay as they were).
template <class Answer, class Work>
Answer guarded(const char* native, Answer nothing, Work work) {
    try {
        return work();
    } catch (const std::exception& e) {
        engine::log("bridge: %s failed: %s", native, e.what());
    } catch (...) {
        engine::log("bridge: %s failed", native);
    }
    return nothing;
}

}  // namespace

extern "C" {

// Android calls this once when it loads the library: from then on the game's
// static calls into Java find their methods.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::Jni::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

// True only when the pack's diamonds are in the store's file: the host consumes
// the purchase then, and not before.
JNIEXPORT jboolean JNICALL Java_org_meadow_game_GameBridge_buyPropSuccessedChangePropsNum(JNIEnv*, jclass, jint pack) {
    return guarded("buyPropSuccessedChangePropsNum", jboolean(JNI_FALSE), [&] {
        return AdmobHelper::buyPropSuccessedChangePropsNum(static_cast<int>(pack)) ? JNI_TRUE : JNI_FALSE;
    });
}

// What became of the purchase (PurchaseCredit's numbers); the host consumes it
// after Credited and CreditedBefore only.
JNIEXPORT jint JNICALL Java_org_meadow_game_GameBridge_creditPurchase(JNIEnv* env, jclass, jint pack,
                                                                      jstring purchaseToken) {
    return guarded("creditPurchase", static_cast<jint>(PurchaseCredit::Refused), [&] {
        std::string token;
        if (purchaseToken) {
            const char* chars = env->GetStringUTFChars(purchaseToken, nullptr);
            if (!chars) {
                // Out of memory in the VM: nothing credited, and the purchase stays open.
                env->ExceptionClear();
                engine::log("purchase: the VM could not hand over its token");
                return static_cast<jint>(PurchaseCredit::Refused);
            }
            token = chars;
            env->ReleaseStringUTFChars(purchaseToken, chars);
        }
        return static_cast<jint>(AdmobHelper::creditPurchase(static_cast<int>(pack), token));
    });
}

// Any thread: the game calls GameThread.runWaiting on its own thread at the start
// of its next frame.
JNIEXPORT void JNICALL Java_org_meadow_game_GameThread_wakeGameThread(JNIEnv*, jclass) {
    guarded("wakeGameThread", 0, [] {
        engine::Director::getInstance()->getScheduler()->performInMainThread(
            [] { engine::Jni::callStaticVoidMethod("org/meadow/game/GameThread", "runWaiting"); });
        return 0;
    });
}

JNIEXPORT void JNICALL Java_org_meadow_game_GameBridge_displayPriceString(JNIEnv* env, jclass, jstring json) {
    if (!json) {
        guarded("displayPriceString", 0, [] {
            AdmobHelper::displayPriceString(nullptr, 0);
            return 0;
        });
        return;
    }
    const jsize length = env->GetStringUTFLength(json);
    const char* chars = env->GetStringUTFChars(json, nullptr);
    if (!chars) {
        // Out of memory in the VM: the prices stay as they were.
        env->ExceptionClear();
        engine::log("price list: the VM could not hand over its text");
        return;
    }
    guarded("displayPriceString", 0, [&] {
        AdmobHelper::displayPriceString(chars, length > 0 ? static_cast<size_t>(length) : 0);
        return 0;
    });
    env->ReleaseStringUTFChars(json, chars);
}

// Edges of the screen the picture keeps clear of (a display cutout), in pixels.
JNIEXPORT void JNICALL Java_org_meadow_game_GameBridge_keepClearOfEdges(JNIEnv*, jclass, jint left, jint top,
                                                                        jint right, jint bottom) {
    guarded("keepClearOfEdges", 0, [&] {
        engine::View* view = engine::Director::getInstance()->getView();
        if (!view) {
            engine::log("bridge: screen edges before the game has a view; ignored");
            return 0;
        }
        view->setSafeInsets(engine::EdgeInsets{left, top, right, bottom});
        return 0;
    });
}

// Whether the advert consent's privacy options must be offered: the map's
// options show their button while it holds.
JNIEXPORT void JNICALL Java_org_meadow_game_GameBridge_privacyOptionsRequired(JNIEnv*, jclass, jboolean required) {
    guarded("privacyOptionsRequired", 0, [&] {
        AdmobHelper::setPrivacyOptionsRequired(required != JNI_FALSE);
        return 0;
    });
}

// A replay file the host was handed: shown, or a note says why not. What is
// too large to be a replay is not even copied.
JNIEXPORT void JNICALL Java_org_meadow_game_GameBridge_openReplay(JNIEnv* env, jclass, jstring text) {
    guarded("openReplay", 0, [&] {
        if (!text) return 0;
        const jsize length = env->GetStringUTFLength(text);
        if (length < 0 || static_cast<size_t>(length) > Replay::kMaxBytes) {
            engine::log("replay: what the host was handed is %d bytes, more than any replay", static_cast<int>(length));
            MyReplayWatch::showNote("This file is not a replay that Meadow can show.");
            return 0;
        }
        const char* chars = env->GetStringUTFChars(text, nullptr);
        if (!chars) {
            env->ExceptionClear();
            engine::log("replay: the VM could not hand over the replay's text");
            return 0;
        }
        const std::string copy(chars, static_cast<size_t>(length));
        env->ReleaseStringUTFChars(text, chars);
        MyReplayWatch::watchText(copy);
        return 0;
    });
}

}  // extern "C"
