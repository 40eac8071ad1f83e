/*
 * Builds and runs a modal message box. The constructor picks the icon from the style, wraps the
 * text, and sizes the window from the text, caption and button row. It stores the positions that
 * draw later paints from. handle turns clicks, Return, Space, Escape, Tab, arrows and letters into
 * press. press posts a closure to the display that writes the chosen button id into the request's
 * Result. Escape and the close box share one callback built on escapeButton.
 */
#include "BoxWindow.h"

#include "Draw.h"
#include "FltkDisplay.h"
#include "FrameHints.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace forms::fltk {

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// Beside the caption: a window manager's icon and buttons, whatever the
// box asks of it, and its title font, larger than the box's.
constexpr int kTitleRoom = 140;

// A negative height is a pixel size, so the box text is 12 pixels and the caption 13 pixels bold.
FontChoice boxFont() { return chooseFont("MS Sans Serif", -12, false, false, false); }
FontChoice captionFont() { return chooseFont("MS Sans Serif", -13, true, false, false); }

// Only the hand, question and exclamation styles draw anything; mark centres a 24-pixel bold glyph
// in the 32-pixel square, two pixels low.
void drawIcon(int icon, int x, int y) {
    const FontChoice font = chooseFont("MS Sans Serif", -24, true, false, false);
    const auto mark = [&](const char* text, Fl_Color color) {
        useFont(font);
        fl_color(color);
        drawTextBlock(text, x, y + 2, kIconSize, kIconSize, taCenter, tlCenter, false, font);
    };
    switch (icon) {
        case MB_ICONHAND:
            fl_color(fl_rgb_color(200, 0, 0));
            fl_pie(x, y, kIconSize, kIconSize, 0, 360);
            fl_color(FL_WHITE);
            // The white cross needs a 4-pixel pen; the reset after it keeps later lines and the
            // triangle's outline thin.
            fl_line_style(FL_SOLID, 4);
            fl_line(x + 10, y + 10, x + 22, y + 22);
            fl_line(x + 22, y + 10, x + 10, y + 22);
            fl_line_style(0);
            break;
        case MB_ICONQUESTION:
            fl_color(fl_rgb_color(0, 64, 192));
            fl_pie(x, y, kIconSize, kIconSize, 0, 360);
            mark("?", FL_WHITE);
            break;
        case MB_ICONEXCLAMATION:
            fl_color(fl_rgb_color(255, 210, 0));
            // A triangle with its apex at the top middle and its base two pixels above the
            // square's bottom.
            fl_polygon(x + kIconSize / 2, y, x + kIconSize, y + kIconSize - 2, x, y + kIconSize - 2);
            fl_color(FL_BLACK);
            fl_loop(x + kIconSize / 2, y, x + kIconSize, y + kIconSize - 2, x, y + kIconSize - 2);
            mark("!", FL_BLACK);
            break;
        default: break;
    }
}

}  // namespace

// Cancel and Abort share one label; an unknown id gets an empty label.
const char* boxButtonLabel(int id) {
    switch (id) {
        case IDOK: return "OK";
        case IDCANCEL:
        case IDABORT: return "Abbrechen";
        case IDRETRY: return "Wiederholen";
        case IDIGNORE: return "Ignorieren";
        case IDYES: return "Ja";
        case IDNO: return "Nein";
        default: return "";
    }
}

// OK and Cancel have no letter, so only clicks, Return, Space or Escape reach them.
int boxButtonLetter(int id) {
    switch (id) {
        case IDABORT: return 'a';
        case IDRETRY: return 'w';
        case IDIGNORE: return 'i';
        case IDYES: return 'j';
        case IDNO: return 'n';
        default: return 0;
    }
}

// Cancel wins wherever it stands, and OK only as the sole button: {IDOK, IDCANCEL} gives IDCANCEL,
// {IDYES, IDNO} gives 0.
int escapeButton(const std::vector<int>& buttons) {
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
    return buttons == std::vector<int>{IDOK} ? IDOK : 0;
}

BoxWindow::BoxWindow(FltkDisplay& display, BoxRequest& box)
    : Fl_Double_Window(1, 1), m_display(display), m_box(box), m_buttons(BoxButtons(box)) {
    end();
    // The simple dialog never has an icon; style icon bits other than the three drawn also give
    // none.
    const int icon = box.SimpleDialog ? 0 : box.Style & 0xF0;
    m_icon = icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ? icon : 0;
    copy_label(toUtf8(box.Caption).c_str());
    color(toFlColor(clBtnFace));
    // The close box answers as Escape does.
    callback(
        [](Fl_Widget* widget, void*) {
            auto* self = static_cast<BoxWindow*>(widget);
            // When no button answers Escape, the search fails and closing the window does nothing.
            const int id = escapeButton(self->m_buttons);
            const auto at = std::find(self->m_buttons.begin(), self->m_buttons.end(), id);
            if (at != self->m_buttons.end()) self->press(static_cast<int>(at - self->m_buttons.begin()));
        },
        nullptr);

    // The text wraps where the box would grow past the middle of the
    // screen; the caption widens the box, the screen bounds it.
    const int iconW = m_icon ? kIconSize + kMargin : 0;
    // On a 1024-pixel screen with an icon, lines wrap at 640 - 24 - 44 = 572 pixels; the width
    // never falls below 32.
    m_text = wrapText(box.Text, boxFont(), std::max(Fl::w() * 5 / 8 - 2 * kMargin - iconW, kIconSize));
    int textW = 0, textH = 0;
    measureTextBlock(m_text, boxFont(), textW, textH);
    int captionW = 0, captionH = 0;
    measureTextBlock(box.Caption, captionFont(), captionW, captionH);
    // Three buttons make a row of 3 * 81 - 6 = 237 pixels.
    const int rowW = static_cast<int>(m_buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // The widest of text, button row and caption, at least 160 pixels and at most the screen
    // width.
    const int width = std::min(
        std::max({kMargin + iconW + textW + kMargin, rowW + 2 * kMargin, captionW + kTitleRoom, 160}), Fl::w());
    const int bodyH = std::max(m_icon ? kIconSize : 0, textH);
    m_textX = kMargin + iconW;
    // Text shorter than the icon is centred beside it: one 16-pixel line beside the 32-pixel icon
    // starts at 12 + 8 = 20.
    m_textY = kMargin + (bodyH - textH) / 2;
    m_buttonsX = (width - rowW) / 2;
    m_buttonsY = kMargin + bodyH + 16;
    size(width, m_buttonsY + kButtonHeight + kMargin);
}

void BoxWindow::showModal() {
    set_modal();
    // Equal minimum and maximum sizes keep the window from being resized.
    size_range(w(), h(), w(), h());
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
    show();
    askBoxFrame(*this, escapeButton(m_buttons) != 0);
    // Waiting for the first expose makes the box drawn before the call returns; the focus sends
    // key events to handle.
    wait_for_expose();
    Fl::focus(this);
    Fl::flush();
}

void BoxWindow::draw() {
    fl_color(color());
    fl_rectf(0, 0, w(), h());
    if (m_icon) drawIcon(m_icon, kMargin, kMargin);
    fl_color(FL_BLACK);
    int textW = 0, textH = 0;
    // m_text is already wrapped, so measuring it unwrapped gives the block drawTextBlock needs.
    measureTextBlock(m_text, boxFont(), textW, textH);
    drawTextBlock(m_text, m_textX, m_textY, textW, textH, taLeftJustify, tlTop, false, boxFont());
    for (std::size_t n = 0; n < m_buttons.size(); ++n) {
        ButtonLook look;
        look.pushed = m_pushed == static_cast<int>(n);
        // The frame follows the keyboard focus, which starts on the first button, so the default
        // frame moves with Tab and the arrows.
        look.focused = look.framed = m_focus == static_cast<int>(n);
        drawButtonFace(m_buttonsX + static_cast<int>(n) * (kButtonWidth + kButtonGap), m_buttonsY, kButtonWidth,
                       kButtonHeight, boxButtonLabel(m_buttons[n]), boxFont(), clBtnFace, look);
    }
}

// NOLINTNEXTLINE(readability-function-size)
int BoxWindow::handle(int event) {
    const auto buttonAt = [this](int x, int y) {
        for (std::size_t n = 0; n < m_buttons.size(); ++n) {
            const int left = m_buttonsX + static_cast<int>(n) * (kButtonWidth + kButtonGap);
            if (x >= left && x < left + kButtonWidth && y >= m_buttonsY && y < m_buttonsY + kButtonHeight)
                return static_cast<int>(n);
        }
        return -1;
    };
    switch (event) {
        case FL_PUSH:
            // -1 when the press lands outside every button.
            m_pushed = buttonAt(Fl::event_x(), Fl::event_y());
            redraw();
            return 1;
        case FL_DRAG: return 1;
        case FL_RELEASE: {
            const int released = buttonAt(Fl::event_x(), Fl::event_y());
            // A click counts only when released over the same button it was pressed on; it also
            // moves the focus there.
            const bool clicked = released >= 0 && released == m_pushed;
            m_pushed = -1;
            redraw();
            if (clicked) {
                m_focus = released;
                press(released);
            }
            return 1;
        }
        case FL_KEYBOARD:
        case FL_SHORTCUT:
            switch (Fl::event_key()) {
                case FL_Enter:
                case FL_KP_Enter:
                case ' ': press(m_focus); break;
                // Escape runs the close-box callback, so both choose the same button.
                case FL_Escape: do_callback(); break;
                case FL_Tab: moveFocus(Fl::event_shift() ? -1 : 1); break;
                case FL_Left:
                case FL_Up: moveFocus(-1); break;
                case FL_Right:
                case FL_Down: moveFocus(1); break;
                // FLTK reports letter keys in lower case, matching boxButtonLetter.
                default: pressLetter(Fl::event_key()); break;
            }
            return 1;
        case FL_KEYUP:
        case FL_FOCUS:
        case FL_UNFOCUS: return 1;
        default: return Fl_Double_Window::handle(event);
    }
}

void BoxWindow::press(int index) {
    // The posted closure captures the request, not the window.
    BoxRequest* box = &m_box;
    const int id = m_buttons[static_cast<std::size_t>(index)];
    m_display.post(box, [box, id] { box->Result = id; });
}

void BoxWindow::pressLetter(int key) {
    // Ctrl with a letter presses nothing.
    if (Fl::event_state(FL_CTRL)) return;
    const auto at =
        std::find_if(m_buttons.begin(), m_buttons.end(), [key](int id) { return boxButtonLetter(id) == key; });
    if (at != m_buttons.end()) press(static_cast<int>(at - m_buttons.begin()));
}

void BoxWindow::moveFocus(int step) {
    const int count = static_cast<int>(m_buttons.size());
    // Wraps both ways: with 3 buttons, focus 0 and step -1 gives (-1 % 3 + 3) % 3 = 2.
    m_focus = ((m_focus + step) % count + count) % count;
    redraw();
}

}  // namespace forms::fltk
