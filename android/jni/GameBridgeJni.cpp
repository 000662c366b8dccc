// The native side of org.meadow.game.GameBridge, linked into the game's library
// on Android: the load hook that hands the engine its Java VM, and the two
// native methods through which the host reports a bought diamond pack and the
// price list. The host calls them on the game's thread (GameBridge does).
#include <jni.h>

#include <cstddef>

#include "AdmobHelper.h"
#include "engine/Jni.h"
#include "engine/Log.h"

extern "C" {

// Android calls this once when it loads the library: from then on the game's
// static calls into Java find their methods.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::Jni::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

// True only when the pack's diamonds are in the store's file: the host consumes
// the purchase then, and not before.
JNIEXPORT jboolean JNICALL Java_org_meadow_game_GameBridge_buyPropSuccessedChangePropsNum(JNIEnv*, jclass,
                                                                                          jint pack) {
    return AdmobHelper::buyPropSuccessedChangePropsNum(static_cast<int>(pack)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_meadow_game_GameBridge_displayPriceString(JNIEnv* env, jclass, jstring json) {
    if (!json) {
        AdmobHelper::displayPriceString(nullptr, 0);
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
    AdmobHelper::displayPriceString(chars, length > 0 ? static_cast<size_t>(length) : 0);
    env->ReleaseStringUTFChars(json, chars);
}

}  // extern "C"
