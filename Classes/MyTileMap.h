#pragma once
// The board: the grid of cells and pieces of the play scene, and every rule
// that acts on it. One class whose methods live in several source files, one
// per concern (model, building, swapping, matching, elimination, cascade,
// landforms, ice, goals), all including this header.
//
// Cells are addressed (i, j): i the column from the left, j the row from the
// top of the map file. The tile-map node's own coordinates have their origin at
// the map's lower-left corner, y up.
//
// Every stage of a move is a chain of actions ending in a callback; a stage that
// waits for many animations counts them (engine::WaitCount: a count no lost
// callback can leave open) and goes on when the count comes down to zero.
//
// Whether the board is busy has one owner: its phase (setPhase). The input switch
// (the engine's touch dispatch) follows from the phase alone, in one place.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BoardRules.h"
#include "GameGlobals.h"
#include "MySpTileBox.h"
#include "MySprite.h"
#include "MySpriteFactory.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TileMap.h"
#include "engine/Wait.h"

class MainGame;
class MouseSprite;
class MySpecialSprite;
class MyEatFlower;
class MyLevelDone;
class MyScore;

class MyTileMap {
public:
    MyTileMap();
    ~MyTileMap();
    MyTileMap(const MyTileMap&) = delete;
    MyTileMap& operator=(const MyTileMap&) = delete;

    // ---- the busy state ----------------------------------------------------------
    // What the board is doing. Input is on exactly while it is Idle.
    enum class BoardPhase {
        Idle,        // the player's turn
        GoalBanner,  // idle, but the level's goals come in and go
        Swapping,    // a swap, or its undoing, is animating
        Clearing,    // a pass: its waits and landform changes, its lines, effects and removal animations
        Falling,     // the refill's pieces fall
        Settling,    // the settle's own landform pictures turn before the board is handed back
        Booster,     // a booster's animation plays before it clears
        SandTrap,    // a piece slides onto a sand trap, or back
        Reshuffling, // the pieces fly to their new cells; the pass that looks for lines follows
    };
    static const char* phaseName(BoardPhase p);
    BoardPhase phase() const { return m_phase; }
    // The board is still: idle (or under the goal banner), with no pass, fall, reshuffle or
    // settle running and none still to come. The level's end is decided only then.
    bool atRest() const;

    // ---- validation ----------------------------------------------------------------
    // A validating build (MEADOW_VALIDATE) checks the board's invariants at every phase
    // change, after every settle and at the play scene's idle tick, and reports a broken
    // one with the board drawn as text: by default it logs the report and aborts.
    static constexpr bool kValidating =
#ifdef MEADOW_VALIDATE
        true;
#else
        false;
#endif
    // What is wrong with the board now (empty when every invariant holds). In any build.
    std::vector<std::string> invariantProblems() const;
    // The board as text, one row per line (see MyTileMapValidate.cpp for the legend).
    std::string drawBoard() const;
    // A short print of everything a move can change on the board (every cell's
    // piece and ground, the moves left, what was collected): two boards with the
    // same print play on alike. Replays check it after every move.
    uint32_t boardPrint() const;
    // Validating builds: reports the problems found at `where`, if any.
    void validate(const char* where) const;
    using FailureHandler = std::function<void(const std::string& report)>;
    // Replaces the report's handler (tests); an empty one restores the default.
    static void setInvariantFailureHandler(FailureHandler handler);

    // ---- the grid --------------------------------------------------------------
    // The cell (i, j), or null off the board or where no cell was made.
    MySpTileBox* cellAt(int i, int j) const;
    // Makes the W × H grids, all entries empty, dropping any previous board.
    void allocateGrids(int w, int h);
    // Centre and rectangle of cell (i, j) in tile-map coordinates.
    static engine::Vec2 cellCentre(int i, int j);
    static engine::Rect cellRect(int i, int j);
    bool onBoard(int i, int j) const { return i >= 0 && j >= 0 && i < tileWidthNum && j < tileHeightNum; }

    // ---- small operations ------------------------------------------------------
    MySpTileBox* get_SpTileBoxBaseOnTouPos(engine::Vec2 p);
    bool checkpTileBox_IJ_MySpriteDef_IsValid(int i, int j);
    // True if the frame is cached, else loads the atlas and tells whether it is there now.
    static bool checkSpriteFrameIsExistOrNot(const char* frame, const char* atlas, const char* texture);
    void setRestoreOriginalFrameIfStopAniamtionInMidAniamte(int i, int j);
    void placeMySpriteToRightPosition();
    void mySpriteRandomAnimation();
    void isRunAnimation(MySprite* piece);
    // Replaces the piece of cell (i, j) with a new ordinary piece of kind k (0..4)
    // on the cell's centre (tests and the scripted runner). False off the board, on
    // a hole or for another kind.
    bool putPiece(int i, int j, int k);

    // ---- stored state ----------------------------------------------------------
    bool isKeyContextExist(char* key);
    bool isKeyContextExistf(char* key);
    void initKeyContext(char* key);
    void changeKeyAndSave(char* key, float value);
    void SaveDataForeverWhenQuitCurrentScene();

    // ---- building --------------------------------------------------------------
    void initMyTileMap(engine::Vec2 unused, MainGame* owner);
    void getMySpByRandomUnlessThisLevelIsTeach();
    void addIceLawnAndOthersToTileMapForReadTmx();
    void addMySpriteToTileWhenThisLevelIsNotTeach(int i, int j);

    // ---- level map -------------------------------------------------------------
    // A level is a teaching level when an object named "learn" with "type" true
    // sits in one of its map's object groups and the level was never finished
    // ("MyLevel%dStar" absent). The last group that holds such an object decides.
    static bool isTeachingLevel(const engine::TileMap& map, int level);
    // The "Type" of an object group, 1..7, or 0 when the group is to be ignored.
    static int objectGroupType(const engine::TmxObjectGroup& group);
    // The cell under the centre of a tile-sized object whose lower-left corner is p
    // (tile-map coordinates, already scaled), or null.
    MySpTileBox* targetCellOfObject(engine::Vec2 p);

    // ---- selection and swap ----------------------------------------------------
    void pickMySprite(engine::Vec2 viewPoint);
    void selectMySpAnimation(engine::Vec2 p);
    void putMySprite(engine::Vec2 scenePoint);
    bool moveStepNums();
    void exchangeMySprite(MySpTileBox* a, MySpTileBox* b);
    void TouchEventEnableAgain();
    void isRunDoneMethon();
    static constexpr int kSelectMarkerTag = 149;
    static constexpr int kNumberBadgeTag = 148;  // a piece's number badge, a child of its picture

    // ---- match detection -------------------------------------------------------
    // The rules of BoardRules.h read the board through this view (no copy).
    struct RulesGrid {
        const MyTileMap* board;
        int width() const { return tileWidthNum; }
        int height() const { return tileHeightNum; }
        BoardRules::Cell at(int i, int j) const;
    };
    RulesGrid rulesGrid() const { return RulesGrid{this}; }
    int check_row(int i, int j);
    int check_line(int i, int j);
    bool couldRow_MergeOrnot(int i, int j);
    bool couldLine_MergeOrnot(int i, int j);
    bool could_MergeOrnot(int i, int j);
    bool judgeRowOrLine_canMerge();

    // ---- elimination -----------------------------------------------------------
    bool doMergeRowOrLineAfterGreenOrRot(int i, int j);
    void addMySpToRemoveArrInRow(int i, int j);
    void addMySpToRemoveArrInLine(int i, int j);
    void addMySpriteToRemoveSpArr(int i, int j);
    void EliEffect1(int i, int j);
    void fourElimMethonInRowAndLine(int i, int j);
    void prop4_EffectForFiveEli(int i, int j);
    void prop4_ClearSame(engine::Vec2 p);
    void EliEffect6(int i, int j);
    void fiveElimMethonInRowAndLine(int i, int j);
    void particle_EffectEliSameMySp(engine::Vec2 p);
    void particle_EffectEliRowAndLine(engine::Vec2 p);
    bool couldAddNumberOrNotForMySprite(int i, int j, int n);
    void addNumberForMySprite(int i, int j, int n);
    void EliThreeAddOneForAround(int i, int j);
    void EliFourAddOneForAround(int i, int j);
    void EliLineAndRowFive(int i, int j);
    void EliEffect8(int si, int sj, int ti, int tj);
    void EliEffect9(int i, int j);
    void myAnimationOfBeganDoMerge(int i, int j, engine::Vec2 point);
    void myAnimationOfDoMerge(int i, int j, engine::Vec2 point);
    void myAnimationOfPlaceMerge(int i, int j, engine::Vec2 point);
    // Puts the badge with number n (1..7) on a piece's sprite.
    void showNumberBadge(MySprite* piece, int n);
    // What a visit of (i, j) may give numbers for: a row line, a column line, a crossing, and
    // the four-line effect of the row or column line whose first cell is (i, j).
    enum NumberedVisit : unsigned char {
        kNumberedRow = 1,
        kNumberedColumn = 2,
        kNumberedCross = 4,
        kNumberedFourRow = 8,
        kNumberedFourColumn = 16,
    };
    // True the first time in this pass that the visit of (i, j) gives numbers for `what`.
    // A pass may sweep the board twice (after its waits and after its landform changes):
    // a line's neighbours get their numbers once, whichever sweep takes it.
    bool firstNumbersOfThisPass(int i, int j, NumberedVisit what);

    // ---- cascade ---------------------------------------------------------------
    void doMergeSameMySp_RowOrLine();
    void callDoMergeWhenTileMapIsNormal(int i, int j);
    void callDomergeOver();
    void changeOver();
    void clearMySpriteArrAndPointer();
    void afterDelSameMySp();
    void getNewMySprite(int i, int j);
    MySprite* getNewSpFromRightOrLeftIfUpIsBarrer(int i0, int j0);
    MySprite* getNewSpFromLeftIfUpRightIsBarrier(int i0, int j0);
    void fallAnimationFromUp(int i, int j);
    void doMergeOver();
    // A move is still being played out: a pass, its effects and clearing, or the refill.
    bool cascadeRunning() const;
    // Something of a pass is still to come: waits, landform changes, an effect, a clearing.
    bool passRunning() const;
    // A pass that found nothing to take ends where it is (no clearing, refill or settle);
    // so do the settle's landform changes, when their pictures have turned.
    void passOverIfNothingLeft();
    // Pieces queued for clearing, of every kind.
    bool removalPending() const;
    // A line of ordinary pieces is on the board (the cascade goes on for these only).
    bool boardHasLineToClear();

    // ---- landforms ---------------------------------------------------------------
    void changeMySpRotToGreen(int i, int j);
    void changeMySpGreenToRot(int i, int j);
    void changeMySpGreenToRotIfHasOneRotInEliminatedSp(int i, int j);
    void changeMySpRotToGreenIfAllTileMapLandformIsMow(int i, int j);
    bool tileMapIsAllMowInAllEliminatedSp(int i, int j);
    void changeMySpRotToGreenWithAllOfTileMapIsMowOrNormalOfTileMapIsGreen(int i, int j);

    // ---- ice and seasons -------------------------------------------------------
    void iceRupture(int i, int j);
    void removeIce(int i, int j);
    void addMySpriteToRemoveSpArrAfterIceRupture(int i, int j);
    int changeMySpSeason(int i, int j);

    // ---- goals and moves ---------------------------------------------------------
    void displayThisLevelGoal();
    void count_MySpNum(MySprite* piece);
    int countDisplaySpNum(MySprite* piece);
    void displayMyMovesNum();
    // The level-end check: the goals met, or the moves used up. The outcome is the board's at
    // rest: called while anything may still clear a piece (a pass, a refill, a reshuffle, the
    // rest of a settle), the check is owed and made when the board comes to rest.
    void judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    void reduceMySpNum();
    void initLevelDone_BoolValue();
    bool finishMySpGoal(int collected, int goal);
    bool finishThisLevelGoal();
    void calculateStarAndSave();
    // Stores the best star progress of the level ("MyLevel%dStar"); starProgress becomes the best.
    void saveBestStarProgress();
    void GoOnPlayIfLevelDoneButMovesIsNotZero();
    void removeLevelDoneBg(engine::Node* banner);
    void addMySpNumWithMovesNumReduceOne();
    void popUpLevelResult();
    void TouchEnableWhenGoalBgMoveBack(engine::Node* banner);
    // The idle hint found no move: with no moves left the level ends; with moves left, after
    // the fourth reshuffle in a row, it ends if the reshuffled board, once at rest, has no
    // move either.
    void noMoveLevelEnd();
    void loadingMyTeachLayer();
    // ---- feedback -----------------------------------------------------------------------
    // A word over the board for a moment, on its ribbon ("praiseBg.png"), taking no touch.
    void showCheer(const std::string& words, float y);
    // A move of many passes is praised when it settles ("Sweet!" from 3 passes).
    void praiseCascade(int passes);
    // Few moves left and the goals not met: the moves count pulses and says so, once a level.
    void warnFewMovesLeft();
    static constexpr int kFewMovesLeft = 5;
    static constexpr int kCheerTag = 377;
    int passesThisMove = 0;  // passes since the move's swap; counted by the cascade

    // ---- the bonus moves ------------------------------------------------------------
    // The goals are met with moves left: a strip over the prop bar says what the
    // bonus moves are and offers to play them. Once, when the bonus phase begins.
    void offerToPlayTheBonusMoves();
    // Plays every move left for the player, each as the hint would show it, at
    // kBonusSpeed frames of game time per frame (a window's host runs that many);
    // the moves count as the player's own would, so the reward is the same. The
    // player's touches on the board wait meanwhile.
    void playTheBonusMovesForThePlayer();
    // One step of that: the next move when the board is idle; ends itself with the level.
    void bonusAutoPlayStep();
    void stopBonusAutoPlay();
    static constexpr int kBonusSpeed = 3;
    bool bonusAutoPlay = false;
    int speedBeforeBonus = 1;  // the pace to go back to (a replay may be watched fast)
    engine::Node* bonusOffer = nullptr;  // the strip while it shows (a child of the play layer)

    // Score and coin reward of a win at star progress p.
    static int scoreForProgress(float p);
    static int rewardForProgress(float p);

    // ---- creatures: robber mice, sand traps, eat-man flowers ---------------------
    // A creature takes a piece only while the piece is free (neither blocked nor
    // trapped, not frozen, not a barrier), is not being cleared and stands in no
    // line: a player who moves while a mouse walks or a flower bites can never lose
    // a cleared piece to it or have a line broken under a running pass.
    //
    // Robber mice walk one column left per spent move (not in the bonus phase) and
    // take the piece where they arrive (type 5, hidden, `stolen`). A clearing next
    // to a mouse catches it; the left edge, or holes in every cell it could step
    // into, let it go. Either way its pieces leave without counting and their cells
    // refill. A level with mice gets a new one at the right edge whenever none is left.
    //
    // Creates a mouse on cell (i, j) that takes the piece there.
    void robberInitial(int i, int j);
    // The mouse takes the piece of (i, j), if it may; its picture faces left again.
    void turnMySp(int i, int j, MouseSprite* mouse);
    // Walks the mouse to (i, j) in 1.0 s; 0.05 s later it takes the piece there.
    void robberThiefMySp(int i, int j, MouseSprite* mouse);
    // The mice's turn after a spent move: every mouse steps (left, else up-left, else
    // down-left), leaves or stays; then a new mouse may come. One refill for all the
    // mice that left; input stays off until it has landed.
    void mouseForwardOneStepWithEveryMoves();
    // The cell under a point of the tile-map node (columns left first, rows bottom
    // first), or null. A mouse whose picture lies in no cell leaves at its turn.
    MySpTileBox* getRobberPositionOnTile(engine::Vec2 p);
    // Whether a neighbour of (i, j) holds a free piece that the running pass clears.
    bool robberRemovedIfEliminatedAround(int i, int j);
    // Removes every mouse next to a piece being cleared (the clearing refills).
    void checkRobberCouldRemoveOrNot();
    // Removes a mouse: its taken pieces leave their cells (counting for nothing), its
    // picture leaves the board, the list lets it go. The caller refills.
    void robberRemove(MouseSprite* mouse);
    //
    // Sand traps hold the piece of their cell for the whole level (type 7, hidden,
    // `trapped`). Dragging a piece onto a trap (or the trap onto a piece) slides the
    // piece there in 0.2 s: a free piece is swallowed, which spends a move and
    // refills; any other slides back. Input is off while the piece slides.
    void sandTrapInitial(int i, int j);
    // The swallow gesture, from a drag between two neighbours of which one is trapped.
    // At most one swallow per touch (`sandTrapReady`).
    void sandTrapMoveTo(MySpTileBox* first, MySpTileBox* second);
    // The piece of `box` has slid onto a trap: swallow it, or send it back.
    void sandTrapRemove(MySpTileBox* box);
    //
    // Eat-man flowers grow one stage per spent move (closed, one, two); at stage two
    // each spent move they eat their first neighbour with a piece (left, up, right,
    // down), or, when that one is not edible, let go of what they ate and a new
    // flower sprouts elsewhere. A clearing next to a stage-two flower destroys it.
    //
    // Plants a flower on (i, j); the piece there becomes its hidden root (type 5, `eaten`).
    void eatManFlowerInitial(int i, int j);
    // The flowers' turn after a spent move, bottom row first, left to right.
    void eatFlowerChangeStateFromCloseToOneToTwoToThree();
    // A stage-two flower's bite, or its letting go and the sprouting of a new one.
    void eatFlowerEatMySpriteIfAroundMySpExist(int i, int j);
    // The bite on the flower's picture; 0.3 s in, the piece of (ti, tj) is eaten.
    void eatFlowerAttackAroundMySpriteAnimation(engine::Sprite* sprite, int ti, int tj);
    // The piece of (ti, tj) is eaten (type 5, hidden, `eaten`), if it may be.
    void eatManFlowerAroundChangeAfterEatMySp(int ti, int tj);
    // Empties the eaten cells around (i, j) (a neighbouring flower goes with its
    // cell); the next refill fills them.
    void makeMySpAroundEatFlowerIsNullIfItRemovedOrProduceNew(int i, int j);
    // Removes the flower rooted in (i, j) with its base and root piece.
    void removeEatManFlower(int i, int j);
    // Destroys the stage-two flower of (i, j) when a neighbour is being cleared.
    void checkEatManFlowerCouldRemovedAndRemovedIfCan(int i, int j);
    // The flower rooted in (i, j), or null.
    MyEatFlower* eatFlowerAt(int i, int j) const;
    // Lets go of every mouse, trap picture and flower (the board is released).
    void releaseCreatures();
    static constexpr int kMouseWalkTag = 7111;
    static constexpr int kFlowerBiteTag = 7112;

    // ---- hints and reshuffle -------------------------------------------------------
    // A cell is movable for the move search when it holds a piece that is neither
    // blocked (5) nor trapped (7) and not under ice.
    //
    // The possible-move search: nonzero when a move (or a ready-made line, which it
    // starts clearing at once) was found, with hintSourceBox / hintTargetBox set;
    // 0 when the board has no move. Cells bottom row first, left to right; the
    // neighbours left, below, right, above; the first success wins.
    int checkMergeOrNotInTileMap();
    // The idle hint, from the play scene's tick: pulses the pieces of a move, or
    // reshuffles a board without one (the fourth time in a row ends the level).
    void reminderAniamtion();
    // Pulse the pieces of the row / column line that moving (si, sj) onto (ti, tj) would make.
    void reminderRowAnimation(int si, int sj, int ti, int tj);
    void reminderLineAnimation(int si, int sj, int ti, int tj);
    // Starts the endless hint pulse on the piece of cell (i, j); its action tag is hintActionTag(i, j).
    void MySpReminderAniamtion(int i, int j);
    // Stops every hint pulse and clears hintShown.
    void stopMySpReminderAnimation();
    static int hintActionTag(int i, int j) { return i * 31 + j * 41; }
    // 1 when the settled board must be reshuffled, 0 when a move exists.
    int judgeCouldRandomRankOrNot();
    // The reshuffle: permutes the free pieces (ordinary kinds, not frozen; a piece
    // a running clearing pass has taken keeps its cell), flies them through the
    // board's centre to their new cells and, after the effect (1.4 s), clears any
    // lines made. The board is busy (Reshuffling) until then. It does not look for
    // a move afterwards.
    void prop3_resetMySpOnTile();
    void anewArrangeAllValidMySpTileBoxInTileMap();
    void allValidMySpMoveToCenterAndMoveBack(int i, int j);
    void prop3_RandomEffect(engine::Vec2 point);
    void prop3_removeSp(engine::Sprite* sprite);
    // The point the reshuffled pieces gather at, in tile-map coordinates.
    engine::Vec2 reshuffleCentre() const;

    // ---- tutorial ----------------------------------------------------------------
    // Takes the veil down once the first move of a teaching level has settled;
    // the level goes on as an ordinary one.
    void removeMyTeachLayerWhenTheTaughtMoveIsOver();
    // The board is at rest: something on it the player has not met yet (the
    // numbers pieces carry) gets its introduction card now. Called by the play
    // layer's tick.
    void explainNewThingsAtRest();
    // The tutorial's Skip (and Back): the veil goes, the level plays on freely.
    void skipTheTutorial();
    // The veil's scene on the play layer while it is shown (teachShown is then set), else empty.
    engine::RefPtr<engine::Scene> teachOverlay;
    // After the goal banner: a card for each thing on the board the player has
    // not met yet (MyIntroCard), one after another, then the veil when `tutorial`.
    void showIntroductionsThenTheTutorial(bool tutorial);
    // The introduction card on the play layer while one is up, else empty.
    engine::RefPtr<engine::Node> introCard;
    // The move a teaching level teaches: the two neighbouring cells under
    // teachRect, `from` holding the piece whose arrival at `to` makes the line.
    // False when teachRect does not cover two such cells.
    bool taughtSwap(MySpTileBox** from, MySpTileBox** to);
    // What that move teaches, in one line for the player (a line of three,
    // four or five, a cross, breaking ice).
    std::string taughtLesson();

    // ---- board props (boosters) ---------------------------------------------------
    // While the play scene offers or arms a booster, a touch only picks the target
    // (firstBox) and moves the blinking arrow; no swap happens. A booster spends no
    // move: what it clears goes through the ordinary clearing and refill, without
    // the creatures' and the weather's turn. Input is off from the moment a booster
    // starts clearing until the board has settled again.
    //
    // Shows the arrow at firstBox, or at the middle cell, which then becomes firstBox.
    void popDirectArrow(engine::Ref* item);
    // A touch began while a booster is armed (view coordinates): a blocked piece
    // keeps the previous target; any other cell becomes firstBox with the marker.
    void pickMySpWhenUseProp(engine::Vec2 viewPoint);
    void DirectArrowMoveWithTouch();
    // Removes the arrow and the selection marker.
    void removeDirectArrow();
    // The arrow's place for a target cell: 1.8 cell widths to its left.
    static engine::Vec2 directArrowPlace(const MySpTileBox* cell);
    static constexpr int kDirectArrowTag = 151;
    // Booster 1, the shovel: clears firstBox's piece when its 1 s animation ends,
    // lowering booster 1's count then.
    void prop1_RemoveOneOnTile();
    void prop1_shovel(engine::Vec2 p);
    void prop1_removeSp(engine::Sprite* sprite);
    // Booster 2, the wind: clears firstBox's row when its two animations end,
    // lowering booster 2's count then.
    void prop2_RemoveRowOnTile();
    void prop2_clearRow(engine::Vec2 p);
    void prop2_removeRowSp(engine::Sprite* sprite);
    void prop2_clearRow2(engine::Vec2 p);
    void prop2_removeRow2Sp(engine::Sprite* sprite);
    // Booster 4: clears every piece of firstBox's kind at once, lowering the count at once.
    void prop4_RemoveSameOnTile();
    // Booster 5: five more moves, shown on the moves panel.
    void prop5_AddMovesOnTile();

    // ---- shared board state ------------------------------------------------------
    MainGame* mainGame = nullptr;
    MySpriteFactory* spriteFactory = nullptr;
    MyScore* myScore = nullptr;
    MyLevelDone* myLevelDone = nullptr;
    std::vector<std::vector<MySpTileBox*>> cells;          // [i][j]
    std::vector<std::vector<engine::Sprite*>> iceSprites;  // [i][j], retained
    std::vector<std::vector<MyEatFlower*>> eatFlowers;     // [i][j]

    MySpTileBox* firstBox = nullptr;
    MySpTileBox* secondBox = nullptr;
    MySpTileBox* lastSecondBox = nullptr;
    MySpTileBox* touchBeganBox = nullptr;
    MySpTileBox* touchMovedBox = nullptr;

    int rowCount = 0;
    int lineCount = 0;
    std::vector<MySpTileBox*> removeBoxArr[6];
    std::vector<MySprite*> removeSpArr[6];
    unsigned char beforeFirstTouch = 1;
    engine::Size visibleSize;
    engine::Vec2 mapPosition;
    engine::TileMap* tileMap = nullptr;        // child of the play layer; retained here too
    engine::TileMapLayer* mapLayer = nullptr;  // the layer "map"
    // The waits of a cascade. Only their tokens move them; a pass starts a new round of
    // the first two, so a report from an earlier pass counts for nothing.
    engine::WaitCount mergeWaitCount;      // pieces whose start-of-pass 0.1 s delay runs; zero: callDomergeOver
    engine::WaitCount landformWaitCount;   // lawn and bog conversions animating; zero: changeOver
    engine::WaitCount fourEffectsRunning;  // four-line effects that have not taken their line yet
    engine::WaitCount clearingWaitCount;   // removal animations; if every one goes unfinished, the pass clears anyway
    engine::WaitCount moveWaitCount;       // the pieces a swap or a sand-trap slide moves; zero: the move goes on
    engine::WaitCount reshuffleWaitCount;  // the reshuffle's effect; zero: the pieces snap home, a pass looks for lines
    unsigned char teachLevel = 0;

    // Elimination
    int row4Count = 0, line4Count = 0, row5Count = 0, line5Count = 0;
    std::vector<unsigned char> numberedThisPass;  // [i * H + j]: NumberedVisit bits given this pass
    MySpTileBox* fourSourceBox = nullptr;
    MySpTileBox* crossSourceBox = nullptr;

    // Cascade
    engine::WaitCount fallWaitCount;  // pieces still falling in the refill; zero: doMergeOver
    unsigned char spawnNeeded = 0;
    int spawnColumn = 0;
    unsigned char boardSettled = 1;

    // Goals and moves
    int collectedCount[5] = {0, 0, 0, 0, 0};
    bool goalDone[5] = {true, true, true, true, true};
    float starProgress = 0.f;
    bool completionBannerPending = true;
    bool bonusPhase = false;
    bool levelActive = true;
    unsigned char moveSpent = 0;
    unsigned char numberDecayPending = 0;
    int noMoveCount = 0;
    bool levelEndOwed = false;   // a level-end check waits for the board to come to rest
    bool noMoveEndOwed = false;  // so does the end for a board without a move

    // Hints and reshuffle
    unsigned char hintShown = 0;           // while set, the idle hint does nothing
    MySpTileBox* hintSourceBox = nullptr;  // the piece the found move would move...
    MySpTileBox* hintTargetBox = nullptr;  // ...and the neighbour it goes to (may be the same cell)
    std::vector<MySpTileBox*> hintBoxes;   // cells whose pieces play the hint pulse
    int reshuffleCount = 0;                // reshuffles on this board so far (settle, idle hint, booster 3)

    // Creatures and tutorial
    unsigned char levelHasNoRobber = 1;
    unsigned char sandTrapReady = 1;
    MySpecialSprite* specialSprite = nullptr;      // creature animations; made with the board
    std::vector<MouseSprite*> robberList;          // the mice, in the order made; each retained
    std::vector<engine::Sprite*> sandTrapSprites;  // one quicksand picture per trap; retained
    unsigned char teachShown = 0;

private:
    BoardPhase m_phase = BoardPhase::Idle;
    bool m_goalBannerShown = false;
    int m_settling = 0;  // settles under way (a mouse's refill may settle inside the settle of the move)
    // Makes the owed level-end decisions if the board is at rest.
    void decideOwedLevelEnd();
    // The level ends for want of a move: won if the goals are met, else the out-of-moves dialog.
    void endLevelWithoutMove();
    // The end of the reshuffle's effect: the pieces snap home and a pass looks for lines.
    void reshuffleOver();
    // Every change of the busy state goes through here; it sets the input switch.
    void setPhase(BoardPhase p);
    // The player's turn, or the goal banner's while it shows.
    void enterIdle();
    // A stage is over: the board goes on with what is still running (a pass, a refill),
    // else it is the player's.
    void stageOver();
    // The goal banner comes (true) or has gone (false).
    void showGoalBanner(bool shown);
    // The one place that sets the input switch for the board.
    void applyInput() const;
    // This board's phase decides the input switch: it is the running play layer's board.
    bool ownsInput() const;
    void releaseBoard();
    // The pieces that got a hint pulse, with the tag it runs under, so that the pulse
    // can be stopped even after the piece has left the cell it started in.
    std::vector<std::pair<engine::RefPtr<MySprite>, int>> hintPieces;
    // The hint pair holds two pieces that may take part in a hint.
    bool hintPairUsable() const;
    // The goal of kind k (MySpGoal0..4), 0 for other kinds.
    static int goalOfKind(int k);
    engine::Sprite* selectMarker() const;
    // Takes the row (or column) run through (i, j) into the removal lists.
    void takeRunThrough(int i, int j, bool horizontal);
    // Takes the piece the refill's search found out of its cell, and records the search's
    // spawn flag and column; null when it found none.
    MySprite* takeRefillSource(const BoardRules::Source& source);
    // Replaces a piece's picture for a landform conversion; false when the frame cannot be had.
    bool replacePicture(int i, int j, const char* frame, const char* atlas, const char* texture, bool hop,
                        bool rotten);
};

inline BoardRules::Cell MyTileMap::RulesGrid::at(int i, int j) const {
    BoardRules::Cell c;
    const MySpTileBox* cell = board->cellAt(i, j);
    if (!cell) return c;
    c.exists = true;
    if (const MySprite* p = cell->piece) {
        c.hasPiece = true;
        c.type = p->type;
        c.cover = p->cover;
        c.marked = p->marked != 0;
    }
    return c;
}
