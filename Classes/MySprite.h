#pragma once
// A piece on the board: its sprite and the codes the board rules read.
#include "engine/Ref.h"
#include "engine/Sprite.h"

// Piece kinds: 0..4 the five ordinary kinds, 5 blocked (a hole's barrier, or a
// piece a creature has taken over), 7 held by a sand trap.
typedef int kMySpType;

// Codes stored as plain integers.
constexpr int kMySpNumberNone = 33;  // no number; 34..40 show the numbers 1..7
constexpr int kMySpNumberFirst = 34;
constexpr int kMySpNumberLast = 40;
constexpr int kMySpCoverFree = 10;
constexpr int kMySpCoverFrozen = 13;
constexpr int kMySpCoverBarrier = 14;
constexpr int kMySpRotNormal = 120;
constexpr int kMySpRotRotten = 121;
constexpr int kMySpTypeBlocked = 5;
constexpr int kMySpTypeTrapped = 7;

// Neither blocked (5) nor trapped (7): both at once by clearing the bit of value 2.
inline bool isFreeType(kMySpType t) { return (t & ~2) != 5; }

class MySprite : public engine::Ref {
public:
    MySprite() = default;

    // Sprite of the piece; a child of the tile-map node at z 9 while on the board.
    engine::Sprite* node() const { return m_node.get(); }
    void setNode(engine::Sprite* s) { m_node = s; }

    kMySpType type = 0;
    int number = kMySpNumberNone;
    int cover = kMySpCoverFree;
    int rot = kMySpRotNormal;
    unsigned char marked = 0;   // taken into the current elimination pass
    unsigned char hinting = 0;  // the hint (or idle) animation runs on it
    unsigned char stolen = 0;   // a robber mouse has it
    unsigned char eaten = 0;    // an eat-man flower holds it
    unsigned char trapped = 0;  // a sand trap holds it
    unsigned char landingPending = 0;  // falling into its cell; the board waits for its landing

    // Type 0..4 and not under ice.
    bool isMatchable() const { return type >= 0 && type <= 4 && cover != kMySpCoverFrozen; }

private:
    engine::RefPtr<engine::Sprite> m_node;
};
