/*
 * Checks that without a Java VM each `Jni` lookup or static call made here returns false and logs
 * one line, so callers can run unguarded on the desktop.
 */
#include <gtest/gtest.h>

#include "engine/Jni.h"
#include "support/LogCapture.h"

using engine::Jni;
using engine::JniMethodInfo;

namespace {

// The desktop game has no Java VM: every call is refused with one log line.
TEST(JniWithoutVm, LookupFailsAndLogsOnce) {
    ASSERT_EQ(Jni::javaVM(), nullptr);
    EXPECT_EQ(Jni::env(), nullptr);

    test::LogCapture logs;
    JniMethodInfo info;
    // Points at `info` itself merely to be non-null, so the null check below proves that a failed
    // lookup resets the field.
    info.methodId = reinterpret_cast<jmethodID>(&info);  // stale contents must be cleared
    EXPECT_FALSE(Jni::getStaticMethodInfo(info, "org/example/Host", "showAdPopup", "()V"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classId, nullptr);
    EXPECT_EQ(info.methodId, nullptr);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("org/example/Host.showAdPopup()V"), std::string::npos);
}

TEST(JniWithoutVm, ConvenienceCallsDoNothing) {
    test::LogCapture logs;
    EXPECT_FALSE(Jni::callStaticVoidMethod("org/example/Host", "showAdPopup"));
    EXPECT_FALSE(Jni::callStaticVoidMethod("org/example/Host", "clickOkButtonForBuyProps", 3));
    EXPECT_FALSE(Jni::callStaticVoidMethod("org/example/Host", "say", std::string("hello")));
    // One line per call: a convenience call must not log again after its own lookup has already
    // reported the refusal.
    EXPECT_EQ(logs.lines().size(), 3u);
    EXPECT_EQ(logs.count("no Java VM"), 3u);
}

TEST(JniWithoutVm, MissingNamesAreRefused) {
    test::LogCapture logs;
    JniMethodInfo info;
    EXPECT_FALSE(Jni::getStaticMethodInfo(info, nullptr, "m", "()V"));
    EXPECT_FALSE(Jni::getStaticMethodInfo(info, "a/B", nullptr, "()V"));
    EXPECT_FALSE(Jni::getStaticMethodInfo(info, "a/B", "m", nullptr));
    // A null class, method or signature is each refused with its own line.
    EXPECT_EQ(logs.lines().size(), 3u);
}

}  // namespace
