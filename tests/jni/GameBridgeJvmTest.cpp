// The Java host's bridge in a real JVM: the game's static calls reach the host,
// the host's purchase reports and price lists reach the game through the real
// native methods, a purchase reported twice is credited once, and a purchase
// is consumed only after its diamonds are in the store's file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "GameGlobals.h"
#include "MyStoreLayer.h"
#include "PlayerState.h"
#include "engine/Jni.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "jni/Jvm.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using engine::Jni;

// The VM looks for this to accept "meadowjnitest" as a library built into the
// program, and then finds the bridge's native methods among its symbols.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_meadowjnitest(JavaVM*, void*) { return JNI_VERSION_1_8; }

namespace {

constexpr const char* kProbe = "org/meadow/game/BridgeProbe";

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
    // The diamonds as a second connection reads them from the store's file.
    static int diamondsOnDisk() {
        engine::KeyValueStore reader;
        if (!reader.open(engine::KeyValueStore::shared().path())) return -10;
        return reader.getIntegerForKey("diamondNumName", -10);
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
    EXPECT_EQ(diamondsOnDisk(), 586) << "stored before the purchase is consumed";
    EXPECT_EQ(takeCalls(), "credited token-A\nconsume token-A");
    EXPECT_EQ(logs.count("=======changePropsNum=3"), 1u);

    // Reported again (the consumption may not have reached the billing service).
    reportPurchase("diamonds_556", "token-A");
    EXPECT_EQ(diamonds(), 586);
    EXPECT_EQ(takeCalls(), "consume token-A");
    // Again after a restart of the host, which kept its credited tokens.
    callProbe("install");
    reportPurchase("diamonds_556", "token-A");
    EXPECT_EQ(diamonds(), 586);
    EXPECT_EQ(takeCalls(), "consume token-A");

    // Another purchase of the same pack is another purchase.
    reportPurchase("diamonds_556", "token-B");
    reportPurchase("diamonds_10", "token-C");
    EXPECT_EQ(diamonds(), 586 + 556 + 10);
    EXPECT_EQ(takeCalls(), "credited token-B\nconsume token-B\ncredited token-C\nconsume token-C");
    EXPECT_EQ(logs.count("=======changePropsNum="), 3u);
}

TEST_F(GameBridgeJvmTest, PurchasesThatAreNotDiamondPacksCreditNothing) {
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
    // A pack number the game does not know, straight through the native method.
    struct Pack {
        int pack;
        bool credited;
        int after;
    };
    int expected = 30;
    for (Pack p : {Pack{7, false, 0}, Pack{-1, false, 0}, Pack{5, false, 0}, Pack{3, true, 556}, Pack{0, true, 10}}) {
        SCOPED_TRACE(p.pack);
        test::LogCapture logs;
        EXPECT_EQ(creditPack(p.pack), p.credited);
        expected += p.after;
        EXPECT_EQ(diamonds(), expected);
        EXPECT_EQ(logs.count("======error,buyDiamondsSuccess " + std::to_string(p.pack)), p.credited ? 0u : 1u);
    }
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
    EXPECT_EQ(takeCalls(), "") << "not consumed, not recorded as credited";
    reportPurchase("diamonds_52", "token-M");
    EXPECT_EQ(diamonds(), 82) << "not twice in one run";
    EXPECT_EQ(takeCalls(), "");

    // The next start, with a store that works: the billing service reports it again.
    engine::KeyValueStore::setSharedDirectory(data.path());
    PlayerState::writeInt("diamondNumName", 30);
    callProbe("install");
    reportPurchase("diamonds_52", "token-M");
    EXPECT_EQ(diamonds(), 82);
    EXPECT_EQ(diamondsOnDisk(), 82);
    EXPECT_EQ(takeCalls(), "credited token-M\nconsume token-M");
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
