// The Java host's bridge in a real JVM: the game's static calls reach the host,
// the host's purchase reports, price lists and privacy answer reach the game
// through the real native methods, a purchase reported twice is credited once, a purchase is
// consumed only after its diamonds are in the store's file, and a host killed at
// any step of a purchase credits it exactly once after its restart.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "GameGlobals.h"
#include "MyReplayWatch.h"
#include "MyLevel.h"
#include "MyOptions.h"
#include "MyStoreLayer.h"
#include "PlayerState.h"
#include "Replay.h"
#include "ReplayPlayer.h"
#include "ReplayShelf.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "StorePlatform.h"
#include "engine/Director.h"
#include "engine/Jni.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "jni/Jvm.h"
#include "support/GameFixture.h"
#include "support/PlayFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::Jni;

extern char** environ;

// The VM looks for this to accept "meadowjnitest" as a library built into the
// program, and then finds the bridge's native methods among its symbols.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_meadowjnitest(JavaVM*, void*) { return JNI_VERSION_1_8; }

// BridgeProbe's way of dying in the middle of a purchase.
extern "C" JNIEXPORT void JNICALL Java_org_meadow_game_BridgeProbe_killHost(JNIEnv*, jclass) { std::raise(SIGKILL); }

namespace {

constexpr const char* kProbe = "org/meadow/game/BridgeProbe";

// ---- a host killed in the middle of a purchase, run as a child process of this program ---
//
// With these set, the program is such a host: before any test runs, it starts its VM,
// reports one purchase of pack 2 ("diamonds_105", token "token-K") to a store of 30
// diamonds in the directory, and is killed at the step. It never returns.
constexpr const char* kKillAtVariable = "MEADOW_TEST_KILL_AT";
constexpr const char* kStoreDirVariable = "MEADOW_TEST_STORE_DIR";
constexpr const char* kKilledToken = "token-K";

PurchaseStep g_killStep = PurchaseStep::BeforeCommit;
void killAtStep(PurchaseStep step) {
    if (step == g_killStep) std::raise(SIGKILL);
}

void callProbeInChild(JNIEnv* env, const char* name, const char* signature, jstring a = nullptr, jstring b = nullptr) {
    jclass cls = env->FindClass(kProbe);
    if (!cls) _exit(4);
    jmethodID m = env->GetStaticMethodID(cls, name, signature);
    if (!m) _exit(4);
    env->CallStaticVoidMethod(cls, m, a, b);
    if (env->ExceptionCheck()) _exit(4);
}

const bool g_runsAsKilledHost = [] {
    const char* step = std::getenv(kKillAtVariable);
    const char* dir = std::getenv(kStoreDirVariable);
    if (!step || !dir) return false;
    if (!PurchaseSteps::parse(step, g_killStep)) _exit(5);
    JavaVM* vm = test::startJvm();
    if (!vm) _exit(6);
    Jni::setJavaVM(vm);
    engine::KeyValueStore::setSharedDirectory(dir);
    PlayerState::writeInt("diamondNumName", 30);
    JNIEnv* env = Jni::env();
    if (g_killStep == PurchaseStep::BeforeConsume) {
        callProbeInChild(env, "installDyingBeforeConsuming", "()V");
    } else {
        callProbeInChild(env, "install", "()V");
        PurchaseSteps::setHook(killAtStep);
    }
    callProbeInChild(env, "reportPurchase", "(Ljava/lang/String;Ljava/lang/String;)V", env->NewStringUTF("diamonds_105"),
                     env->NewStringUTF(kKilledToken));
    _exit(7);  // not killed: the step was never reached
}();

// Runs this program as a host killed at `step` with its store in `dir`; its wait status.
int runKilledHost(PurchaseStep step, const std::string& dir) {
    std::vector<std::string> env = {std::string(kKillAtVariable) + "=" + PurchaseSteps::name(step),
                                    std::string(kStoreDirVariable) + "=" + dir};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    char name[] = "jni_tests";
    char* argv[] = {name, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// The diamonds, and whether a token's record is there, as a second connection
// reads them from the store's file.
struct OnDisk {
    int diamonds;
    bool recorded;
    bool operator==(const OnDisk& o) const { return diamonds == o.diamonds && recorded == o.recorded; }
};
std::ostream& operator<<(std::ostream& os, const OnDisk& d) {
    return os << d.diamonds << " diamonds, " << (d.recorded ? "recorded" : "not recorded");
}

class GameBridgeJvmTest : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        JavaVM* vm = test::startJvm();
        ASSERT_NE(vm, nullptr) << "the Java VM did not start";
        Jni::setJavaVM(vm);
        forgetPrices();
        callProbe("install");
        PlayerState::writeInt("diamondNumName", 30);
    }
    void TearDown() override {
        AdmobHelper::setPrivacyOptionsRequired(false);
        MyOptions* options = MyOptions::sharedMyOptions();
        options->removeAllChildrenWithCleanup(true);
        if (options->getParent()) options->removeFromParentAndCleanup(true);
        MyStoreLayer* store = MyStoreLayer::sharedMyStoreLayer();
        if (store->getParent()) store->removeStore();
        if (Jni::javaVM()) callProbe("uninstall");
        Jni::setJavaVM(nullptr);
        forgetPrices();
        GameTest::TearDown();
    }
    static void forgetPrices() {
        delete theArr;
        theArr = nullptr;
    }

    // A static method of the probe: no arguments, (String)V, (String,String)V or (I)Z.
    static jclass probe(JNIEnv* env) {
        jclass cls = env->FindClass(kProbe);
        if (!cls) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << "the probe class is not on the class path";
        }
        return cls;
    }
    static void failOnException(JNIEnv* env) {
        if (!env->ExceptionCheck()) return;
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "the probe threw";
    }
    // A static void method of the probe without arguments.
    static void callProbe(const char* name) {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        if (!cls) return;
        env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, name, "()V"));
        failOnException(env);
        env->DeleteLocalRef(cls);
    }
    // A static void method of the probe taking one or two texts; null is passed as a Java null.
    static void callProbeWithTexts(const char* name, std::vector<const char*> texts) {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        if (!cls) return;
        std::vector<jstring> args;
        for (const char* t : texts) args.push_back(t ? env->NewStringUTF(t) : nullptr);
        if (args.size() == 2) {
            env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, name, "(Ljava/lang/String;Ljava/lang/String;)V"),
                                      args[0], args[1]);
        } else {
            env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, name, "(Ljava/lang/String;)V"), args[0]);
        }
        failOnException(env);
        for (jstring a : args)
            if (a) env->DeleteLocalRef(a);
        env->DeleteLocalRef(cls);
    }
    static void reportPurchase(const char* product, const char* token) {
        callProbeWithTexts("reportPurchase", {product, token});
    }
    static void reportPrices(const std::string& lines) { callProbeWithTexts("reportPrices", {lines.c_str()}); }
    static void deliverRaw(const char* json) { callProbeWithTexts("deliverRawPriceList", {json}); }
    static int creditWithToken(int pack, const char* token) {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        if (!cls) return -1;
        jstring t = env->NewStringUTF(token);
        const jint answer = env->CallStaticIntMethod(
            cls, env->GetStaticMethodID(cls, "creditWithToken", "(ILjava/lang/String;)I"), pack, t);
        failOnException(env);
        env->DeleteLocalRef(t);
        env->DeleteLocalRef(cls);
        return answer;
    }
    // A static String(String) method of the probe.
    static std::string callProbeForText(const char* name, const char* arg) {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        if (!cls) return "";
        jstring a = env->NewStringUTF(arg);
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(
            cls, env->GetStaticMethodID(cls, name, "(Ljava/lang/String;)Ljava/lang/String;"), a));
        failOnException(env);
        std::string out;
        if (text) {
            const char* chars = env->GetStringUTFChars(text, nullptr);
            out = chars;
            env->ReleaseStringUTFChars(text, chars);
            env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(a);
        env->DeleteLocalRef(cls);
        return out;
    }
    static bool creditPack(int pack) {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        if (!cls) return false;
        const jboolean stored = env->CallStaticBooleanMethod(cls, env->GetStaticMethodID(cls, "creditPack", "(I)Z"), pack);
        failOnException(env);
        env->DeleteLocalRef(cls);
        return stored == JNI_TRUE;
    }
    static std::string takeCalls() {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        if (!cls) return "";
        auto text = static_cast<jstring>(
            env->CallStaticObjectMethod(cls, env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;")));
        failOnException(env);
        const char* chars = env->GetStringUTFChars(text, nullptr);
        std::string out = chars;
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
        return out;
    }
    static int diamonds() { return PlayerState::readInt("diamondNumName", -10); }
    static OnDisk onDisk(const std::string& token, const std::string& file = engine::KeyValueStore::shared().path()) {
        engine::KeyValueStore reader;
        if (!reader.open(file)) return {-10, false};
        return {reader.getIntegerForKey("diamondNumName", -10), reader.hasKey(purchaseRecordKey(token))};
    }
};


TEST_F(GameBridgeJvmTest, TheGamesCallsReachTheHostsStaticMethods) {
    test::LogCapture logs;
    AdmobHelper::showAds();
    AdmobHelper::clickBuyPropsStoreButton();
    for (int pack = 0; pack <= 4; ++pack) AdmobHelper::clickBuyPropsOkButton(pack);
    AdmobHelper::clickBuyPropsOkButton(5);  // no such pack: the host starts nothing
    AdmobHelper::clickBuyPropsOkButton(-1);
    EXPECT_EQ(takeCalls(),
              "showAdvert\n"
              "openBillingStore\n"
              "startPurchase diamonds_10\n"
              "startPurchase diamonds_52\n"
              "startPurchase diamonds_105\n"
              "startPurchase diamonds_556\n"
              "startPurchase diamonds_1257");
    EXPECT_TRUE(logs.empty()) << logs.lines().front();
    // The store's diamond buttons go the same way.
    MyStoreLayer::showStoreOn(scene, 1)->buyDiamond();
    host.advance(MyStoreLayer::kPriceWaitSeconds + 1.1);
    engine::Node* page = MyStoreLayer::sharedMyStoreLayer()->getChildByTag(MyStoreLayer::kDiamondPageTag);
    ASSERT_NE(page, nullptr);
    for (engine::Node* n : page->getChildren())
        for (engine::Node* item : n->getChildren())
            if (item->getTag() == 3) MyStoreLayer::sharedMyStoreLayer()->buyDiamondItem(item);
    EXPECT_EQ(takeCalls(), "startPurchase diamonds_556");
    EXPECT_EQ(diamonds(), 30) << "nothing is credited before the host reports the purchase";
}

TEST_F(GameBridgeJvmTest, APurchaseReportedTwiceIsCreditedOnceAndConsumedOnlyOnceStored) {
    test::LogCapture logs;
    reportPurchase("diamonds_556", "token-A");
    EXPECT_EQ(diamonds(), 586);
    EXPECT_EQ(onDisk("token-A"), (OnDisk{586, true})) << "stored, with its token, before it is consumed";
    EXPECT_EQ(takeCalls(), "consume token-A");
    EXPECT_EQ(logs.count("=======changePropsNum=3"), 1u);

    // Reported again (the consumption may not have reached the billing service):
    // consumed again, not credited again; also after a restart of the host.
    reportPurchase("diamonds_556", "token-A");
    EXPECT_EQ(diamonds(), 586);
    EXPECT_EQ(takeCalls(), "consume token-A");
    callProbe("install");
    reportPurchase("diamonds_556", "token-A");
    EXPECT_EQ(diamonds(), 586);
    EXPECT_EQ(takeCalls(), "consume token-A");

    // Another purchase of the same pack is another purchase.
    reportPurchase("diamonds_556", "token-B");
    reportPurchase("diamonds_10", "token-C");
    EXPECT_EQ(diamonds(), 586 + 556 + 10);
    EXPECT_EQ(takeCalls(), "consume token-B\nconsume token-C");
    EXPECT_EQ(logs.count("=======changePropsNum="), 5u) << "the game was asked every time";
}

TEST_F(GameBridgeJvmTest, PurchasesThatAreNotDiamondPacksCreditNothingAndAreNotConsumed) {
    struct Case {
        const char* product;
        const char* token;
    };
    for (Case c : {Case{"gold_bar", "token-X"}, Case{"diamonds_10", ""}, Case{"diamonds_10", nullptr},
                   Case{nullptr, "token-Y"}, Case{"DIAMONDS_10", "token-Z"}}) {
        SCOPED_TRACE(c.product ? c.product : "(null)");
        test::LogCapture logs;
        reportPurchase(c.product, c.token);
        EXPECT_EQ(diamonds(), 30);
        EXPECT_EQ(takeCalls(), "") << "neither credited nor consumed";
        EXPECT_TRUE(logs.empty()) << "the game was not asked";
    }
    // A pack number the game does not know, straight through the native methods.
    for (int pack : {7, -1, 5}) {
        SCOPED_TRACE(pack);
        test::LogCapture logs;
        EXPECT_EQ(creditWithToken(pack, "token-U"), static_cast<int>(PurchaseCredit::Refused));
        EXPECT_FALSE(creditPack(pack));
        EXPECT_EQ(diamonds(), 30);
        EXPECT_FALSE(onDisk("token-U").recorded);
        EXPECT_EQ(logs.count("======error,buyDiamondsSuccess " + std::to_string(pack)), 2u);
    }
    // Without a token the game cannot tell a second report from a new purchase.
    EXPECT_TRUE(creditPack(3));
    EXPECT_TRUE(creditPack(3));
    EXPECT_EQ(diamonds(), 30 + 2 * 556);
    EXPECT_EQ(creditWithToken(0, ""), static_cast<int>(PurchaseCredit::Refused));
    EXPECT_EQ(creditWithToken(0, std::string(AdmobHelper::kMaxPurchaseTokenBytes + 1, 't').c_str()),
              static_cast<int>(PurchaseCredit::Refused));
    EXPECT_EQ(diamonds(), 30 + 2 * 556);
}

TEST_F(GameBridgeJvmTest, DiamondsTheStoreCouldNotKeepAreNotConsumedNorCreditedTwice) {
    // A store directory that cannot exist: the store lives in memory this run.
    const std::string blocker = data.file("not-a-directory");
    FILE* f = std::fopen(blocker.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    engine::KeyValueStore::setSharedDirectory(blocker);
    PlayerState::writeInt("diamondNumName", 30);
    ASSERT_TRUE(engine::KeyValueStore::shared().isInMemory());

    reportPurchase("diamonds_52", "token-M");
    EXPECT_EQ(diamonds(), 82) << "the player has them for this run";
    EXPECT_EQ(takeCalls(), "") << "not consumed";
    reportPurchase("diamonds_52", "token-M");
    EXPECT_EQ(diamonds(), 82) << "not twice in one run";
    EXPECT_EQ(takeCalls(), "");

    // The next start, with a store that works: the billing service reports it again.
    engine::KeyValueStore::setSharedDirectory(data.path());
    PlayerState::writeInt("diamondNumName", 30);
    callProbe("install");
    reportPurchase("diamonds_52", "token-M");
    EXPECT_EQ(onDisk("token-M"), (OnDisk{82, true}));
    EXPECT_EQ(takeCalls(), "consume token-M");
}

TEST_F(GameBridgeJvmTest, AReportFromTheHostsThreadWaitsForTheGamesNextFrame) {
    callProbe("installWithGameThread");
    JNIEnv* env = Jni::env();
    jclass cls = probe(env);
    ASSERT_NE(cls, nullptr);
    jstring product = env->NewStringUTF("diamonds_105"), token = env->NewStringUTF("token-T");
    env->CallStaticVoidMethod(cls,
                              env->GetStaticMethodID(cls, "reportPurchaseFromAnotherThread",
                                                     "(Ljava/lang/String;Ljava/lang/String;)V"),
                              product, token);
    failOnException(env);
    env->DeleteLocalRef(product);
    env->DeleteLocalRef(token);
    env->DeleteLocalRef(cls);
    EXPECT_EQ(diamonds(), 30) << "the game's thread has not run yet";
    EXPECT_EQ(takeCalls(), "");
    host.step();
    EXPECT_EQ(diamonds(), 135);
    EXPECT_EQ(takeCalls(), "consume token-T");
}

TEST_F(GameBridgeJvmTest, AHostKilledAtAnyStepOfAPurchaseCreditsItExactlyOnceAfterItsRestart) {
    struct Case {
        PurchaseStep step;
        OnDisk left;  // what the killed host left in its store
    };
    for (Case c : {Case{PurchaseStep::BeforeCommit, {30, false}}, Case{PurchaseStep::AfterCommit, {135, true}},
                   Case{PurchaseStep::BeforeConsume, {135, true}}}) {
        SCOPED_TRACE(PurchaseSteps::name(c.step));
        test::TempDir dir;
        const int status = runKilledHost(c.step, dir.path());
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the host was not killed: status " << status;
        // Both halves of the commit, or neither.
        EXPECT_EQ(onDisk(kKilledToken, dir.file(engine::KeyValueStore::kDefaultFileName)), c.left);

        // This process is the host's next run; the purchase was never consumed, so
        // the billing service reports it again, and may do so twice.
        engine::KeyValueStore::setSharedDirectory(dir.path());
        callProbe("install");
        reportPurchase("diamonds_105", kKilledToken);
        EXPECT_EQ(diamonds(), 135);
        EXPECT_EQ(takeCalls(), std::string("consume ") + kKilledToken);
        reportPurchase("diamonds_105", kKilledToken);
        EXPECT_EQ(onDisk(kKilledToken), (OnDisk{135, true}));
        EXPECT_EQ(takeCalls(), std::string("consume ") + kKilledToken);
        engine::KeyValueStore::setSharedDirectory(data.path());
    }
}

// The consent library's answer reaches the game on its next frame; while it
// asks for privacy options the map's options show their button, and its tap
// reaches the host. Taken back, the button is gone at the next opening.
TEST_F(GameBridgeJvmTest, ThePrivacyReportShowsTheMapsButtonAndItsTapReachesTheHost) {
    // The map's layouts and art as the build generates them.
    engine::FileUtils::instance().setSearchPaths(
        {assets.path(), std::string(MEADOW_BINARY_DIR) + "/assets", std::string(MEADOW_SOURCE_DIR) + "/assets"});
    callProbe("installWithGameThread");
    auto report = [](bool required) {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        if (!cls) return;
        env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "reportPrivacyOptionsFromAnotherThread", "(Z)V"),
                                  required ? JNI_TRUE : JNI_FALSE);
        failOnException(env);
        env->DeleteLocalRef(cls);
    };
    // The options of a new map, slid in; the privacy button on them, or null.
    auto openOptions = [this]() -> engine::Node* {
        engine::Director::getInstance()->replaceScene(MyLevel::createScene());
        host.step();
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        auto* map = running && !running->getChildren().empty() ? dynamic_cast<MyLevel*>(running->getChildren()[0])
                                                                : nullptr;
        if (!map) return nullptr;
        map->PopMusicScene();
        host.advance(0.6);
        engine::Node* button = nullptr;
        if (engine::Node* panel = MyOptions::sharedMyOptions()->getChildByTag(MyOptions::kPanelTag))
            panel->walkInDrawOrder(
                [&](engine::Node* n) {
                    if (!button && n->getTag() == MyOptions::kPrivacyTag && dynamic_cast<engine::MenuItem*>(n))
                        button = n;
                },
                true);
        return button;
    };

    report(true);
    EXPECT_FALSE(AdmobHelper::privacyOptionsRequired()) << "the game's thread has not run yet";
    host.step();
    EXPECT_TRUE(AdmobHelper::privacyOptionsRequired());
    engine::Node* button = openOptions();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(takeCalls(), "");
    const engine::Size size = button->getContentSize();
    host.tap(host.sceneToView(button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2))));
    host.step();
    EXPECT_EQ(takeCalls(), "showPrivacyOptions");

    report(false);
    host.step();
    EXPECT_FALSE(AdmobHelper::privacyOptionsRequired());
    EXPECT_EQ(openOptions(), nullptr);
    EXPECT_EQ(takeCalls(), "");
}

// A C++ exception inside a native method would unwind into the VM and end the
// process: it is logged and the host hears "refused", so the purchase stays
// open; reported again it is credited once, on disk before it is consumed.
TEST_F(GameBridgeJvmTest, AnExceptionInsideANativeIsLoggedAndThePurchaseStaysOpen) {
    PurchaseSteps::setHook([](PurchaseStep step) {
        if (step == PurchaseStep::BeforeCommit) throw std::runtime_error("the store's disk went away");
    });
    test::LogCapture logs;
    EXPECT_EQ(creditWithToken(1, "token-X"), 0) << "refused";
    PurchaseSteps::setHook(nullptr);
    EXPECT_EQ(logs.count("bridge: creditPurchase failed: the store's disk went away"), 1u);
    EXPECT_EQ(onDisk("token-X"), (OnDisk{30, false}));

    reportPurchase("diamonds_52", "token-X");
    EXPECT_EQ(onDisk("token-X"), (OnDisk{82, true}));
    EXPECT_EQ(takeCalls(), "consume token-X");
    reportPurchase("diamonds_52", "token-X");
    EXPECT_EQ(diamonds(), 82);
}

// The activity reports the display cutout's edges; the picture keeps clear of
// them. Edges that cannot be right for the screen change nothing.
TEST_F(GameBridgeJvmTest, ScreenEdgesFromTheHostReachTheGamesView) {
    engine::Director::getInstance()->setView(engine::View::create("phone", engine::Size(1080, 2400)));
    const engine::EdgeInsets notch{0, 132, 0, 0};
    struct Case {
        engine::EdgeInsets sent;
        engine::EdgeInsets kept;
    };
    for (const Case& c : {Case{notch, notch}, Case{{0, 2000, 0, 0}, notch}, Case{{-5, 0, 0, 0}, notch},
                          Case{{0, 0, 0, 0}, {}}, Case{{88, 0, 0, 40}, {88, 0, 0, 40}}}) {
        JNIEnv* env = Jni::env();
        jclass cls = probe(env);
        ASSERT_NE(cls, nullptr);
        env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "reportScreenEdges", "(IIII)V"), c.sent.left,
                                  c.sent.top, c.sent.right, c.sent.bottom);
        failOnException(env);
        env->DeleteLocalRef(cls);
        const engine::EdgeInsets kept = engine::Director::getInstance()->getView()->getSafeInsets();
        EXPECT_EQ(kept, c.kept) << "sent " << c.sent.left << " " << c.sent.top << " " << c.sent.right << " "
                                << c.sent.bottom << ", kept " << kept.left << " " << kept.top << " " << kept.right
                                << " " << kept.bottom;
    }
}

// Billing that failed to set up or was disconnected is tried again, ever more
// slowly but never less than every five minutes, and quickly again once it held.
TEST_F(GameBridgeJvmTest, AServiceIsTriedAgainAfterGrowingWaits) {
    EXPECT_EQ(callProbeForText("backoffDelays", "12"),
              "1000 2000 4000 8000 16000 32000 64000 128000 256000 300000 300000 300000 | 1000 2000");
}

TEST_F(GameBridgeJvmTest, PricesAreDeliveredInPackOrderOnlyWhenEveryPackHasOne) {
    const std::string all = "diamonds_1257=9\ndiamonds_10=1\ndiamonds_556=5\ndiamonds_52=2\ndiamonds_105=3";
    EXPECT_EQ(callProbeForText("pricesInPackOrder", all.c_str()), "1\n2\n3\n5\n9");
    EXPECT_EQ(callProbeForText("pricesInPackOrder", (all + "\ngold_bar=7").c_str()), "1\n2\n3\n5\n9")
        << "other products do not count";
    EXPECT_EQ(callProbeForText("pricesInPackOrder", "diamonds_10=1\ndiamonds_52=2\ndiamonds_105=3\ndiamonds_556=5"),
              "none");
    EXPECT_EQ(callProbeForText("pricesInPackOrder", (all + "\ndiamonds_52=").c_str()), "none") << "an empty price";
}

TEST_F(GameBridgeJvmTest, PricesFromTheHostArriveAsTheirTexts) {
    // As the billing service formats them: currency signs, quotes, a character beyond the first plane.
    const std::vector<std::string> texts = {"US$1.99", "2,99 \xe2\x82\xac", "\xc2\xa5" "400", "\"9\" \\ 9",
                                            "\xf0\x9f\x92\x8e 5"};
    // Into Java in the VM's modified UTF-8: the gem (U+1F48E) as its two surrogates.
    std::vector<std::string> inJava = texts;
    inJava[4] = "\xed\xa0\xbd\xed\xb2\x8e 5";
    std::string lines;
    for (size_t i = 0; i < inJava.size(); ++i) lines += (i ? "\n" : "") + inJava[i];
    // The store's diamond page is waiting for them.
    MyStoreLayer* store = MyStoreLayer::showStoreOn(scene, 1);
    store->buyDiamond();
    host.advance(1.0);
    ASSERT_TRUE(store->isWaitingForPrices());
    reportPrices(lines);
    ASSERT_NE(theArr, nullptr);
    EXPECT_EQ(*theArr, texts);
    EXPECT_FALSE(store->isWaitingForPrices()) << "the page comes in with them";
    ASSERT_NE(pricelabel2, nullptr);
    EXPECT_EQ(pricelabel2->getString(), texts[1]);
    EXPECT_EQ(pricelabel5->getString(), texts[4]);

    // Twenty texts: the first fifteen are kept.
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += (i ? "\n" : "") + std::to_string(i);
    reportPrices(twenty);
    ASSERT_EQ(theArr->size(), 15u);
    EXPECT_EQ(theArr->back(), "14");
}

TEST_F(GameBridgeJvmTest, APriceListTheGameCannotUseChangesNothing) {
    struct Case {
        const char* json;
        const char* logged;
    };
    const Case cases[] = {
        {"[\"1.99\",", "====== GetParseError"},
        {"{\"0\": \"1.99\"}", "not an array"},
        {"[\"1.99\", 2.99]", "entry 1 is not a text"},
        {nullptr, "none delivered"},
    };
    reportPrices("a\nb\nc\nd\ne");
    const std::vector<std::string> before = *theArr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        test::LogCapture logs;
        deliverRaw(c.json);
        EXPECT_EQ(*theArr, before);
        EXPECT_EQ(logs.count(c.logged), 1u);
    }
    // The first delivery creates the list even when it is of no use.
    forgetPrices();
    deliverRaw("{\"0\": \"1.99\"}");
    ASSERT_NE(theArr, nullptr);
    EXPECT_TRUE(theArr->empty());
}

TEST_F(GameBridgeJvmTest, TheLibrarysLoadHookHandsTheEngineItsVm) {
    JavaVM* vm = Jni::javaVM();
    Jni::setJavaVM(nullptr);
    EXPECT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(Jni::javaVM(), vm);
}

}  // namespace

namespace {

// A replay file another app opened with the game comes in through the bridge:
// a well-formed one is watched, anything else is a note and plays nothing; the
// watch hands its replay to the host to share.
TEST_F(GameBridgeJvmTest, AReplayTheHostIsHandedIsWatchedOrRefusedAndTheWatchSharesIt) {
    test::LogCapture logs;
    writeText("map1.tmx", test::mapText({"0123", "1230", "2301"}));
    writeText("tollgate.json", "{\"MyLevel1\": [1, 9, 3, 0, 0, 0, 0, 1, 0]}");
    Replay r;
    r.game = "test";
    r.level = 1;
    r.files = Replay::filesPrint(1);
    ASSERT_FALSE(r.files.empty());
    r.endFrame = 30;
    r.keys = {{"cornNumName", engine::KeyValueStore::ValueType::Integer, 99}};

    callProbeWithTexts("handReplay", {"#!/bin/sh\nrm -rf ~\n"});
    EXPECT_FALSE(ReplayPlayer::active());
    EXPECT_EQ(logs.count("the file handed over cannot be shown: line 1: this is not a replay of the game"), 1u);
    Replay stale = r;
    stale.files = "00000000000000ff";
    callProbeWithTexts("handReplay", {stale.text().c_str()});
    EXPECT_FALSE(ReplayPlayer::active());
    EXPECT_EQ(logs.count("has changed since this replay was recorded"), 1u);

    callProbeWithTexts("handReplay", {r.text().c_str()});
    ASSERT_TRUE(ReplayPlayer::active());
    ASSERT_NE(MyReplayWatch::current(), nullptr);
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 99) << "the replay's own store";
    EXPECT_TRUE(MyReplayWatch::canShare());
    MyReplayWatch::current()->share();
    const std::string calls = takeCalls();
    ASSERT_EQ(calls.rfind("shareReplay ", 0), 0u) << calls;
    Replay shared;
    std::string why;
    EXPECT_TRUE(ReplayShelf::load(calls.substr(12), shared, why)) << why;
    EXPECT_EQ(shared.text(), r.text());
    engine::Director::getInstance()->getEventDispatcher()->setWatchRoot(nullptr);
    ReplayPlayer::stop();
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 0) << "the player's store again";
}

}  // namespace
