// The board's busy state: its phase, and the input switch that follows from it.
#include "MyTileMap.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

using namespace engine;

const char* MyTileMap::phaseName(BoardPhase p) {
    switch (p) {
        case BoardPhase::Idle: return "idle";
        case BoardPhase::GoalBanner: return "goal banner";
        case BoardPhase::Swapping: return "swapping";
        case BoardPhase::Clearing: return "clearing";
        case BoardPhase::Falling: return "falling";
        case BoardPhase::Settling: return "settling";
        case BoardPhase::Booster: return "booster";
        case BoardPhase::SandTrap: return "sand trap";
        case BoardPhase::Reshuffling: return "reshuffling";
    }
    return "?";
}

bool MyTileMap::ownsInput() const {
    // A play scene that is being replaced lives one more frame next to the new one: the
    // switch is the new board's.
    return !mainGame || mainGame == mainGameLayerGoal;
}

void MyTileMap::applyInput() const {
    // The only place that sets the dispatcher's switch for the board.
    if (ownsInput()) Director::getInstance()->getEventDispatcher()->setEnabled(m_phase == BoardPhase::Idle);
}

void MyTileMap::setPhase(BoardPhase p) {
    const bool wasBusy = m_phase != BoardPhase::Idle && m_phase != BoardPhase::GoalBanner;
    m_phase = p;
    applyInput();
    validate(phaseName(p));
    if (wasBusy && (p == BoardPhase::Idle || p == BoardPhase::GoalBanner)) {
        // A move is over: recorded plays and replays take the board's print here.
        ReplayRecorder::boardSettled(*this);
        ReplayPlayer::boardSettled(*this);
    }
    decideOwedLevelEnd();
}

bool MyTileMap::atRest() const {
    const bool idle = m_phase == BoardPhase::Idle || m_phase == BoardPhase::GoalBanner;
    return idle && m_settling == 0 && !passRunning() && fallWaitCount == 0 && reshuffleWaitCount == 0;
}

void MyTileMap::enterIdle() { setPhase(m_goalBannerShown ? BoardPhase::GoalBanner : BoardPhase::Idle); }

void MyTileMap::showGoalBanner(bool shown) {
    m_goalBannerShown = shown;
    // A cascade still running under the banner keeps its phase and ends in enterIdle().
    if (shown && m_phase == BoardPhase::Idle) setPhase(BoardPhase::GoalBanner);
    if (!shown && m_phase == BoardPhase::GoalBanner) setPhase(BoardPhase::Idle);
}

bool MyTileMap::removalPending() const {
    for (const auto& list : removeSpArr)
        if (!list.empty()) return true;
    return false;
}

bool MyTileMap::passRunning() const {
    return mergeWaitCount > 0 || landformWaitCount > 0 || fourEffectsRunning > 0 || removalPending();
}

bool MyTileMap::cascadeRunning() const {
    return m_phase == BoardPhase::Clearing || m_phase == BoardPhase::Falling;
}

void MyTileMap::stageOver() {
    if (passRunning()) {
        setPhase(BoardPhase::Clearing);
    } else if (fallWaitCount > 0) {
        setPhase(BoardPhase::Falling);
    } else if (reshuffleWaitCount > 0) {
        setPhase(BoardPhase::Reshuffling);
    } else {
        enterIdle();
    }
}

void MyTileMap::passOverIfNothingLeft() {
    const bool passOrSettle = m_phase == BoardPhase::Clearing || m_phase == BoardPhase::Settling;
    if (passOrSettle && !passRunning()) stageOver();
}
