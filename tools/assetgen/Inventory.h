#pragma once
// Every asset file the game asks for, in one place: the sprite sheets with their
// frame names, the plain images, the number atlases, the particle files, the
// sounds and the layouts. The generator draws exactly this list and the asset
// test checks the built files against it, so a name added here is both made and
// checked.
//
// Frame names that carry numbers are made with the game's own printf formats,
// without leading zeros: "effect1_000%d.png" gives "effect1_0009.png" and then
// "effect1_00010.png".
#include <cstdio>
#include <string>
#include <vector>

namespace assetgen {

// `format` with one %d, for first .. last inclusive.
inline std::vector<std::string> frameRun(const char* format, int first, int last) {
    std::vector<std::string> out;
    char buf[64];
    for (int i = first; i <= last; ++i) {
        std::snprintf(buf, sizeof buf, format, i);
        out.push_back(buf);
    }
    return out;
}

// `format` with two %d: the first fixed, the second first .. last.
inline std::vector<std::string> frameRun2(const char* format, int a, int first, int last) {
    std::vector<std::string> out;
    char buf[64];
    for (int i = first; i <= last; ++i) {
        std::snprintf(buf, sizeof buf, format, a, i);
        out.push_back(buf);
    }
    return out;
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Idle animation length of each piece kind (the piece factory plays this many frames).
inline int idleFrameCount(int kind) {
    static const int counts[5] = {15, 31, 15, 29, 17};
    return kind >= 0 && kind < 5 ? counts[kind] : 0;
}
constexpr int kFallFrames = 15;
constexpr int kHintFrames = 17;
constexpr int kPieceKinds = 5;

// A sheet is "<name>.plist" with its texture, "<name>.pvr.ccz" unless it shares
// one: sheets whose frames a scene draws together name one texture (`shared`),
// so that what a frame shows of them is one draw. `pictures` are image files
// and number atlases that the sheet also holds whole (untrimmed, under their
// file names), so that the labels and pictures drawn between its frames come
// from the same texture; the files are written as well, for the scenes
// without the sheet.
struct SheetSpec {
    std::string name;
    std::vector<std::string> frames;
    std::string shared = "";
    std::vector<std::string> pictures = {};
    std::string plist() const { return name + ".plist"; }
    std::string texture() const { return shared.empty() ? name + ".pvr.ccz" : shared; }
};

// Every number atlas's file name (they are defined below).
inline std::vector<std::string> atlasNames();

// The options panel of the play scene; it lives in the play scene's own sheet as
// well as in the title sheet, so the panel never depends on what an earlier
// scene left in the cache.
inline std::vector<std::string> playOptionsFrames() {
    return {"OptionsMenuBg.png", "quitlevel00.png", "quitlevel01.png", "Backtogame00.png", "Backtogame01.png",
            "quitBg.png", "ok00.png", "ok01.png", "cancel00.png", "cancel01.png",
            "voice00.png", "voice01.png", "voice02.png", "voice03.png",
            "music00.png", "music01.png", "music02.png", "music03.png"};
}

// The result dialogs' frames; the play scene's sheet and the store sheet both carry them.
inline std::vector<std::string> resultDialogFrames() {
    return {"LevelPassBg.png", "buyMovesBg.png", "levelFailBg.png", "reset00.png", "reset01.png",
            "next00.png", "next01.png", "close00.png", "close01.png", "giveup00.png", "giveup01.png",
            "retry00.png", "retry01.png", "propUseCornBuy0.png", "propUseCornBuy1.png",
            "winStar.png", "winStarPlace.png"};
}

// Watching a replay: the watch button of the win dialog and the popup, the
// controls over the replayed play, and the note that says why one cannot be shown.
inline std::vector<std::string> replayFrames() {
    return {"watch00.png",   "watch01.png",   "speed1x00.png", "speed1x01.png", "speed2x00.png",  "speed2x01.png",
            "speed4x00.png", "speed4x01.png", "leave00.png",   "leave01.png",   "replayBar.png", "replayNote.png"};
}

inline std::vector<std::string> smallPieceFrames() { return frameRun("smallMySp%d.png", 0, 4); }

inline std::vector<SheetSpec> sheetInventory() {
    std::vector<SheetSpec> s;

    // Title scene, map options button, options panels.
    {
        SheetSpec sh{
            "OptionsMenu",
            {"LoadingBg.png", "play1.png", "play2.png", "MusicMenu00.png", "MusicMenu01.png", "mainmenu00.png",
             "mainmenu01.png", "backtomap00.png", "backtomap01.png",
             // the language button of the map's options, and the language list
             "language00.png", "language01.png", "langPickerBg.png", "langRow00.png", "langRow01.png", "langRowOn.png",
             "langRowWide00.png", "langRowWide01.png", "langRowWideOn.png", "close00.png", "close01.png",
             // the map's options where the advert consent can be changed
             "privacy00.png", "privacy01.png"}};
        append(sh.frames, playOptionsFrames());
        s.push_back(sh);
    }
    // The play scene.
    {
        SheetSpec sh{"MainGame", {"ice.png", "lawn.png", "bog.png", "quicksand.png", "MySpNumBg.png",
                                  "Comp1_0.png", "srhz_0.png", "MainGameTopBg.png", "MainGameBottomBg.png",
                                  "MusicMenu00.png", "MusicMenu01.png", "buyPropMenu.png", "buyPropMenu1.png",
                                  "propNum_Bg.png", "disable.png", "usePropBg.png", "UseProp00.png", "UseProp01.png",
                                  "noUseProp00.png", "noUseProp01.png", "buyPropBg.png", "Goal.png", "GoalDone.png",
                                  "GoalFail.png", "slash.png", "starPercentInMain00.png", "starPercentInMain01.png",
                                  "goalBg.png", "seleGoal.png", "LevelPassPer00.png", "LevelPassPer01.png",
                                  "bonusBg.png", "bonusPlay00.png", "bonusPlay01.png", "praiseBg.png"}};
        append(sh.frames, frameRun("MySp%dRot.png", 0, 4));
        append(sh.frames, frameRun("stjz_000%d.png", 0, 13));
        for (int k = 1; k <= 5; ++k) append(sh.frames, frameRun2("prop%d%d.png", k, 0, 1));
        append(sh.frames, smallPieceFrames());
        append(sh.frames, resultDialogFrames());
        append(sh.frames, playOptionsFrames());
        append(sh.frames, replayFrames());
        // The board's sheets share its texture: the board tiles, the pieces with
        // their numbers, the ice and the selection are one draw, and so are the
        // panel with its counts and the sparks (a draw of their own only for
        // their blending).
        sh.pictures = atlasNames();
        append(sh.pictures, {"Desktop.png", "boardTiles.png"});
        append(sh.pictures, frameRun("MySprite%d.png", 0, 4));
        s.push_back(sh);
    }
    {
        SheetSpec sh{"MainDynamic", frameRun("select0%d.png", 0, 4)};
        sh.frames.push_back("completed.png");
        sh.shared = "MainGame.pvr.ccz";
        s.push_back(sh);
    }
    {
        SheetSpec sh{"MySpRamAnimate", {}};
        for (int k = 0; k < kPieceKinds; ++k) append(sh.frames, frameRun2("MySprite%d_%d.png", k, 0, idleFrameCount(k) - 1));
        for (int k = 0; k < kPieceKinds; ++k) append(sh.frames, frameRun2("MySpriteFall%d_%d.png", k, 0, kFallFrames - 1));
        for (int k = 0; k < kPieceKinds; ++k) append(sh.frames, frameRun2("prompt%d_%d.png", k, 0, kHintFrames - 1));
        sh.shared = "MainGame.pvr.ccz";
        s.push_back(sh);
    }
    // The special pieces and the effects of lines of four and five, drawn together over the board.
    {
        SheetSpec sh{"SpecialSpAnimate", frameRun("st_000%d.png", 0, 18)};
        append(sh.frames, frameRun("jd1_000%d.png", 0, 49));
        append(sh.frames, frameRun("jd2_000%d.png", 0, 37));
        append(sh.frames, frameRun("sgj_000%d.png", 0, 27));
        s.push_back(sh);
    }
    s.push_back({"Effect10", frameRun("effect1_000%d.png", 0, 15), "SpecialSpAnimate.pvr.ccz"});
    {
        SheetSpec sh{"AddSpNumAnition", frameRun("effect8_000%d.png", 0, 4)};
        append(sh.frames, frameRun("effect9_000%d.png", 0, 11));
        sh.shared = "SpecialSpAnimate.pvr.ccz";
        s.push_back(sh);
    }
    {
        SheetSpec sh{"Season", frameRun("rupture0%d.png", 0, 6)};
        sh.frames.push_back("ice.png");  // winter freezes pieces right after loading this sheet
        sh.shared = "MainGame.pvr.ccz";
        s.push_back(sh);
    }
    s.push_back({"shovel", frameRun("shovel_000%d.png", 0, 35)});
    s.push_back({"clearOneRowAni", frameRun("feng_000%d.png", 0, 53)});
    s.push_back({"clearOneRowAni2", frameRun("fengtexiao_000%d.png", 1, 15)});
    s.push_back({"prop3RandomEffect", frameRun("random2_000%d.png", 0, 20)});
    s.push_back({"halo", frameRun("halo_%d.png", 0, 54)});
    // The tutorial's hand and card, and the cards that introduce what is new on a board.
    s.push_back({"Guide", {"teachHand.png", "teachTip.png", "introCard.png", "introIce.png", "introLawn.png",
                           "introBog.png", "introMouse.png", "introSand.png", "introWinter.png", "introFlower.png",
                           "introNumbers.png", "skip00.png", "skip01.png"}});
    // Wallet bar, store, pre-level popup, prop purchase panel, level-bar dialog.
    {
        SheetSpec sh{"MyStore", {"gmgkbg.png", "buyHeaPri00.png", "buyHeaPri01.png", "readyPlayBg.png", "play00.png",
                                 "play01.png", "prop1.png", "prop2.png", "prop5.png", "PropNum.png", "buyPropMenu1.png",
                                 "star_0.png", "star_1.png", "BuyMenuBg.png", "heart00.png", "heart01.png", "add00.png",
                                 "add01.png", "corn.png", "diamond.png", "full.png", "buyHeartBg.png", "bigHeart.png",
                                 "buyCornBg.png", "buy00.png", "buy01.png", "buyDiamondBg.png", "gmcgbg.png", "dh_00.png",
                                 "ok00.png", "ok01.png", "buyPropBg.png", "hardLevel.png", "askBg.png",
                                 "askBuy00.png", "askBuy01.png", "askCancel00.png", "askCancel01.png",
                                 "askGiveUp00.png", "askGiveUp01.png", "askKeep00.png", "askKeep01.png",
                                 "notePlate.png"}};
        append(sh.frames, smallPieceFrames());
        for (int k = 1; k <= 5; ++k) sh.frames.push_back("prop" + std::to_string(k) + "0.png");
        append(sh.frames, resultDialogFrames());
        append(sh.frames, replayFrames());
        // The wallet's, the popup's and the store's counts come from this texture too.
        sh.pictures = atlasNames();
        s.push_back(sh);
    }
    return s;
}

// Plain image files with the size they are drawn at (points = pixels).
struct ImageSpec {
    std::string name;
    int width;
    int height;
};

// The level map: twelve slices of one picture, "1024_0.png" at the bottom.
constexpr int kMapSlices = 12;
constexpr int kMapSliceWidth = 720;
constexpr int kMapSliceHeight = 1024;
constexpr int kLevelCount = 114;
// The words under level 1 that say where the journey starts, centred this far below its button.
constexpr int kMapStartWidth = 220, kMapStartHeight = 48;
constexpr float kMapStartBelow = 82.f;

inline std::vector<ImageSpec> imageInventory() {
    std::vector<ImageSpec> v = {{"spring.png", 720, 1280}, {"summer.png", 720, 1280}, {"autumn.png", 720, 1280},
                                {"winter.png", 720, 1280}, {"Desktop.png", 64, 64},   {"loading.png", 112, 112},
                                {"boardTiles.png", 576, 144}};
    for (const auto& n : frameRun("1024_%d.png", 0, kMapSlices - 1)) v.push_back({n, kMapSliceWidth, kMapSliceHeight});
    for (const auto& n : frameRun("MySprite%d.png", 0, 4)) v.push_back({n, 72, 72});
    // Art of the level-map layouts.
    v.push_back({"mapLevelLocked.png", 92, 92});
    v.push_back({"mapLevelOpen.png", 92, 92});
    v.push_back({"mapLevelOpenDown.png", 92, 92});
    v.push_back({"mapLevelBar.png", 76, 16});
    v.push_back({"mapLevelNext.png", 64, 64});
    v.push_back({"mapLevelHard.png", 40, 40});
    v.push_back({"mapGate.png", 150, 110});
    v.push_back({"mapGateLocked.png", 150, 110});
    v.push_back({"mapGateDoorLeft.png", 44, 84});
    v.push_back({"mapGateDoorRight.png", 44, 84});
    v.push_back({"mapGateBloom.png", 150, 60});
    v.push_back({"mapStart.png", kMapStartWidth, kMapStartHeight});
    return v;
}

// A number atlas: one row of equal cells from `first` on. `inked` are the
// characters whose cells must show something; every other cell is blank.
struct AtlasSpec {
    std::string name;
    int itemWidth;
    int itemHeight;
    char first;
    char last;
    std::string inked;
};

inline std::vector<AtlasSpec> atlasInventory() {
    const std::string digits = "0123456789";
    return {
        {"HerCorDiaNum.png", 16, 25, '0', '9', digits},
        {"countDown.png", 16, 25, '0', ':', digits + ":"},
        {"propNumLable.png", 18, 26, '0', '9', digits},
        {"MySpNum.png", 16, 23, '0', '9', digits},
        {"moves.png", 27, 48, '0', '9', digits},
        {"MySpNumLable.png", 14, 20, '0', '9', digits},  // a piece's number: digits 14 points high
        {"levelNum.png", 27, 48, '0', '9', digits},
        {"MyScore.png", 18, 31, '0', '9', digits},
        // Two labels at one place show "30%": this one draws the digits, the
        // other only the sign (its digit cells are blank).
        {"percent.png", 41, 73, '0', '9', digits},
        {"percent1.png", 41, 73, '%', '9', "%"},
    };
}

inline std::vector<std::string> atlasNames() {
    std::vector<std::string> out;
    for (const AtlasSpec& a : atlasInventory()) out.push_back(a.name);
    return out;
}

// Particle definitions; all draw "Desktop.png" additively.
inline std::vector<std::string> particleInventory() {
    return {"heng.plist", "shu.plist", "eliSameColorSp.plist", "winBurst.plist"};
}
constexpr const char* kParticleTexture = "Desktop.png";

struct SoundSpec {
    std::string name;
    double minSeconds;
    double maxSeconds;
};

inline std::vector<SoundSpec> soundInventory() {
    return {{"BackgroundMusic.mp3", 30.0, 90.0}, {"SelecteMusic.mp3", 0.05, 1.0}, {"exchange.mp3", 0.1, 1.0},
            {"ThreeEli.mp3", 0.1, 1.5},         {"Effect6.mp3", 0.2, 2.0},       {"prop4Music.mp3", 0.2, 2.5},
            {"ButtonTap.mp3", 0.03, 0.4},       {"LevelWin.mp3", 0.8, 3.0},      {"LevelLose.mp3", 0.6, 2.5},
            {"StarPop.mp3", 0.1, 0.8}};
}

inline std::vector<std::string> layoutInventory() { return {"NewUI_1.json", "NewBtn_1.json", "NewPass_1.json"}; }

// The levels after which a bar closes the map, and where the map places each
// bar relative to its level's button (in button sizes).
struct LevelBarSpec {
    int level;
    float dx;
    float dy;
};
inline std::vector<LevelBarSpec> levelBars() {
    return {{19, 1.1f, 0.45f}, {39, -1.5f, 1.8f}, {59, 1.1f, 1.1f}, {79, 1.0f, 1.05f}, {99, 1.4f, 1.4f}};
}

}  // namespace assetgen
