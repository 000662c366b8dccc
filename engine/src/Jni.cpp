/*
 * Lets native code call static Java methods from whatever thread it is on. setJavaVM must have
 * stored the VM first; until then env() returns null and the calls return false. Each
 * callStaticVoidMethod overload resolves its target through getStaticMethodInfo, which takes the
 * environment from env(), attaching the thread if needed. The overload then makes the call, logs
 * and clears what Java threw, and releases the class reference. Nothing is cached, so class and
 * method are looked up again on each call.
 */
#include "engine/Jni.h"

#include <pthread.h>

#include <atomic>

#include "engine/Log.h"

namespace engine {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// A thread that we attached is detached when it ends. A thread-specific key
// rather than a thread_local: this code lives in a shared library that a host
// loads, and a key's destructor runs at every thread's exit on every libc,
// whatever the TLS model the library was built with.
pthread_key_t g_attachedKey;
pthread_once_t g_attachedKeyOnce = PTHREAD_ONCE_INIT;
// Written only inside the pthread_once routine and read after pthread_once has returned, so it
// needs no lock of its own.
bool g_attachedKeyMade = false;

void detachThread(void* vm) {
    // The argument is the value stored under the key. Only env() stores one, and only after
    // attaching the thread itself, so threads that Java created are not detached here.
    if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeAttachedKey() {
    g_attachedKeyMade = pthread_key_create(&g_attachedKey, &detachThread) == 0;
    if (!g_attachedKeyMade) log("jni: no thread key; attached threads stay attached");
}

// Reports and clears an exception thrown inside Java; true when there was one.
bool clearJavaException(JNIEnv* env, const char* className, const char* methodName) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // JNI permits very few calls while an exception is pending, so it is cleared before the
    // lookups below. The reference is taken first because clearing forgets the exception.
    env->ExceptionClear();
    std::string description = "unknown exception";
    if (thrown) {
        jclass throwableClass = env->FindClass("java/lang/Throwable");
        jmethodID toString = throwableClass ? env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;") : nullptr;
        jstring text = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
        // The lookups or toString() itself may throw. That second exception is dropped too, so the
        // caller gets an environment with none pending.
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (text) {
            const char* chars = env->GetStringUTFChars(text, nullptr);
            if (chars) {
                description = chars;
                env->ReleaseStringUTFChars(text, chars);
            }
            env->DeleteLocalRef(text);
        }
        if (throwableClass) env->DeleteLocalRef(throwableClass);
        env->DeleteLocalRef(thrown);
    }
    log("jni: %s.%s threw %s", className, methodName, description.c_str());
    return true;
}

}  // namespace

void Jni::setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* Jni::javaVM() { return g_vm.load(); }

JNIEnv* Jni::env() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    // Only a detached thread can be helped by attaching it; another error, such as an unsupported
    // JNI version, ends here.
    if (rc != JNI_EDETACHED) {
        log("jni: cannot get the environment of this thread (error %d)", static_cast<int>(rc));
        return nullptr;
    }
#ifdef __ANDROID__
    jint attached = vm->AttachCurrentThread(&env, nullptr);
#else
    jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);  // the JDK's jni.h takes void**
#endif
    if (attached != JNI_OK) {
        log("jni: cannot attach this thread to the Java VM");
        return nullptr;
    }
    pthread_once(&g_attachedKeyOnce, &makeAttachedKey);
    // A key's destructor runs only for threads whose value is non-null, so storing the VM is what
    // arranges the detach at thread exit.
    if (g_attachedKeyMade) pthread_setspecific(g_attachedKey, vm);
    return env;
}

bool Jni::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
    // Emptied first, so a failed lookup cannot leave the results of an earlier one in a reused
    // struct.
    info = JniMethodInfo();
    if (!className || !methodName || !signature) {
        log("jni: static method lookup without a class, name or signature");
        return false;
    }
    JNIEnv* env = Jni::env();
    if (!env) {
        debug("jni: no Java VM; not calling %s.%s%s", className, methodName, signature);
        return false;
    }
    jclass cls = env->FindClass(className);
    if (!cls) {
        // A failed lookup leaves a Java exception pending, which would upset the next JNI call on
        // this thread.
        if (env->ExceptionCheck()) env->ExceptionClear();
        log("jni: class %s not found; not calling %s%s", className, methodName, signature);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (!method) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->DeleteLocalRef(cls);
        log("jni: static method %s.%s%s not found", className, methodName, signature);
        return false;
    }
    info.env = env;
    // On success the caller owns this local reference and must delete it; on failure there is
    // nothing to release. A natively attached thread has no Java frame whose return would free it.
    // The environment beside it is valid on this thread only.
    info.classId = cls;
    info.methodId = method;
    return true;
}

bool Jni::callStaticVoidMethod(const char* className, const char* methodName) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, methodName, "()V")) return false;
    info.env->CallStaticVoidMethod(info.classId, info.methodId);
    bool threw = clearJavaException(info.env, className, methodName);
    info.env->DeleteLocalRef(info.classId);
    // False covers both a method that was not found and one that ran but threw.
    return !threw;
}

bool Jni::callStaticVoidMethod(const char* className, const char* methodName, int value) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, methodName, "(I)V")) return false;
    info.env->CallStaticVoidMethod(info.classId, info.methodId, static_cast<jint>(value));
    bool threw = clearJavaException(info.env, className, methodName);
    info.env->DeleteLocalRef(info.classId);
    return !threw;
}

bool Jni::callStaticVoidMethod(const char* className, const char* methodName, const std::string& text) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, methodName, "(Ljava/lang/String;)V")) return false;
    jstring jtext = info.env->NewStringUTF(text.c_str());
    if (!jtext) {
        clearJavaException(info.env, className, methodName);  // out of memory in the VM
        info.env->DeleteLocalRef(info.classId);
        return false;
    }
    info.env->CallStaticVoidMethod(info.classId, info.methodId, jtext);
    bool threw = clearJavaException(info.env, className, methodName);
    info.env->DeleteLocalRef(jtext);
    info.env->DeleteLocalRef(info.classId);
    return !threw;
}

}  // namespace engine
