#pragma once
// Calls from the game into static methods of the Java side of the Android host.
//
// The native entry hands over the Java VM with setJavaVM(); until then (and
// always on the desktop) every lookup fails with one log line and nothing is
// called. Class names use the JNI slash form ("org/example/Host"), signatures
// the JNI descriptor form ("(I)V").
//
// Failure behaviour: a missing class or method, or a Java exception thrown by the
// called method, logs one line and returns false; the exception is cleared, so
// the VM is always left without a pending exception.
#include <jni.h>

#include <string>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    // A local reference owned by the caller: env->DeleteLocalRef(classId) after the call.
    jclass classId = nullptr;
    jmethodID methodId = nullptr;
};

class Jni {
public:
    // Not owned; null means there is no Java (the desktop game).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();

    // The calling thread's JNI environment, attaching the thread to the VM on
    // first use (it is detached again when the thread ends). Null without a VM.
    static JNIEnv* env();

    // Finds static method `methodName` with `signature` on `className`. On
    // success fills `info` (see the ownership note above) and returns true; on
    // failure logs one line, leaves `info` empty and returns false.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);

    // Look up and call a static void method, releasing the class reference
    // afterwards. True when the method ran without throwing.
    static bool callStaticVoidMethod(const char* className, const char* methodName);                   // ()V
    static bool callStaticVoidMethod(const char* className, const char* methodName, int value);        // (I)V
    // The text is passed as UTF-8 (JNI modified UTF-8: no embedded NUL characters).
    static bool callStaticVoidMethod(const char* className, const char* methodName, const std::string& text);  // (Ljava/lang/String;)V
};

}  // namespace engine
