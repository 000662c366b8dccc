// A small stand-in for the Android host: it loads libmain.so with dlopen, hands
// it a stand-in Java VM through JNI_OnLoad and runs SDL_main on a thread of its
// own, as SDL's activity does. The host keeps a thread_local value of its own
// on both threads, to show that the library's thread-local state does not land
// on the host's.
//
//   libmain_host LIBMAIN [SDL_main's arguments...]
//
// Whatever the game prints comes first on standard output; the last line is the
// host's report, one JSON object:
//   {"host":{"status":N,"mainValueKept":B,"threadValueKept":B,"attaches":N,
//            "detaches":N,"detachedOnAttachedThread":B,"calls":["Class.method(sig)",...]}}
#include <dlfcn.h>
#include <jni.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

thread_local long t_hostValue = 0;

// ---- the stand-in VM ------------------------------------------------------
// It knows every class and every static method; it records what is called.
thread_local bool t_attached = false;
std::atomic<int> g_attaches{0}, g_detaches{0};
std::atomic<bool> g_detachedOnAttachedThread{false};
pthread_t g_attachedThread;
std::mutex g_callsMutex;
std::vector<std::string> g_calls;

struct FakeClass {
    std::string name;
};
struct FakeMethod {
    std::string name, signature;
};
std::deque<FakeClass> g_classes;  // a deque: what it hands out stays where it is
std::deque<FakeMethod> g_methods;

JNINativeInterface_ g_envTable{};
JNIEnv g_env;
JNIInvokeInterface_ g_vmTable{};
JavaVM g_vm;

jint JNICALL getEnv(JavaVM*, void** env, jint) {
    if (!t_attached) return JNI_EDETACHED;
    *env = &g_env;
    return JNI_OK;
}

jint JNICALL attachCurrentThread(JavaVM*, void** env, void*) {
    t_attached = true;
    g_attachedThread = pthread_self();
    ++g_attaches;
    *env = &g_env;
    return JNI_OK;
}

jint JNICALL detachCurrentThread(JavaVM*) {
    if (t_attached && pthread_equal(pthread_self(), g_attachedThread)) g_detachedOnAttachedThread = true;
    t_attached = false;
    ++g_detaches;
    return JNI_OK;
}

jclass JNICALL findClass(JNIEnv*, const char* name) {
    std::lock_guard<std::mutex> lock(g_callsMutex);
    g_classes.push_back(FakeClass{name});
    return reinterpret_cast<jclass>(&g_classes.back());
}

jmethodID JNICALL getStaticMethodID(JNIEnv*, jclass cls, const char* name, const char* signature) {
    std::lock_guard<std::mutex> lock(g_callsMutex);
    g_methods.push_back(FakeMethod{reinterpret_cast<FakeClass*>(cls)->name + "." + name, signature});
    return reinterpret_cast<jmethodID>(&g_methods.back());
}

void JNICALL callStaticVoidMethodV(JNIEnv*, jclass, jmethodID method, va_list) {
    const auto* m = reinterpret_cast<FakeMethod*>(method);
    std::lock_guard<std::mutex> lock(g_callsMutex);
    g_calls.push_back(m->name + m->signature);
}

jboolean JNICALL exceptionCheck(JNIEnv*) { return JNI_FALSE; }
void JNICALL exceptionClear(JNIEnv*) {}
void JNICALL deleteLocalRef(JNIEnv*, jobject) {}

void makeVm() {
    g_envTable.FindClass = findClass;
    g_envTable.GetStaticMethodID = getStaticMethodID;
    g_envTable.CallStaticVoidMethodV = callStaticVoidMethodV;
    g_envTable.ExceptionCheck = exceptionCheck;
    g_envTable.ExceptionClear = exceptionClear;
    g_envTable.DeleteLocalRef = deleteLocalRef;
    g_env.functions = &g_envTable;
    g_vmTable.GetEnv = getEnv;
    g_vmTable.AttachCurrentThread = attachCurrentThread;
    g_vmTable.DetachCurrentThread = detachCurrentThread;
    g_vm.functions = &g_vmTable;
}

// ---- the game's thread ------------------------------------------------------
using MainFn = int (*)(int, char**);

struct GameThread {
    MainFn main = nullptr;
    std::vector<char*> argv;
    int status = -1;
    bool valueKept = false;
};

void* runGame(void* arg) {
    auto* g = static_cast<GameThread*>(arg);
    t_hostValue = 0x2468ace;
    g->status = g->main(static_cast<int>(g->argv.size()) - 1, g->argv.data());
    g->valueKept = t_hostValue == 0x2468ace;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: libmain_host LIBMAIN [SDL_main arguments...]\n");
        return 2;
    }
    t_hostValue = 0x13579bd;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "libmain_host: %s\n", dlerror());
        return 2;
    }
    auto onLoad = reinterpret_cast<jint (*)(JavaVM*, void*)>(dlsym(lib, "JNI_OnLoad"));
    auto sdlMain = reinterpret_cast<MainFn>(dlsym(lib, "SDL_main"));
    if (!onLoad || !sdlMain) {
        std::fprintf(stderr, "libmain_host: JNI_OnLoad or SDL_main is not exported\n");
        return 2;
    }
    makeVm();
    if (onLoad(&g_vm, nullptr) != JNI_VERSION_1_6) {
        std::fprintf(stderr, "libmain_host: JNI_OnLoad wants another JNI version\n");
        return 2;
    }

    GameThread game;
    game.main = sdlMain;
    static char name[] = "libmain";
    game.argv.push_back(name);
    for (int i = 2; i < argc; ++i) game.argv.push_back(argv[i]);
    game.argv.push_back(nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, runGame, &game) != 0 || pthread_join(thread, nullptr) != 0) {
        std::fprintf(stderr, "libmain_host: no thread for the game\n");
        return 2;
    }

    std::cout.flush();
    std::string calls;
    for (const std::string& c : g_calls) calls += (calls.empty() ? "\"" : ",\"") + c + "\"";
    std::cout << "{\"host\":{\"status\":" << game.status
              << ",\"mainValueKept\":" << (t_hostValue == 0x13579bd ? "true" : "false")
              << ",\"threadValueKept\":" << (game.valueKept ? "true" : "false") << ",\"attaches\":" << g_attaches
              << ",\"detaches\":" << g_detaches
              << ",\"detachedOnAttachedThread\":" << (g_detachedOnAttachedThread ? "true" : "false")
              << ",\"calls\":[" << calls << "]}}" << std::endl;
    return 0;
}
