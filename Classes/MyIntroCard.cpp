/*
 * Decides which introductions a board calls for and builds the card for one of them. A single
 * table ties each topic to its stored key, picture and words, and its order is the order of the
 * cards. Choosing filters that table: a topic goes in when its key is not stored and the board
 * shows it. Closing a card stores the key, removes the card and then runs the caller's callback,
 * so the topic is already out when the caller chooses again.
 */
#include "MyIntroCard.h"

#include "GameGlobals.h"
#include "GameTexts.h"
#include "MenuHelpers.h"
#include "MyOptions.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

using namespace engine;

namespace {
// The enum lists Lawn before Bog and the table does not, so a row is looked up by its topic, not
// by the enum's value.
struct TopicText {
    MyIntroCard::Topic topic;
    const char* key;
    const char* picture;
    const char* sentence;  // the key of its words
};
// In the order the cards come: bog, which rots pieces, before the lawn that heals them.
const TopicText kTopics[] = {
    {MyIntroCard::Topic::Ice, "MyIntroSeenIce", "introIce.png", "intro.ice"},
    {MyIntroCard::Topic::Bog, "MyIntroSeenBog", "introBog.png", "intro.bog"},
    {MyIntroCard::Topic::Lawn, "MyIntroSeenLawn", "introLawn.png", "intro.lawn"},
    {MyIntroCard::Topic::Mouse, "MyIntroSeenMouse", "introMouse.png", "intro.mouse"},
    {MyIntroCard::Topic::SandTrap, "MyIntroSeenSand", "introSand.png", "intro.sand"},
    {MyIntroCard::Topic::Winter, "MyIntroSeenWinter", "introWinter.png", "intro.winter"},
    {MyIntroCard::Topic::Flower, "MyIntroSeenFlower", "introFlower.png", "intro.flower"},
    {MyIntroCard::Topic::Numbers, "MyIntroSeenNumbers", "introNumbers.png", "intro.numbers"},
};

const TopicText& textOf(MyIntroCard::Topic t) {
    for (const TopicText& x : kTopics)
        if (x.topic == t) return x;
    // A topic without a row would take the ice row, its stored key included, so a new enum value
    // needs a row above.
    return kTopics[0];
}

bool boardHas(const MyTileMap& board, MyIntroCard::Topic t) {
    // Three topics are answered from the state of the whole level, without a scan of the cells.
    switch (t) {
        case MyIntroCard::Topic::Winter:
            return MyLevelSeason == 4;
        case MyIntroCard::Topic::Mouse:
            return !board.levelHasNoRobber;
        case MyIntroCard::Topic::SandTrap:
            return !board.sandTrapSprites.empty();
        default:
            break;
    }
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j) {
            // A cell can be null and so can its piece, hence the checks before each read; the
            // flower test asks the board by position and needs no cell.
            const MySpTileBox* cell = board.cellAt(i, j);
            if (t == MyIntroCard::Topic::Ice && cell && cell->piece && cell->piece->cover == kMySpCoverFrozen) return true;
            if (t == MyIntroCard::Topic::Lawn && cell && cell->landform == kLandformLawn) return true;
            if (t == MyIntroCard::Topic::Bog && cell && cell->landform == kLandformBog) return true;
            if (t == MyIntroCard::Topic::Flower && board.eatFlowerAt(i, j)) return true;
            if (t == MyIntroCard::Topic::Numbers && cell && cell->piece && cell->piece->number > kMySpNumberNone)
                return true;
        }
    return false;
}
}  // namespace

std::vector<MyIntroCard::Topic> MyIntroCard::newTopicsOn(const MyTileMap& board) {
    std::vector<Topic> topics;
    // The stored key is tested first, so the board is examined only for topics not met yet.
    for (const TopicText& t : kTopics)
        if (!seen(t.topic) && boardHas(board, t.topic)) topics.push_back(t.topic);
    return topics;
}

bool MyIntroCard::onBoard(const MyTileMap& board, Topic t) { return boardHas(board, t); }

std::vector<MyIntroCard::Topic> MyIntroCard::allTopics() {
    std::vector<Topic> all;
    for (const TopicText& t : kTopics) all.push_back(t.topic);
    return all;
}

// The key's presence counts, not its value.
bool MyIntroCard::seen(Topic t) { return PlayerState::intKeyExists(seenKey(t)); }
const char* MyIntroCard::seenKey(Topic t) { return textOf(t).key; }
const char* MyIntroCard::picture(Topic t) { return textOf(t).picture; }
std::string MyIntroCard::sentence(Topic t) { return GameTexts::get(textOf(t).sentence); }

MyIntroCard* MyIntroCard::create(Topic t, std::function<void()> done) {
    auto* card = new MyIntroCard();
    // The layer is not autoreleased yet, so a failed one is deleted directly; `done` is then
    // dropped without a call.
    if (!card->initForTopic(t, std::move(done))) {
        delete card;
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool MyIntroCard::initForTopic(Topic t, std::function<void()> done) {
    const Size v = Director::getInstance()->getVisibleSize();
    const Color3B dim = MenuHelpers::kDimColor;
    if (!initWithColor(Color4B(dim.r, dim.g, dim.b, MenuHelpers::kDimOpacity), v.width, v.height)) return false;
    topic = t;
    m_done = std::move(done);
    MenuHelpers::needFrame("introCard.png", "Guide.plist");

    Sprite* card = MenuHelpers::frameOrBlank("introCard.png", Size(520, 560));
    // Makes the card 80% of the visible width whatever the frame's size: a 520 wide frame on a 780
    // wide screen gets 624 / 520 = 1.2. The children are placed in the card's unscaled size and
    // grow with it.
    card->setScale(v.width * 0.8f / card->getContentSize().width);
    card->setPosition(v.width * 0.5f, v.height * 0.5f);
    addChild(card, 1, kCardTag);
    const float cw = card->getContentSize().width, ch = card->getContentSize().height;

    Sprite* pic = MenuHelpers::frameOrBlank(picture(t), Size(200, 200));
    pic->setPosition(cw * 0.5f, ch * 0.6f);
    card->addChild(pic, 3);

    Label* words = Label::createWithSystemFont(sentence(t), GameTexts::font(), 24);
    words->setHorizontalAlignment(Label::HAlign::Center);
    words->setDimensions(cw * 0.74f, 0);
    words->setTextColor(Color4B(90, 52, 24, 255));
    words->setPosition(cw * 0.5f, ch * 0.3f);
    card->addChild(words, 3);

    MenuHelpers::needFrame("ok00.png", "MyStore.plist");
    MenuItemSprite* ok = MenuHelpers::frameItem("ok00.png", "ok01.png", [this](Ref*) { closeCard(); }, Size(150, 64));
    ok->setBackRole(Node::BackRole::ClosesDialog);  // Back reads the card as read, as OK does
    MenuHelpers::menuOf(ok, card, Vec2(cw * 0.5f, ch * 0.12f), 3);
    return true;
}

void MyIntroCard::onEnter() {
    LayerColor::onEnter();
    // Nothing under the card takes a touch while it is up.
    m_listener = MenuHelpers::holdTouches(this);
}

void MyIntroCard::onExit() {
    if (m_listener) Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener.get());
    m_listener.reset();
    LayerColor::onExit();
}

void MyIntroCard::closeCard() {
    // A second press must not run the callback twice.
    if (m_closing) return;
    m_closing = true;
    PlayerState::writeInt(seenKey(topic), 1);
    // Removal can drop the last other reference to the card while its own method is still running.
    RefPtr<MyIntroCard> keep(this);
    std::function<void()> done = std::move(m_done);
    removeFromParentAndCleanup(true);
    // The callback may be empty; it runs last, with this card already gone, so it can put up the
    // next one.
    if (done) done();
}
