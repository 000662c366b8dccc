#pragma once
// The one Java VM of the JNI test program (a process can create only one),
// started on first use with the test's Java classes on its class path. Null
// when it did not start.
#include <jni.h>

#include <string>

namespace test {

inline JavaVM* startJvm() {
    static JavaVM* vm = [] {
        static std::string classPath = std::string("-Djava.class.path=") + MEADOW_JAVA_TEST_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-Xss1m"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

}  // namespace test
