// Buttons, panels, dialogs, the play scene's HUD, the store and their icons.
//
// A few frames carry a number drawn over them by the game (prices, counts):
// those numbers are centre-anchored labels at fixed fractions of the frame, so
// the art leaves a plate at exactly that place.
#include <cmath>
#include <cstdio>
#include <string>

#include "Art.h"

namespace assetgen {

namespace {

// Half a three-digit level number in "levelNum.png" and a gap: where the word
// "Level" before it must end.
constexpr double kLevelNumberRoom = 52;

const RGB kWood = hex(0xb07238), kWoodDark = hex(0x6e4420), kParch = hex(0xfff1cf), kGreen = hex(0x5cba3a),
          kOrange = hex(0xf5a020), kRed = hex(0xe8503a), kBlue = hex(0x3a9ae8), kInk = hex(0x5a3418),
          kInkDark = hex(0x3e200c), kBlueInk = hex(0x0c2c5c),
          kWhite = {1, 1, 1}, kGold = hex(0xffd23a), kPrivacy = hex(0x7a5ccc);

// Title ribbon across the top of a dialog.
// `title` is the key of its words ("" for none); the words shrink to the ribbon.
void ribbon(cairo_t* cr, double cx, double cy, double w, double h, const std::string& title, const RGB& c) {
    for (int s = -1; s <= 1; s += 2) {
        const double ex = cx + s * w / 2;
        const double tail[] = {ex - s * h * 0.3, cy - h * 0.3, ex + s * h * 0.6, cy - h * 0.3, ex + s * h * 0.35,
                               cy + h * 0.1, ex + s * h * 0.6, cy + h * 0.5, ex - s * h * 0.3, cy + h * 0.5};
        polygon(cr, tail, 5);
        setColor(cr, darker(c, 0.25));
        cairo_fill_preserve(cr);
        strokeWith(cr, darker(c, 0.6), 2.5);
        cairo_new_path(cr);
    }
    roundRect(cr, cx - w / 2, cy - h / 2, w, h, h * 0.25);
    shadow(cr, 0, 4, 0.3);
    fillVertical(cr, lighter(c, 0.25), darker(c, 0.1), cy - h / 2, cy + h / 2);
    strokeWith(cr, darker(c, 0.6), 3);
    cairo_new_path(cr);
    if (!title.empty()) say(cr, title, cx, cy, h * 0.52, w - h * 0.4, kWhite, darker(c, 0.65), 3.5);
}

void dialog(cairo_t* cr, double w, double h, const std::string& title, const RGB& band = kGreen) {
    panel(cr, 8, 34, w - 16, h - 44, 34, kParch, kWood);
    // Leafy corners.
    for (int s = 0; s < 2; ++s) {
        const double x = s ? w - 30 : 30;
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, x, h - 26);
            cairo_rotate(cr, (s ? -1 : 1) * (0.5 + i * 0.6) - kPi / 2);
            ellipse(cr, 16, 0, 16, 7);
            cairo_restore(cr);
            glossy(cr, hex(0x58b83a), x - 30, h - 56, 60, 60, 2);
        }
    }
    // The ribbon grows with its words, up to most of the dialog's width.
    if (title.empty()) return;
    const double need = textWidth(cr, words(title), 56 * 0.52) + 80;
    ribbon(cr, w / 2, 40, std::min(w * 0.68, std::max(180.0, need)), 56, title, band);
}

// A round icon button (options, close, props): `pressed` is darker and sunk.
void roundButton(cairo_t* cr, double cx, double cy, double r, const RGB& base, bool pressed) {
    circle(cr, cx, cy + r * 0.1, r);
    setColor(cr, darker(base, 0.55));
    cairo_fill(cr);
    const double y = pressed ? cy + r * 0.08 : cy;
    circle(cr, cx, y, r * 0.96);
    glossy(cr, pressed ? darker(base, 0.2) : base, cx - r, y - r, 2 * r, 2 * r, 2.5);
}

// The result dialogs stand 0.8 of the 720-point width wide: drawn that size (their
// 560-point design scaled up), the game shows them, their buttons, stars and digits
// at their own size, which the software renderer copies quickly, where a picture
// scaled even a little takes it three times as long.
constexpr double kResultDialogScale = 576.0 / 560.0;

void addResultDialog(ArtBook& book, const std::string& name, double w, double h, std::function<void(cairo_t*)> paint) {
    book.add(name, static_cast<int>(std::lround(w * kResultDialogScale)),
             static_cast<int>(std::lround(h * kResultDialogScale)), [paint](cairo_t* cr) {
                 cairo_scale(cr, kResultDialogScale, kResultDialogScale);
                 paint(cr);
             });
}

void labelButton(ArtBook& book, const std::string& base, int w, int h, const RGB& c, const std::string& label,
                 std::function<void(cairo_t*, double, double, double)> icon = nullptr, bool suffix01 = true) {
    for (int p = 0; p < 2; ++p) {
        const std::string name = base + (suffix01 ? (p ? "01.png" : "00.png") : (p ? "1.png" : "0.png"));
        book.add(name, w, h, [=](cairo_t* cr) {
            buttonBody(cr, 3, 3, w - 6, h - 8, c, p == 1);
            const double dy = p ? h * 0.06 : 0;
            const double cy = h * 0.45 + dy;
            double tx = w / 2.0;
            // Long words keep the button to themselves: the icon goes before
            // they would have to shrink much.
            const double is = h * 0.52;
            const bool withIcon = icon && fittedSize(cr, words(label), h * 0.36, w - 36 - is) >= h * 0.36 * 0.9;
            const double room = w - 28 - (withIcon ? is + 8 : 0);
            const double size = fittedSize(cr, words(label), h * 0.36, room);
            if (withIcon) {
                const double tw = textWidth(cr, words(label), size);
                const double total = is + 8 + tw;
                icon(cr, w / 2.0 - total / 2 + is / 2, cy, is);
                tx = w / 2.0 - total / 2 + is + 8 + tw / 2;
            }
            say(cr, label, tx, cy, h * 0.36, room, kWhite, darker(c, 0.6), 3);
        });
    }
}

// Icons drawn at (cx, cy) about `s` across.
void iconPlay(cairo_t* cr, double cx, double cy, double s) {
    const double t[] = {cx - s * 0.3, cy - s * 0.38, cx + s * 0.42, cy, cx - s * 0.3, cy + s * 0.38};
    polygon(cr, t, 3);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2, 0.5);
    cairo_new_path(cr);
}
void iconReplay(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, s * 0.34, -kPi * 0.2, kPi * 1.45);
    strokeWith(cr, kWhite, s * 0.15);
    cairo_new_path(cr);
    const double a = -kPi * 0.2;
    const double px = cx + std::cos(a) * s * 0.34, py = cy + std::sin(a) * s * 0.34;
    const double t[] = {px - s * 0.22, py - s * 0.05, px + s * 0.16, py - s * 0.2, px + s * 0.08, py + s * 0.2};
    polygon(cr, t, 3);
    setColor(cr, kWhite);
    cairo_fill(cr);
}
void iconHome(cairo_t* cr, double cx, double cy, double s) {
    const double t[] = {cx - s * 0.45, cy, cx, cy - s * 0.42, cx + s * 0.45, cy};
    polygon(cr, t, 3);
    cairo_rectangle(cr, cx - s * 0.3, cy - s * 0.02, s * 0.6, s * 0.42);
    setColor(cr, kWhite);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - s * 0.08, cy + s * 0.12, s * 0.16, s * 0.28);
    setColor(cr, hex(0x8a5a2a));
    cairo_fill(cr);
}
// A globe with its meridians: the language button.
void iconGlobe(cairo_t* cr, double cx, double cy, double s) {
    circle(cr, cx, cy, s * 0.42);
    setColor(cr, kWhite);
    cairo_fill(cr);
    const RGB line = hex(0x2a6ab0);
    circle(cr, cx, cy, s * 0.42);
    ellipse(cr, cx, cy, s * 0.18, s * 0.42);
    cairo_move_to(cr, cx, cy - s * 0.42);
    cairo_line_to(cr, cx, cy + s * 0.42);
    cairo_move_to(cr, cx - s * 0.42, cy);
    cairo_line_to(cr, cx + s * 0.42, cy);
    cairo_move_to(cr, cx - s * 0.36, cy - s * 0.2);
    cairo_line_to(cr, cx + s * 0.36, cy - s * 0.2);
    cairo_move_to(cr, cx - s * 0.36, cy + s * 0.2);
    cairo_line_to(cr, cx + s * 0.36, cy + s * 0.2);
    strokeWith(cr, line, s * 0.06);
    cairo_new_path(cr);
}
// A shield with a keyhole: the privacy button.
void iconShield(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - s * 0.44);
    cairo_curve_to(cr, cx + s * 0.14, cy - s * 0.34, cx + s * 0.26, cy - s * 0.32, cx + s * 0.38, cy - s * 0.32);
    cairo_curve_to(cr, cx + s * 0.38, cy + s * 0.08, cx + s * 0.24, cy + s * 0.32, cx, cy + s * 0.44);
    cairo_curve_to(cr, cx - s * 0.24, cy + s * 0.32, cx - s * 0.38, cy + s * 0.08, cx - s * 0.38, cy - s * 0.32);
    cairo_curve_to(cr, cx - s * 0.26, cy - s * 0.32, cx - s * 0.14, cy - s * 0.34, cx, cy - s * 0.44);
    cairo_close_path(cr);
    setColor(cr, kWhite);
    cairo_fill(cr);
    circle(cr, cx, cy - s * 0.06, s * 0.09);
    const double t[] = {cx - s * 0.05, cy - s * 0.02, cx + s * 0.05, cy - s * 0.02, cx + s * 0.08, cy + s * 0.2,
                        cx - s * 0.08, cy + s * 0.2};
    polygon(cr, t, 4);
    setColor(cr, kPrivacy);
    cairo_fill(cr);
}
void iconDoor(cairo_t* cr, double cx, double cy, double s) {
    roundRect(cr, cx - s * 0.28, cy - s * 0.42, s * 0.56, s * 0.84, s * 0.08);
    setColor(cr, kWhite);
    cairo_fill(cr);
    circle(cr, cx + s * 0.14, cy + s * 0.02, s * 0.06);
    setColor(cr, kRed);
    cairo_fill(cr);
}
void iconCheck(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx - s * 0.35, cy);
    cairo_line_to(cr, cx - s * 0.08, cy + s * 0.28);
    cairo_line_to(cr, cx + s * 0.38, cy - s * 0.3);
    strokeWith(cr, kWhite, s * 0.18);
    cairo_new_path(cr);
}
void iconCross(cairo_t* cr, double cx, double cy, double s, const RGB& c = kWhite) {
    cairo_move_to(cr, cx - s * 0.3, cy - s * 0.3);
    cairo_line_to(cr, cx + s * 0.3, cy + s * 0.3);
    cairo_move_to(cr, cx + s * 0.3, cy - s * 0.3);
    cairo_line_to(cr, cx - s * 0.3, cy + s * 0.3);
    strokeWith(cr, c, s * 0.18);
    cairo_new_path(cr);
}
void iconGear(cairo_t* cr, double cx, double cy, double s) {
    star(cr, cx, cy, s * 0.46, s * 0.34, 8, 0, 0.45);
    setColor(cr, kWhite);
    cairo_fill(cr);
    circle(cr, cx, cy, s * 0.16);
    setColor(cr, kWoodDark);
    cairo_fill(cr);
}
void iconNote(cairo_t* cr, double cx, double cy, double s) {
    ellipse(cr, cx - s * 0.22, cy + s * 0.25, s * 0.16, s * 0.12);
    ellipse(cr, cx + s * 0.22, cy + s * 0.17, s * 0.16, s * 0.12);
    setColor(cr, kWhite);
    cairo_fill(cr);
    const double beam[] = {cx - s * 0.1, cy + s * 0.25, cx - s * 0.1, cy - s * 0.32, cx + s * 0.34, cy - s * 0.42,
                           cx + s * 0.34, cy + s * 0.17, cx + s * 0.26, cy + s * 0.17, cx + s * 0.26, cy - s * 0.25,
                           cx - s * 0.02, cy - s * 0.16, cx - s * 0.02, cy + s * 0.25};
    polygon(cr, beam, 8);
    cairo_fill(cr);
}
void iconSpeaker(cairo_t* cr, double cx, double cy, double s) {
    const double b[] = {cx - s * 0.4, cy - s * 0.14, cx - s * 0.2, cy - s * 0.14, cx + s * 0.05, cy - s * 0.38,
                        cx + s * 0.05, cy + s * 0.38, cx - s * 0.2, cy + s * 0.14, cx - s * 0.4, cy + s * 0.14};
    polygon(cr, b, 6);
    setColor(cr, kWhite);
    cairo_fill(cr);
    for (int i = 1; i <= 2; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + s * 0.05, cy, s * 0.15 * i + s * 0.05, -0.8, 0.8);
        strokeWith(cr, kWhite, s * 0.07);
    }
    cairo_new_path(cr);
}
void iconSlash(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx - s * 0.42, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.42, cy + s * 0.42);
    strokeWith(cr, hex(0xb01818), s * 0.16);
    strokeWith(cr, kRed, s * 0.1);
    cairo_new_path(cr);
}

// Booster pictures.
void propIcon(cairo_t* cr, int prop, double cx, double cy, double s) {
    switch (prop) {
    case 1: {  // shovel
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -0.7);
        roundRect(cr, -s * 0.05, -s * 0.42, s * 0.1, s * 0.5, s * 0.04);
        glossy(cr, hex(0xb07a3a), -s * 0.05, -s * 0.42, s * 0.1, s * 0.5, 2);
        roundRect(cr, -s * 0.13, -s * 0.48, s * 0.26, s * 0.09, s * 0.04);
        glossy(cr, hex(0x8a5a2a), -s * 0.13, -s * 0.48, s * 0.26, s * 0.09, 2);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, -s * 0.17, s * 0.06);
        cairo_line_to(cr, s * 0.17, s * 0.06);
        cairo_curve_to(cr, s * 0.18, s * 0.3, s * 0.08, s * 0.42, 0, s * 0.48);
        cairo_curve_to(cr, -s * 0.08, s * 0.42, -s * 0.18, s * 0.3, -s * 0.17, s * 0.06);
        cairo_close_path(cr);
        glossy(cr, hex(0xc8d0dc), -s * 0.18, s * 0.06, s * 0.36, s * 0.42, 2.5);
        cairo_restore(cr);
        break;
    }
    case 2:  // gust across a row
        for (int i = 0; i < 3; ++i) {
            const double y = cy - s * 0.22 + i * s * 0.22;
            cairo_move_to(cr, cx - s * 0.42, y);
            cairo_line_to(cr, cx + s * 0.15 - i * s * 0.08, y);
            cairo_curve_to(cr, cx + s * 0.42, y, cx + s * 0.38, y - s * 0.2, cx + s * 0.22, y - s * 0.16);
            strokeWith(cr, hex(0x2a6aa8), s * 0.12);
            strokeWith(cr, hex(0xe8f8ff), s * 0.07);
            cairo_new_path(cr);
        }
        break;
    case 3: {  // reshuffle arrows around pieces
        PieceLook l;
        l.shadow = false;
        paintPiece(cr, 0, cx - s * 0.15, cy - s * 0.1, s * 0.15, l);
        paintPiece(cr, 2, cx + s * 0.17, cy + s * 0.12, s * 0.15, l);
        for (int i = 0; i < 2; ++i) {
            const double a0 = i * kPi + 0.3, a1 = a0 + 2.3;
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, s * 0.4, a0, a1);
            strokeWith(cr, hex(0x1a6a2a), s * 0.12);
            strokeWith(cr, hex(0x9af07a), s * 0.07);
            cairo_new_path(cr);
            const double px = cx + std::cos(a1) * s * 0.4, py = cy + std::sin(a1) * s * 0.4;
            const double tx = -std::sin(a1), ty = std::cos(a1);
            const double t[] = {px + tx * s * 0.16, py + ty * s * 0.16, px - ty * s * 0.13 - tx * 0.02,
                                py + tx * s * 0.13, px + ty * s * 0.13, py - tx * s * 0.13};
            polygon(cr, t, 3);
            setColor(cr, hex(0x9af07a));
            cairo_fill_preserve(cr);
            strokeWith(cr, hex(0x1a6a2a), 1.5);
            cairo_new_path(cr);
        }
        break;
    }
    case 4: {  // rainbow star: every piece of one kind
        const RGB rb[5] = {kPieceColors[0], kPieceColors[1], kPieceColors[3], kPieceColors[2], kPieceColors[4]};
        for (int i = 0; i < 5; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy + s * 0.3, s * (0.46 - i * 0.05), kPi, 2 * kPi);
            strokeWith(cr, rb[i], s * 0.05);
        }
        cairo_new_path(cr);
        paintStar(cr, cx, cy - s * 0.02, s * 0.28, true);
        for (int i = 0; i < 3; ++i) {
            star(cr, cx + (i - 1) * s * 0.32, cy - s * 0.35 + (i == 1 ? -s * 0.05 : 0), s * 0.07, s * 0.025, 4, 0);
            setColor(cr, kWhite);
            cairo_fill(cr);
        }
        break;
    }
    default: {  // five more moves
        circle(cr, cx, cy, s * 0.36);
        glossy(cr, hex(0xf0f4ff), cx - s * 0.36, cy - s * 0.36, s * 0.72, s * 0.72, 2.5);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy - s * 0.24);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + s * 0.16, cy + s * 0.06);
        strokeWith(cr, kInk, s * 0.06);
        cairo_new_path(cr);
        // Bottom left: the count badge takes the bottom right corner.
        text(cr, "+5", cx - s * 0.2, cy + s * 0.26, s * 0.42, kGreen, hex(0x0e2a06), 2.5);
        break;
    }
    }
}

const RGB kPropRim[5] = {hex(0xd8903a), hex(0x5aa8e8), hex(0x5ac04a), hex(0xc86ae0), hex(0xe8c030)};

void propButton(cairo_t* cr, int prop, double s, bool pressed) {
    const double c = s / 2;
    roundButton(cr, c, c - 2, s * 0.46, kPropRim[prop - 1], pressed);
    const double y = c - 2 + (pressed ? s * 0.04 : 0);
    circle(cr, c, y, s * 0.36);
    fillRadial(cr, hex(0xfffaf0), hex(0xe8dcc0), c - s * 0.1, y - s * 0.1, s * 0.4);
    strokeWith(cr, darker(kPropRim[prop - 1], 0.4), 2);
    cairo_new_path(cr);
    propIcon(cr, prop, c, y, s * 0.62);
    if (pressed) {
        circle(cr, c, y, s * 0.44);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
        cairo_fill(cr);
    }
}

// A buy button that carries its price on a plate inside its left half. The
// game stands the price (1.2 times the "HerCorDiaNum.png" glyphs, anchored at
// the middle of its bottom edge) on a fifth of the height at a quarter of the
// width, or on a quarter of the height at 0.3 of the width (the heart page):
// the plate holds both. The body sits low in the frame so that what stands
// above the button keeps clear of it.
void priceButton(cairo_t* cr, double w, double h, const RGB& c, bool pressed, int icon) {
    buttonBody(cr, 3, h * 0.11, w - 6, h * 0.86, c, pressed);
    const double dy = pressed ? h * 0.05 : 0;
    const double cy = h * 0.52 + dy;
    if (icon == 0)
        paintCoin(cr, w * 0.54, cy, h * 0.13);
    else if (icon == 1)
        paintDiamond(cr, w * 0.54, cy, h * 0.13);
    else
        paintHeart(cr, w * 0.54, cy, h * 0.26);
    say(cr, "button.buy", w * 0.775, cy, h * 0.26, w * 0.38, kWhite, darker(c, 0.6), 2.5);
    // The price plate: x 0.09 .. 0.43 of the width, 0.14 .. 0.61 of the height from the
    // bottom. It stays put when pressed, as the price over it does.
    roundRect(cr, w * 0.09, h * 0.39, w * 0.34, h * 0.47, h * 0.12);
    fillVertical(cr, hex(0xfffbe6), hex(0xf6dc98), h * 0.39, h * 0.86);
    strokeWith(cr, hex(0x9a6a1a), 2.5);
    cairo_new_path(cr);
}

void panelHud(cairo_t* cr, double w, double top, double bottom) {
    // Wooden band with a fringe of grass along its lower edge.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, top);
    cairo_line_to(cr, w, top);
    cairo_line_to(cr, w, bottom);
    for (int i = 0; i <= 24; ++i) {
        const double x = w - i * w / 24.0;
        cairo_line_to(cr, x, bottom + (i % 2 ? 10 : 0));
    }
    cairo_close_path(cr);
    shadow(cr, 0, 5, 0.3);
    fillVertical(cr, hex(0x8fd05a), hex(0x4a9a2a), top, bottom + 10);
    strokeWith(cr, hex(0x2a5a14), 3);
    cairo_new_path(cr);
}

}  // namespace

void addInterfaceArt(ArtBook& book) {
    // ---- title and options ---------------------------------------------------
    labelButton(book, "play", 300, 110, kGreen, "title.play", iconPlay, false);  // play1 / play2 below
    {
        // The title sheet names them play1 (normal) and play2 (pressed).
        const FrameArt a = *book.find("play0.png"), b = *book.find("play1.png");
        book.add("play1.png", a.width, a.height, a.paint);
        book.add("play2.png", b.width, b.height, b.paint);
    }
    labelButton(book, "play", 240, 84, kGreen, "button.play", iconPlay);
    for (int p = 0; p < 2; ++p) {
        book.add(p ? "MusicMenu01.png" : "MusicMenu00.png", 80, 80, [p](cairo_t* cr) {
            roundButton(cr, 40, 38, 34, kWood, p == 1);
            iconGear(cr, 40, 38 + (p ? 3 : 0), 40);
        });
    }
    // The panel is scaled to the screen's height: the switches stand at 0.65 of
    // it, the buttons in a column between 0.17 and 0.565 (room for four on the
    // map's panel). The frame holds just those, with the switches' names over
    // them; above and below it the picture is clear and the dimmed screen shows
    // through.
    book.add("OptionsMenuBg.png", 440, 800, [](cairo_t* cr) {
        panel(cr, 14, 150, 412, 570, 40, hex(0xf6e2b8), kWood);
        ribbon(cr, 220, 152, 300, 60, "options.title", kOrange);
        // Dark ink: on a tablet the panel shows smaller and small words need more contrast.
        say(cr, "options.sound", 440 * 0.34, 800 - 800 * 0.65 - 56, 22, 140, kInkDark, kParch, 0);
        say(cr, "options.music", 440 * 0.66, 800 - 800 * 0.65 - 56, 22, 140, kInkDark, kParch, 0);
        for (int i = 0; i < 6; ++i) {
            circle(cr, 60 + i * 64, 686, 8);
            setColor(cr, i % 2 ? hex(0xffe26a) : hex(0xff9ab0));
            cairo_fill(cr);
        }
    });
    labelButton(book, "mainmenu", 220, 64, kOrange, "button.title", iconHome);
    labelButton(book, "backtomap", 220, 64, kGreen, "button.close", iconCheck);  // closes the options, back on the map
    labelButton(book, "quitlevel", 220, 64, kRed, "button.quit", iconDoor);
    labelButton(book, "Backtogame", 220, 64, kGreen, "button.resume", iconPlay);
    labelButton(book, "language", 220, 64, kBlue, "options.language", iconGlobe);
    // Shown on the map's panel where the advert consent must be open to change.
    labelButton(book, "privacy", 220, 64, kPrivacy, "options.privacy", iconShield);
    // The language list: two columns of names under the row of the phone's
    // own language; the game writes each name on its plate in its own script.
    book.add("langPickerBg.png", 600, 760, [](cairo_t* cr) { dialog(cr, 600, 760, "language.title", kBlue); });
    for (int wide = 0; wide < 2; ++wide) {
        const double w = wide ? 500 : 240, h = 56;
        const std::string base = wide ? "langRowWide" : "langRow";
        for (int look = 0; look < 3; ++look) {
            const char* suffix[3] = {"00.png", "01.png", "On.png"};
            book.add(base + suffix[look], int(w), int(h), [=](cairo_t* cr) {
                roundRect(cr, 3, 3, w - 6, h - 6, 16);
                if (look == 2) {
                    // Dark enough for white words on it.
                    fillVertical(cr, hex(0x3f9a2a), hex(0x2a7418), 3, h - 3);
                    strokeWith(cr, hex(0x1e5210), 2.5);
                    cairo_new_path(cr);
                    iconCheck(cr, w - 26, h / 2, 26);
                } else {
                    fillVertical(cr, look ? hex(0xe8cf98) : hex(0xfff6dc), look ? hex(0xd8b878) : hex(0xf0dcaa), 3,
                                 h - 3);
                    strokeWith(cr, hex(0x9a6a1a), 2.5);
                }
                cairo_new_path(cr);
            });
        }
    }
    labelButton(book, "ok", 150, 64, kGreen, "button.ok", iconCheck);
    labelButton(book, "cancel", 150, 64, kRed, "button.no",
                [](cairo_t* cr, double x, double y, double s) { iconCross(cr, x, y, s); });
    book.add("quitBg.png", 560, 360, [](cairo_t* cr) {
        dialog(cr, 560, 360, "quit.title", kRed);
        paintHeart(cr, 110, 170, 80);
        cairo_move_to(cr, 100, 132);
        cairo_line_to(cr, 116, 160);
        cairo_line_to(cr, 102, 180);
        cairo_line_to(cr, 118, 205);
        strokeWith(cr, kParch, 5);
        cairo_new_path(cr);
        say(cr, "quit.warning", 330, 170, 28, 330, kInk, kParch, 0);
    });
    for (int s = 0; s < 4; ++s) {
        const bool off = s >= 2, pressed = s % 2;
        char n[32];
        std::snprintf(n, sizeof n, "voice0%d.png", s);
        // Small enough to keep clear of the button under them.
        book.add(n, 76, 76, [=](cairo_t* cr) {
            roundButton(cr, 38, 37, 32, off ? hex(0x9a9a9a) : kBlue, pressed);
            iconNote(cr, 38, 37 + (pressed ? 3 : 0), 38);
            if (off) iconSlash(cr, 38, 37 + (pressed ? 3 : 0), 44);
        });
        std::snprintf(n, sizeof n, "music0%d.png", s);
        book.add(n, 76, 76, [=](cairo_t* cr) {
            roundButton(cr, 38, 37, 32, off ? hex(0x9a9a9a) : kOrange, pressed);
            iconSpeaker(cr, 38, 37 + (pressed ? 3 : 0), 38);
            if (off) iconSlash(cr, 38, 37 + (pressed ? 3 : 0), 44);
        });
    }

    // ---- play scene HUD ----------------------------------------------------------
    // Top: a band of the screen's upper 140 points holds the moves plaque and the
    // goal slots (slots at 0.775 of the height, the plaque on the top edge); the
    // rest of the frame is clear so the season picture shows round the board.
    book.add("MainGameTopBg.png", 720, 360, [](cairo_t* cr) {
        panelHud(cr, 720, 0, 128);
        roundRect(cr, 168, 58, 546, 70, 18);
        setColor(cr, hex(0x2a5a14), 0.82);  // dark enough under the counts for their light digits
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0xc8f0a0), 2, 0.6);
        cairo_new_path(cr);
        say(cr, "hud.goals", 86, 96, 24, 150, kWhite, hex(0x2a5a14), 3);
        for (int i = 0; i < 5; ++i) {
            circle(cr, 24 + i * 30, 30 + (i % 2) * 8, 7);
            setColor(cr, i % 2 ? hex(0xfff3a0) : hex(0xffffff), 0.8);
            cairo_fill(cr);
        }
    });
    book.add("MainGameBottomBg.png", 720, 150, [](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 18);
        for (int i = 0; i <= 24; ++i) cairo_line_to(cr, i * 30.0, 18 - (i % 2 ? 10 : 0));
        cairo_line_to(cr, 720, 150);
        cairo_line_to(cr, 0, 150);
        cairo_close_path(cr);
        fillVertical(cr, hex(0x8fd05a), hex(0x3f8a24), 0, 150);
        strokeWith(cr, hex(0x2a5a14), 3);
        cairo_new_path(cr);
        for (int k = 0; k < 5; ++k) {
            const double x = 720 * (0.16 + 0.17 * k), y = 150 - 150 * 0.45;
            circle(cr, x, y + 4, 56);
            setColor(cr, hex(0x2a5a14), 0.35);
            cairo_fill(cr);
        }
    });
    book.add("starPercentInMain00.png", 360, 56, [](cairo_t* cr) {
        roundRect(cr, 6, 2, 348, 50, 22);
        shadow(cr, 0, 3, 0.3);
        fillVertical(cr, hex(0xd08a48), hex(0x8a5420), 2, 52);
        strokeWith(cr, kWoodDark, 3);
        cairo_new_path(cr);
        circle(cr, 36, 28, 26);
        glossy(cr, hex(0x3a8ae8), 10, 2, 52, 52, 3);
        say(cr, "hud.moves", 106, 28, 20, 88, kWhite, kWoodDark, 2.5);
        circle(cr, 180, 28, 25);
        setColor(cr, hex(0x4a2a10));
        cairo_fill(cr);
        paintStar(cr, 180, 29, 12, true);
        // A long word takes the little stars' room rather than shrink.
        if (textWidth(cr, words("hud.stars"), 20) <= 80) {
            say(cr, "hud.stars", 250, 28, 20, 80, kWhite, kWoodDark, 2.5);
            for (int i = 0; i < 3; ++i) paintStar(cr, 300 + i * 16, 28, 7, true);
        } else {
            say(cr, "hud.stars", 276, 28, 20, 132, kWhite, kWoodDark, 2.5);
        }
    });
    book.add("starPercentInMain01.png", 52, 52, [](cairo_t* cr) {
        circle(cr, 26, 26, 24);
        circle(cr, 26, 26, 15);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        fillRadial(cr, hex(0xfff3a0), hex(0xf0a820), 20, 18, 30);
        strokeWith(cr, hex(0xa86a10), 1.5);
        cairo_new_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    });
    book.add("Goal.png", 34, 34, [](cairo_t* cr) {
        roundRect(cr, 3, 3, 28, 28, 7);
        fillVertical(cr, hex(0xffffff), hex(0xe8e0c8), 3, 31);
        strokeWith(cr, kWoodDark, 2.5);
        cairo_new_path(cr);
    });
    book.add("GoalDone.png", 30, 30, [](cairo_t* cr) {
        cairo_move_to(cr, 5, 15);
        cairo_line_to(cr, 12, 23);
        cairo_line_to(cr, 26, 6);
        strokeWith(cr, hex(0x1a5a10), 7);
        strokeWith(cr, hex(0x5ad03a), 4);
        cairo_new_path(cr);
    });
    book.add("GoalFail.png", 30, 30, [](cairo_t* cr) {
        iconCross(cr, 15, 15, 34, hex(0x8a1010));
        iconCross(cr, 15, 15, 26, kRed);
    });
    book.add("slash.png", 12, 24, [](cairo_t* cr) {
        cairo_move_to(cr, 9, 3);
        cairo_line_to(cr, 3, 21);
        strokeWith(cr, hex(0x2a5a14), 5);
        strokeWith(cr, kWhite, 2.5);
        cairo_new_path(cr);
    });
    book.add("goalBg.png", 600, 260, [](cairo_t* cr) {
        dialog(cr, 600, 260, "goal.title");
        roundRect(cr, 60, 80, 480, 150, 20);
        setColor(cr, hex(0xf0dcaa), 0.6);
        cairo_fill(cr);
    });
    // The booster target arrow: a slim shaft whose tip is the frame's right
    // edge, so that the game can set the tip against the target cell.
    book.add("seleGoal.png", 88, 44, [](cairo_t* cr) {
        const double a[] = {2, 17, 56, 17, 56, 5, 86, 22, 56, 39, 56, 27, 2, 27};
        polygon(cr, a, 7);
        shadow(cr, 0, 3, 0.3);
        glossy(cr, kOrange, 2, 5, 84, 34, 3);
    });
    // Booster buttons and their badges.
    for (int k = 1; k <= 5; ++k) {
        for (int p = 0; p < 2; ++p) {
            book.add("prop" + std::to_string(k) + std::to_string(p) + ".png", 100, 100,
                     [k, p](cairo_t* cr) { propButton(cr, k, 100, p == 1); });
        }
    }
    for (int k : {1, 2, 5}) {
        book.add("prop" + std::to_string(k) + ".png", 92, 92, [k](cairo_t* cr) { propButton(cr, k, 92, false); });
    }
    for (int p = 0; p < 2; ++p) {
        book.add(p ? "buyPropMenu1.png" : "buyPropMenu.png", 40, 40, [p](cairo_t* cr) {
            roundButton(cr, 20, 19, 17, kGreen, p == 1);
            cairo_move_to(cr, 20, 11 + p * 2);
            cairo_line_to(cr, 20, 27 + p * 2);
            cairo_move_to(cr, 12, 19 + p * 2);
            cairo_line_to(cr, 28, 19 + p * 2);
            strokeWith(cr, kWhite, 4.5);
            cairo_new_path(cr);
        });
        book.add(p ? "add01.png" : "add00.png", 40, 40, [p](cairo_t* cr) {
            roundButton(cr, 20, 19, 17, kGreen, p == 1);
            cairo_move_to(cr, 20, 11 + p * 2);
            cairo_line_to(cr, 20, 27 + p * 2);
            cairo_move_to(cr, 12, 19 + p * 2);
            cairo_line_to(cr, 28, 19 + p * 2);
            strokeWith(cr, kWhite, 4.5);
            cairo_new_path(cr);
        });
    }
    book.add("propNum_Bg.png", 40, 40, [](cairo_t* cr) {
        circle(cr, 20, 20, 16);
        glossy(cr, kBlue, 4, 4, 32, 32, 2.5);
        circle(cr, 20, 20, 17.5);
        strokeWith(cr, kWhite, 2);
        cairo_new_path(cr);
    });
    book.add("PropNum.png", 40, 40, [](cairo_t* cr) {
        circle(cr, 20, 20, 16);
        glossy(cr, hex(0xe85a8a), 4, 4, 32, 32, 2.5);
        circle(cr, 20, 20, 17.5);
        strokeWith(cr, kWhite, 2);
        cairo_new_path(cr);
    });
    book.add("disable.png", 100, 100, [](cairo_t* cr) {
        circle(cr, 50, 48, 44);
        cairo_set_source_rgba(cr, 0.05, 0.05, 0.1, 0.62);
        cairo_fill(cr);
    });
    // It stands on the middle of the prop bar's band (150 points high): no taller,
    // so that it does not run off the screen's bottom edge.
    book.add("usePropBg.png", 620, 150, [](cairo_t* cr) {
        // The game writes which booster and what it does at 0.79 of the height.
        panel(cr, 6, 4, 608, 142, 28, kParch, kWood);
    });
    labelButton(book, "UseProp", 150, 64, kGreen, "button.use", iconCheck);
    labelButton(book, "noUseProp", 150, 64, kRed, "button.no",
                [](cairo_t* cr, double x, double y, double s) { iconCross(cr, x, y, s); });
    // The prop picture stands at 0.56 of the height and the buy button at 0.3;
    // the game writes what the three are and do above the picture (0.745).
    book.add("buyPropBg.png", 480, 420, [](cairo_t* cr) {
        dialog(cr, 480, 420, "prop.title");
        circle(cr, 240, 420 - 420 * 0.56, 58);
        fillRadial(cr, hex(0xffffff), hex(0xf0dca0), 240, 420 - 420 * 0.56, 64);
        cairo_new_path(cr);
    });
    book.add("MySpNumBg.png", 48, 48, [](cairo_t* cr) {
        // The game centres the number on the disc, the frame's middle.
        const double cx = 24, cy = 24;
        circle(cr, cx, cy, 15.5);
        glossy(cr, hex(0xe8621a), cx - 15.5, cy - 15.5, 31, 31, 2);
        circle(cr, cx, cy, 16.5);
        strokeWith(cr, kWhite, 2);
        cairo_new_path(cr);
    });

    // ---- watching a replay --------------------------------------------------------
    for (int p = 0; p < 2; ++p) {
        // An eye with a play mark in it: watch the play again.
        book.add(p ? "watch01.png" : "watch00.png", 80, 80, [p](cairo_t* cr) {
            const double y = 38 + (p ? 3 : 0);
            roundButton(cr, 40, 38, 34, kBlue, p == 1);
            cairo_save(cr);
            cairo_translate(cr, 40, y);
            cairo_scale(cr, 1.0, 0.62);
            circle(cr, 0, 0, 24);
            cairo_restore(cr);
            setColor(cr, kWhite);
            cairo_fill(cr);
            circle(cr, 40, y, 12);
            setColor(cr, darker(kBlue, 0.35));
            cairo_fill(cr);
            const double t[] = {36, y - 6, 46, y, 36, y + 6};
            polygon(cr, t, 3);
            setColor(cr, kWhite);
            cairo_fill(cr);
        });
    }
    // A speed: wood while it can be chosen, green and sunk while it is the one playing.
    for (int speed : {1, 2, 4})
        for (int p = 0; p < 2; ++p) {
            const std::string label = std::to_string(speed) + "x";
            book.add("speed" + label + (p ? "01.png" : "00.png"), 96, 64, [=](cairo_t* cr) {
                const RGB c = p ? kGreen : kWood;
                buttonBody(cr, 3, 3, 90, 56, c, p == 1);
                text(cr, label, 48, 64 * 0.45 + (p ? 64 * 0.06 : 0), 64 * 0.4, kWhite, darker(c, 0.6), 3);
            });
        }
    labelButton(book, "leave", 190, 64, kRed, "button.leave", iconDoor);
    book.add("replayBar.png", 720, 132, [](cairo_t* cr) {
        fillVertical(cr, hex(0x2a3a1e), hex(0x16200f), 0, 132, 1.0);
        cairo_rectangle(cr, 0, 0, 720, 132);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 0, 720, 5);
        setColor(cr, kGold, 0.9);
        cairo_fill(cr);
    });
    book.add("replayNote.png", 560, 380, [](cairo_t* cr) { dialog(cr, 560, 380, "replay.title", kBlue); });

    // ---- result dialogs ---------------------------------------------------------
    labelButton(book, "reset", 156, 72, kGreen, "button.again", iconReplay);
    labelButton(book, "next", 156, 72, kOrange, "button.next", iconPlay);
    labelButton(book, "giveup", 240, 72, kRed, "button.giveup", iconDoor);
    labelButton(book, "retry", 240, 72, kGreen, "button.retry", iconReplay);
    for (int p = 0; p < 2; ++p) {
        book.add(p ? "close01.png" : "close00.png", 64, 64, [p](cairo_t* cr) {
            roundButton(cr, 32, 30, 27, kRed, p == 1);
            iconCross(cr, 32, 30 + (p ? 2 : 0), 28);
        });
        book.add(p ? "propUseCornBuy1.png" : "propUseCornBuy0.png", 240, 96,
                 [p](cairo_t* cr) { priceButton(cr, 240, 96, kGreen, p == 1, 0); });
        book.add(p ? "buyHeaPri01.png" : "buyHeaPri00.png", 240, 96,
                 [p](cairo_t* cr) { priceButton(cr, 240, 96, kGreen, p == 1, 1); });
    }
    // Win: level number at (0.56, 0.85), bar at 0.75, percent at (0.3, 0.5),
    // reward at 0.38, score at 0.27, buttons at 0.165 (fractions from the bottom).
    addResultDialog(book, "LevelPassBg.png", 560, 700, [](cairo_t* cr) {
        const double W = 560, H = 700;
        dialog(cr, W, H, "win.title");
        // The word ends clear of the level's number, which the game centres at 0.56 of the width.
        say(cr, "dialog.level", W * 0.56 - kLevelNumberRoom, H - H * 0.85, 34, W * 0.56 - kLevelNumberRoom - 44, kInk,
            kParch, 0, true, 1.0);
        // What the percent counts, and what the stars mean, clear of the percent
        // (which the game centres at 0.3 of the width and reaches 0.45 with four
        // characters); a language whose words would shrink breaks their line.
        say(cr, "win.ofgoal", W * 0.68, H - H * 0.5 - 14, 26, W * 0.42, kInk, kParch, 0);
        say(cr, "win.starper", W * 0.7, H - H * 0.5 + 20, 19, W * 0.44, kInk, kParch, 0);
        roundRect(cr, W * 0.18, H - H * 0.38 - 24, W * 0.64, 48, 18);
        setColor(cr, hex(0xf0dcaa));
        cairo_fill(cr);
        paintCoin(cr, W * 0.26, H - H * 0.38, 17);
        say(cr, "win.coins", W * 0.7, H - H * 0.38, 22, W * 0.2, kInkDark, kParch, 0);
        roundRect(cr, W * 0.18, H - H * 0.27 - 24, W * 0.64, 48, 18);
        setColor(cr, hex(0xf0dcaa));
        cairo_fill(cr);
        paintStar(cr, W * 0.26, H - H * 0.27, 17, true);
        say(cr, "win.score", W * 0.7, H - H * 0.27, 22, W * 0.2, kInkDark, kParch, 0);
    });
    book.add("LevelPassPer01.png", 440, 44, [](cairo_t* cr) {
        roundRect(cr, 2, 6, 436, 32, 16);
        fillVertical(cr, hex(0x5a3a1a), hex(0x8a6a3a), 6, 38);
        strokeWith(cr, kWoodDark, 3);
        cairo_new_path(cr);
        for (int i = 1; i <= 3; ++i) paintStar(cr, 2 + 436 * i / 3.3, 22, 14, false);
    });
    book.add("LevelPassPer00.png", 440, 44, [](cairo_t* cr) {
        roundRect(cr, 5, 9, 430, 26, 13);
        fillVertical(cr, hex(0xfff07a), hex(0xf0a020), 9, 35);
        cairo_new_path(cr);
        roundRect(cr, 12, 12, 416, 8, 4);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_fill(cr);
        for (int i = 1; i <= 3; ++i) paintStar(cr, 2 + 436 * i / 3.3, 22, 14, true);
    });
    // Out of moves: goal rows at 0.7, the offer to play on (its question at 0.46,
    // buy at 0.34) above giving up (0.14).
    addResultDialog(book, "buyMovesBg.png", 560, 600, [](cairo_t* cr) {
        dialog(cr, 560, 600, "moves.title", kOrange);
        say(cr, "moves.offer", 280, 600 - 600 * 0.46, 24, 470, kInk, kParch, 0);
    });
    // Retry: level number at (0.6, 0.85), goal rows at 0.38, retry at 0.13.
    addResultDialog(book, "levelFailBg.png", 560, 600, [](cairo_t* cr) {
        dialog(cr, 560, 600, "fail.title", kBlue);
        say(cr, "dialog.level", 560 * 0.6 - kLevelNumberRoom, 600 - 600 * 0.85, 34, 560 * 0.6 - kLevelNumberRoom - 44,
            kInk, kParch, 0, true, 1.0);
        // The game writes what stands above the goals (at 0.6), as close as the player came.
    });

    // ---- store, wallet, popup ---------------------------------------------------
    // The wallet: each count stands (from its left end) on a dark slot that runs
    // from its icon to its plus button, level with the counts at 0.41 of the
    // bar's height: the countdown from 0.12 of the width, coins from 0.39,
    // diamonds from 0.71.
    book.add("BuyMenuBg.png", 720, 90, [](cairo_t* cr) {
        panelHud(cr, 720, 0, 76);
        const double cy = 90 - 90 * 0.41;
        const double slots[3][2] = {{64, 166}, {232, 382}, {448, 596}};
        for (const auto& s : slots) {
            roundRect(cr, s[0], cy - 16, s[1] - s[0], 32, 16);
            setColor(cr, hex(0x1e3e0e), 0.62);
            cairo_fill_preserve(cr);
            strokeWith(cr, hex(0xc8f0a0), 1.5, 0.5);
            cairo_new_path(cr);
        }
    });
    for (int p = 0; p < 2; ++p) {
        book.add(p ? "heart01.png" : "heart00.png", 60, 56, [p](cairo_t* cr) {
            paintHeart(cr, 30, 28 + p * 2, p ? 48 : 52);
            if (p) {
                heart(cr, 30, 30, 48);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
                cairo_fill(cr);
            }
        });
    }
    // Narrow enough that the coin pair's plus button and the diamond icon do not
    // overlap on the wallet bar (each pair is spread by 12 % of the bar's width).
    // The icon sits at the left end of its item, on the end of its slot in the bar.
    book.add("corn.png", 88, 48, [](cairo_t* cr) { paintCoin(cr, 24, 24, 19); });
    book.add("diamond.png", 88, 48, [](cairo_t* cr) { paintDiamond(cr, 24, 24, 19); });
    // As wide as the countdown's slot allows: the longer languages' word keeps its size.
    book.add("full.png", 88, 30, [](cairo_t* cr) {
        roundRect(cr, 2, 2, 84, 26, 12);
        glossy(cr, kOrange, 2, 2, 84, 26, 2);
        say(cr, "wallet.full", 44, 15, 20, 78, kWhite, hex(0x6a3008), 2);
    });
    book.add("buyHeartBg.png", 560, 600, [](cairo_t* cr) {
        dialog(cr, 560, 600, "hearts.title", kRed);
        circle(cr, 280, 600 - 600 * 0.68, 110);
        fillRadial(cr, hex(0xfff8e8), hex(0xf6e0b0), 280, 190, 110);
        cairo_new_path(cr);
        // Above the game's line about the next free heart (0.29) and the buy button (0.165).
        say(cr, "hearts.refill", 280, 600 - 600 * 0.45, 26, 470, kInk, kParch, 0);
        say(cr, "hearts.playon", 280, 600 - 600 * 0.385, 22, 470, kInk, kParch, 0);
    });
    book.add("bigHeart.png", 150, 140, [](cairo_t* cr) { paintHeart(cr, 75, 72, 130); });
    // Coin and diamond pages: five rows beside the buy buttons (which the game
    // stacks round 0.49 / 0.5 of the height with 0.07 of it between them).
    const char* coinRows[5][2] = {{"1000", "10"}, {"3000", "28"}, {"10000", "95"}, {"30000", "279"}, {"50000", "449"}};
    book.add("buyCornBg.png", 600, 800, [coinRows](cairo_t* cr) {
        dialog(cr, 600, 800, "coins.title", kOrange);
        for (int i = 0; i < 5; ++i) {
            const double y = 800 - (800 * 0.49 + (2 - i) * 116);
            roundRect(cr, 40, y - 46, 520, 92, 22);
            setColor(cr, i % 2 ? hex(0xf6e4b8) : hex(0xf0d8a0));
            cairo_fill(cr);
            for (int c = 0; c <= i; ++c) paintCoin(cr, 78 + c * 9, y - c * 3, 20);
            // Dark enough to read on the row's tan plate.
            text(cr, coinRows[i][0], 214, y - 13, 28, kInkDark, kParch, 0);
            paintDiamond(cr, 166, y + 22, 11);
            text(cr, coinRows[i][1], 214, y + 22, 22, kBlueInk, kParch, 0);
        }
    });
    book.add("buyDiamondBg.png", 600, 800, [](cairo_t* cr) {
        dialog(cr, 600, 800, "diamonds.title", kBlue);
        const char* amounts[5] = {"10", "52", "105", "556", "1257"};
        for (int i = 0; i < 5; ++i) {
            const double y = 800 - (800 * 0.5 + (2 - i) * 116);
            roundRect(cr, 40, y - 46, 520, 92, 22);
            setColor(cr, i % 2 ? hex(0xe4eef8) : hex(0xd4e4f4));
            cairo_fill(cr);
            for (int c = 0; c <= i; ++c) paintDiamond(cr, 78 + c * 9, y - c * 3, 20);
            text(cr, amounts[i], 200, y, 30, kBlueInk, kParch, 0);
            // The price (dark text centred at 0.58 of the width, level with the row's
            // middle and its buy button) on its plate, clear of the button.
            roundRect(cr, 600 * 0.58 - 52, y - 21, 104, 42, 14);
            setColor(cr, kWhite, 0.85);
            cairo_fill_preserve(cr);
            strokeWith(cr, hex(0x8ab0d8), 2);
            cairo_new_path(cr);
        }
    });
    labelButton(book, "buy", 130, 60, kGreen, "button.buy");
    // A question before something is spent or lost: the game writes the title
    // (at 0.74 of the height) and the line (0.52); the two buttons stand at 0.22.
    book.add("askBg.png", 520, 320, [](cairo_t* cr) { panel(cr, 6, 6, 508, 308, 30, kParch, kWood); });
    labelButton(book, "askBuy", 210, 66, kGreen, "button.buy", iconCheck);
    labelButton(book, "askCancel", 210, 66, kRed, "button.cancel");
    labelButton(book, "askGiveUp", 210, 66, kRed, "button.giveup", iconDoor);
    labelButton(book, "askKeep", 210, 66, kGreen, "button.keepplaying");
    // Why a page opened (too few diamonds): white words on a dark plate above it.
    book.add("notePlate.png", 580, 100, [](cairo_t* cr) {
        roundRect(cr, 3, 3, 574, 94, 34);
        setColor(cr, hex(0x1e3e0e));
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0xc8f0a0), 2, 0.7);
        cairo_new_path(cr);
    });
    // The badge stands at 0.7 of the height and the OK button at 0.3: tall
    // enough that the badge and its glow keep below the title.
    book.add("gmcgbg.png", 480, 500, [](cairo_t* cr) {
        dialog(cr, 480, 500, "thanks.title");
        circle(cr, 240, 500 - 500 * 0.7, 70);
        fillRadial(cr, hex(0xffffff), hex(0xf6e0b0), 240, 140, 70);
        cairo_new_path(cr);
    });
    book.add("dh_00.png", 112, 112, [](cairo_t* cr) {
        star(cr, 56, 56, 50, 42, 12, 0, 0.4);
        glossy(cr, kGold, 6, 6, 100, 100, 3);
        circle(cr, 56, 56, 35);
        glossy(cr, kGreen, 21, 21, 70, 70, 3);
        iconCheck(cr, 56, 58, 48);
    });
    // The buy button stands at 0.15 of the height: tall enough that it keeps off the rim.
    book.add("gmgkbg.png", 480, 430, [](cairo_t* cr) {
        dialog(cr, 480, 430, "gate.title");
        say(cr, "gate.text", 240, 137, 24, 400, kInk, kParch, 0);
        text(cr, "20", 218, 196, 34, kBlueInk, kParch, 0);
        paintDiamond(cr, 262, 196, 16);
    });
    // Pre-level popup: level number at (0.56, 0.85), stars at 0.75, goals at 0.55,
    // boosters at 0.36, play at 0.15.
    book.add("readyPlayBg.png", 520, 640, [](cairo_t* cr) {
        const double W = 520, H = 640;
        dialog(cr, W, H, "");
        ribbon(cr, W / 2, 44, 340, 60, "popup.ready", kGreen);
        say(cr, "dialog.level", W * 0.56 - kLevelNumberRoom, H - H * 0.85, 32, W * 0.56 - kLevelNumberRoom - 40, kWhite,
            hex(0x2a6a1a), 3, true, 1.0);
        say(cr, "popup.goals", W / 2, H - H * 0.55 - 42, 22, W * 0.7, kInk, kParch, 0);
        roundRect(cr, W * 0.12, H - H * 0.55 - 28, W * 0.76, 56, 20);
        setColor(cr, hex(0xf0dcaa));
        cairo_fill(cr);
        say(cr, "popup.boosters", W / 2, H - H * 0.36 - 62, 22, W * 0.7, kInk, kParch, 0);
    });
    // Between the popup's stars and its goals, on hard levels only.
    book.add("hardLevel.png", 320, 32, [](cairo_t* cr) {
        // Low enough to keep clear of the stars above and "Goals" below it, and
        // wide enough for the longer languages' words between its flames.
        roundRect(cr, 3, 2, 314, 28, 14);
        shadow(cr, 0, 2, 0.3);
        glossy(cr, hex(0x7a2a8a), 3, 2, 314, 28, 2.5);
        paintFlame(cr, 28, 16, 22);
        paintFlame(cr, 292, 16, 22);
        say(cr, "popup.hard", 160, 16, 21, 230, kWhite, hex(0x4a1050), 3);
    });
    book.add("star_0.png", 300, 64, [](cairo_t* cr) {
        roundRect(cr, 4, 8, 292, 48, 24);
        setColor(cr, hex(0x5a3a1a), 0.5);
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) paintStar(cr, 50 + i * 100, 32, 26, false);
    });
    book.add("star_1.png", 300, 64, [](cairo_t* cr) {
        for (int i = 0; i < 3; ++i) paintStar(cr, 50 + i * 100, 32, 26, true);
    });
    // The ribbon of a word over the board ("Great!", "5 moves left!"); the game writes the word in white.
    book.add("praiseBg.png", 440, 110, [](cairo_t* cr) { ribbon(cr, 220, 55, 310, 84, "", hex(0x6a1a7a)); });
    // The bonus moves' strip over the prop bar: what they are above, the offer to
    // play them (its button at 0.3 of the height) below.
    book.add("bonusBg.png", 680, 170, [](cairo_t* cr) {
        panel(cr, 4, 4, 672, 162, 30, kParch, kWood);
        say(cr, "bonus.title", 340, 38, 30, 620, kOrange, hex(0x4a2004), 3);
        say(cr, "bonus.text", 340, 76, 22, 630, kInk, kParch, 0);
    });
    labelButton(book, "bonusPlay", 320, 64, kGreen, "bonus.play", iconPlay);
    book.add("completed.png", 560, 200, [](cairo_t* cr) {
        ribbon(cr, 280, 100, 440, 110, "", kOrange);
        say(cr, "banner.complete", 280, 100, 60, 400, kWhite, hex(0x8a4a10), 5);
        for (int i = 0; i < 3; ++i) paintStar(cr, 200 + i * 80, 30 + (i == 1 ? -6 : 4), 24, true);
    });
    // The win's stars: the places under the bar, and the stars that pop into them.
    book.add("winStarPlace.png", 84, 84, [](cairo_t* cr) { paintStar(cr, 42, 43, 36, false); });
    book.add("winStar.png", 84, 84, [](cairo_t* cr) {
        paintStar(cr, 42, 43, 38, true);
        star(cr, 30, 30, 7, 2.5, 4, 0.3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_fill(cr);
    });

    // ---- tutorial and introductions -------------------------------------------
    // The hand points up; its finger tip is at (0.34, 0.05) of the frame from the
    // top left, where the tutorial anchors it.
    book.add("teachHand.png", 80, 96, [](cairo_t* cr) {
        const RGB skin = hex(0xffe6cc), line = hex(0x5a3418);
        auto part = [&](double x, double y, double w, double h, double r) {
            roundRect(cr, x, y, w, h, r);
            fillVertical(cr, lighter(skin, 0.3), skin, y, y + h);
            strokeWith(cr, line, 3);
            cairo_new_path(cr);
        };
        part(18, 40, 48, 46, 16);     // palm
        part(36, 36, 14, 22, 7);      // folded fingers
        part(49, 40, 14, 22, 7);
        part(20, 4, 16, 54, 8);       // the pointing finger
        ellipse(cr, 14, 62, 9, 14);   // thumb
        fillVertical(cr, lighter(skin, 0.3), skin, 48, 76);
        strokeWith(cr, line, 3);
        cairo_new_path(cr);
        roundRect(cr, 14, 82, 56, 13, 4);  // cuff
        fillVertical(cr, hex(0x6ab0f0), hex(0x2a70c0), 82, 95);
        strokeWith(cr, line, 2.5);
        cairo_new_path(cr);
    });
    // The line that says what the move teaches stands in the middle of this card.
    book.add("teachTip.png", 520, 96, [](cairo_t* cr) {
        panel(cr, 4, 4, 512, 88, 26, kParch, kWood);
    });
    // Introduction card: picture at 0.6 of the height, the sentence at 0.3, OK at 0.12.
    book.add("introCard.png", 520, 560, [](cairo_t* cr) {
        dialog(cr, 520, 560, "intro.title", kOrange);
        circle(cr, 260, 560 - 560 * 0.6, 112);
        fillRadial(cr, hex(0xffffff), hex(0xf0dca0), 240, 200, 120);
        cairo_new_path(cr);
        roundRect(cr, 36, 560 - 560 * 0.3 - 56, 448, 112, 20);
        setColor(cr, hex(0xf0dcaa), 0.6);
        cairo_fill(cr);
    });
    book.add("introIce.png", 200, 200, [](cairo_t* cr) {
        paintPiece(cr, 2, 100, 106, 60);
        paintIce(cr, 30, 30, 140);
    });
    book.add("introLawn.png", 200, 200, [](cairo_t* cr) {
        paintLawn(cr, 30, 30, 140);
        paintPiece(cr, 0, 100, 104, 48);
    });
    book.add("introBog.png", 200, 200, [](cairo_t* cr) {
        paintBog(cr, 30, 30, 140);
        PieceLook rotten;
        rotten.rotten = true;
        paintPiece(cr, 0, 100, 104, 48, rotten);
    });
    // A piece with its number: what it counts for more.
    book.add("introNumbers.png", 200, 200, [](cairo_t* cr) {
        paintPiece(cr, 1, 92, 108, 62);
        circle(cr, 146, 150, 30);
        glossy(cr, hex(0xe8621a), 116, 120, 60, 60, 2.5);
        circle(cr, 146, 150, 32);
        strokeWith(cr, kWhite, 3);
        cairo_new_path(cr);
        text(cr, "3", 146, 150, 40, kWhite, hex(0x3a1004), 3);
    });
    // The tutorial's way out.
    labelButton(book, "skip", 196, 60, kOrange, "button.skip");
    book.add("introMouse.png", 200, 200, [](cairo_t* cr) { paintMouse(cr, 100, 104, 150, 0.2, 0.5); });
    book.add("introSand.png", 200, 200, [](cairo_t* cr) { paintQuicksand(cr, 30, 30, 140, 0.4); });
    book.add("introWinter.png", 200, 200, [](cairo_t* cr) {
        // A snowflake over a frozen piece.
        paintPiece(cr, 3, 112, 118, 44);
        paintIce(cr, 58, 64, 108);
        cairo_save(cr);
        cairo_translate(cr, 62, 62);
        for (int k = 0; k < 6; ++k) {
            cairo_save(cr);
            cairo_rotate(cr, k * kPi / 3);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 0, -46);
            cairo_move_to(cr, 0, -28);
            cairo_line_to(cr, -11, -38);
            cairo_move_to(cr, 0, -28);
            cairo_line_to(cr, 11, -38);
            cairo_restore(cr);
        }
        strokeWith(cr, hex(0x2a6ab0), 9);
        strokeWith(cr, hex(0xeaf8ff), 5);
        cairo_new_path(cr);
        cairo_restore(cr);
    });
    book.add("introFlower.png", 200, 200, [](cairo_t* cr) { paintFlowerIcon(cr, 100, 100, 170); });
}

}  // namespace assetgen
