/*
 * Runs the engine's JNI helper against a real Java VM: the tests call static methods of a Java
 * probe class through engine::Jni, then compare what the Java side recorded. The fixture hands the
 * process-wide VM to Jni before each test and takes the pointer away afterwards, while the VM
 * itself keeps running. Reading the record also clears it, so an expectation covers just the calls
 * made since the previous read. Failed calls are checked from both sides: one captured log line,
 * and no Java exception left pending.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/Jni.h"
#include "jni/Jvm.h"
#include "support/LogCapture.h"

using engine::Jni;
using engine::JniMethodInfo;

// The JVM catches its own SIGSEGVs (null checks, safepoints) and keeps memory
// the leak checker would report; let it when the sanitizers are built in.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() { return "detect_leaks=0:allow_user_segv_handler=1"; }

namespace {

constexpr const char* kProbe = "meadow/jnitest/Probe";

class JniJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaVM* vm = test::startJvm();
        ASSERT_NE(vm, nullptr) << "the Java VM did not start";
        Jni::setJavaVM(vm);
        // The VM outlives a single test, so calls recorded by an earlier one would otherwise turn
        // up in this test's first read. It has to come after setJavaVM, because takeCalls gets its
        // environment from Jni.
        takeCalls();
    }
    void TearDown() override { Jni::setJavaVM(nullptr); }

    // Reads (and clears) what the Java side recorded, through raw JNI.
    std::string takeCalls() {
        JNIEnv* env = Jni::env();
        jclass cls = env->FindClass(kProbe);
        if (!cls) {
            // A failed FindClass leaves an exception pending, and few JNI functions may be called
            // until it is cleared.
            env->ExceptionClear();
            ADD_FAILURE() << "probe class not on the class path";
            return "";
        }
        jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, take));
        const char* chars = env->GetStringUTFChars(text, nullptr);
        std::string out = chars;
        env->ReleaseStringUTFChars(text, chars);
        // This native thread was not entered from Java, so no return to Java frees its local
        // references; they would pile up from read to read.
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
        return out;
    }
};

TEST_F(JniJvmTest, StaticMethodsAreCalledWithTheirArguments) {
    test::LogCapture logs;
    EXPECT_TRUE(Jni::callStaticVoidMethod(kProbe, "ping"));
    EXPECT_TRUE(Jni::callStaticVoidMethod(kProbe, "takeInt", 3));
    // The lowest int is written as a subtraction because 2147483648 does not fit an int: the plain
    // literal would have a wider type and no longer be an int argument.
    EXPECT_TRUE(Jni::callStaticVoidMethod(kProbe, "takeInt", -2147483647 - 1));
    // The text is 20 bytes of UTF-8 but 18 Java chars, since the euro sign takes three bytes and
    // becomes one char.
    EXPECT_TRUE(Jni::callStaticVoidMethod(kProbe, "takeText", std::string("[\"$0.99\",\"1,99 \xe2\x82\xac\"]")));
    EXPECT_EQ(takeCalls(),
              "ping\n"
              "takeInt 3\n"
              "takeInt -2147483648\n"
              "takeText [\"$0.99\",\"1,99 \xe2\x82\xac\"] (18 chars)");  // the euro sign arrives as one character
    EXPECT_TRUE(logs.empty());
}

TEST_F(JniJvmTest, LookupGivesACallableMethodAndALocalClassReference) {
    JniMethodInfo info;
    ASSERT_TRUE(Jni::getStaticMethodInfo(info, kProbe, "takeInt", "(I)V"));
    ASSERT_NE(info.env, nullptr);
    EXPECT_EQ(info.env->GetObjectRefType(info.classId), JNILocalRefType);
    info.env->CallStaticVoidMethod(info.classId, info.methodId, 42);
    // After a successful lookup the class reference is the caller's to delete.
    info.env->DeleteLocalRef(info.classId);
    EXPECT_EQ(takeCalls(), "takeInt 42");
}

TEST_F(JniJvmTest, FailedLookupsLogAndLeaveNoPendingException) {
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
        const char* logged;
    };
    // JNI matches name and signature together, so takeInt, which exists as (I)V, is not found as
    // (J)V.
    const Case cases[] = {
        {"meadow/jnitest/Missing", "ping", "()V", "class meadow/jnitest/Missing not found"},
        {kProbe, "pong", "()V", "static method meadow/jnitest/Probe.pong()V not found"},
        {kProbe, "takeInt", "(J)V", "static method meadow/jnitest/Probe.takeInt(J)V not found"},
        {"meadow.jnitest.Probe", "ping", "()V", "not found"},  // dotted names are not JNI names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        test::LogCapture logs;
        JniMethodInfo info;
        EXPECT_FALSE(Jni::getStaticMethodInfo(info, c.cls, c.method, c.signature));
        EXPECT_EQ(info.classId, nullptr);
        EXPECT_EQ(info.methodId, nullptr);
        EXPECT_FALSE(Jni::env()->ExceptionCheck());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find(c.logged), std::string::npos) << logs.lines()[0];
    }
    // Wrong signature through a convenience call: nothing is called.
    test::LogCapture logs;
    EXPECT_FALSE(Jni::callStaticVoidMethod(kProbe, "ping", 5));
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(JniJvmTest, ExceptionThrownInJavaIsReportedAndCleared) {
    test::LogCapture logs;
    // The lookup succeeds here; false comes from the exception thrown while the method runs.
    EXPECT_FALSE(Jni::callStaticVoidMethod(kProbe, "fail"));
    EXPECT_FALSE(Jni::env()->ExceptionCheck());
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("IllegalStateException: probe refused"), std::string::npos) << logs.lines()[0];
    // The VM is still usable afterwards.
    EXPECT_TRUE(Jni::callStaticVoidMethod(kProbe, "ping"));
    EXPECT_EQ(takeCalls(), "ping");
}

TEST_F(JniJvmTest, OtherThreadsAreAttachedOnFirstUse) {
    JNIEnv* mainEnv = Jni::env();
    JNIEnv* threadEnv = nullptr;
    bool called = false;
    std::thread worker([&] {
        threadEnv = Jni::env();
        called = Jni::callStaticVoidMethod(kProbe, "takeInt", 7);
    });
    // The join orders the worker's plain writes to threadEnv and called before the reads below. A
    // JNIEnv belongs to its own thread, so threadEnv is compared here but not used.
    worker.join();
    EXPECT_NE(threadEnv, nullptr);
    EXPECT_NE(threadEnv, mainEnv);
    EXPECT_TRUE(called);
    EXPECT_EQ(takeCalls(), "takeInt 7");
    // The worker detached when it ended; a fresh thread attaches again.
    std::thread second([&] { called = Jni::callStaticVoidMethod(kProbe, "ping"); });
    second.join();
    EXPECT_TRUE(called);
    EXPECT_EQ(takeCalls(), "ping");
}

}  // namespace
