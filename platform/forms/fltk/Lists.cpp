// The two list controls: the check list of the setup types and the
// directory list, on one scrolling list of fixed-height items.
#include "Views.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace forms::fltk {

namespace {

// This fill marks the selection while the list has focus; without focus the button-face colour is
// used.
const Fl_Color kSelection = fl_rgb_color(0, 0, 128);

// The shared list base draws a sunken box and the rows from m_top, with a vertical scrollbar child
// shown only when the rows overflow. Subclasses supply the count, row height, item drawing and
// click handling.
class ListView : public Fl_Group, public View {
public:
    ListView(TWinControl& model, Input& input) : Fl_Group(0, 0, 1, 1), View(model), m_input(input), m_bar(0, 0, 1, 1) {
        end();
        resizable(nullptr);
        m_bar.type(FL_VERTICAL);
        m_bar.clear_visible_focus();
        m_bar.callback(
            [](Fl_Widget*, void* self) {
                auto* list = static_cast<ListView*>(self);
                // Dragging the bar sets the first visible row straight from the bar's value.
                list->m_top = static_cast<int>(list->m_bar.value());
                list->redraw();
            },
            this);
    }
    Fl_Widget& widget() override { return *this; }

    void draw() override {
        fl_draw_box(FL_DOWN_BOX, x(), y(), w(), h(), toFlColor(control.Color));
        // placeBar runs before the rows are drawn, because innerW depends on whether the bar is
        // visible and m_top must already be clamped.
        placeBar();
        const int rowHeight = itemHeight();
        fl_push_clip(innerX(), innerY(), innerW(), innerH());
        // Rows are drawn until the next one would start below the inner area, and the clip cuts
        // the last one: innerH 100 with 16 px rows draws offsets 0 to 96, seven rows.
        for (int i = m_top; i < count() && (i - m_top) * rowHeight < innerH(); ++i)
            drawItem(i, innerX(), innerY() + (i - m_top) * rowHeight, innerW(), rowHeight);
        fl_pop_clip();
        if (m_bar.visible()) draw_child(m_bar);
    }

    int handle(int event) override {
        // Events over the visible bar, or during a drag that began on it, go to the group so the
        // bar handles them.
        if (m_bar.visible() && (Fl::event_inside(&m_bar) || Fl::pushed() == &m_bar)) return Fl_Group::handle(event);
        switch (event) {
            case FL_PUSH: {
                // A press that pressOn turns down is still consumed but selects nothing.
                if (!pressOn(static_cast<TWinControl&>(control), m_input)) return 1;
                // With m_top 5, 16 px rows and a click 40 px below innerY, the index is 5+2=7; a
                // click below the last item is ignored.
                const int index = m_top + (Fl::event_y() - innerY()) / itemHeight();
                if (index >= 0 && index < count()) pushed(index, Fl::event_x() - innerX(), Fl::event_clicks() > 0);
                return 1;
            }
            // Each wheel step moves three rows, and scrollTo clamps the result through placeBar.
            case FL_MOUSEWHEEL: scrollTo(m_top + Fl::event_dy() * 3); return 1;
            default: return Fl_Group::handle(event);
        }
    }

protected:
    virtual int count() const = 0;
    virtual int itemHeight() const = 0;
    virtual void drawItem(int index, int x, int y, int w, int h) = 0;
    virtual void pushed(int index, int xInItem, bool doubleClick) = 0;

    void ensureVisible(int index) {
        if (index < 0) return;
        // At least one row counts as visible. An index above the top becomes the top, and one
        // below becomes the last row: with 6 rows, top 0 and index 9, the top becomes 4.
        const int rows = std::max(innerH() / itemHeight(), 1);
        if (index < m_top) scrollTo(index);
        if (index >= m_top + rows) scrollTo(index - rows + 1);
    }

    // An item's text, white on the selection colour when selected.
    static void drawItemText(const std::string& text, const FontChoice& font, int x, int y, int w, int h, bool selected,
                             bool focused) {
        useFont(font);
        // The highlight covers the text plus 4 px, but never more than the item width.
        const int width = std::min(textWidth(text) + 4, w);
        if (selected) {
            fl_color(focused ? kSelection : fl_rgb_color(kButtonFace[0], kButtonFace[1], kButtonFace[2]));
            fl_rectf(x, y, width, h);
        }
        fl_color(selected && focused ? FL_WHITE : FL_BLACK);
        // The baseline is placed so the text sits vertically centred in the row.
        drawTextLine(text, x + 2, y + (h + fl_height()) / 2 - fl_descent(), font.underline);
    }

    Input& m_input;

private:
    int innerX() const { return x() + 2; }
    int innerY() const { return y() + 2; }
    // The inner area leaves a 2 px border on each side, and the bar's width when the bar is shown.
    int innerW() const { return w() - 4 - (m_bar.visible() ? m_bar.w() : 0); }
    int innerH() const { return h() - 4; }

    void placeBar() {
        const int rows = std::max(innerH() / itemHeight(), 1);
        // The top is clamped so the last page stays full: 10 items in 6 rows allow a top from 0 to
        // 4.
        m_top = std::clamp(m_top, 0, std::max(count() - rows, 0));
        if (count() <= rows) {
            m_bar.hide();
            return;
        }
        m_bar.resize(x() + w() - 2 - Fl::scrollbar_size(), y() + 2, Fl::scrollbar_size(), h() - 4);
        // The bar's position is the top, its window is the visible rows, and its range runs from 0
        // to the item count.
        m_bar.value(m_top, rows, 0, count());
        m_bar.show();
    }

    void scrollTo(int top) {
        m_top = top;
        placeBar();
        redraw();
    }

    Fl_Scrollbar m_bar;
    int m_top = 0;
};

// ------------------------------------------------------------ check list
class CheckListView : public ListView {
public:
    CheckListView(TCheckListBox& list, Input& input) : ListView(list, input), m_list(list) {}

    void sync() override {
        // The list scrolls only when the selection changed since the last sync, so the user's own
        // scrolling is not undone. The start value -2 differs from any index, including -1, and
        // ensureVisible ignores negative indexes.
        if (m_list.ItemIndex() != m_shownIndex) ensureVisible(m_shownIndex = m_list.ItemIndex());
    }

protected:
    int count() const override { return m_list.Items->Count(); }
    int itemHeight() const override { return std::max(m_list.ItemHeight, 8); }

    // The check box side is 2 px less than the row, but at most 13.
    int boxSize(int h) const { return std::min(h - 2, 13); }

    void drawItem(int index, int x, int y, int w, int h) override {
        const int size = boxSize(h);
        const int bx = x + 1, by = y + (h - size) / 2;
        fl_draw_box(FL_DOWN_BOX, bx, by, size, size, FL_WHITE);
        if (m_list.Checked(index)) {
            fl_color(FL_BLACK);
            fl_line_style(FL_SOLID, 2);
            fl_line(bx + 3, by + size / 2, bx + size / 2 - 1, by + size - 4, bx + size - 3, by + 3);
            fl_line_style(0);
        }
        drawItemText(m_list.Items->Strings(index), chooseFont(m_list.EffectiveFont()), bx + size + 2, y, w - size - 3,
                     h, index == m_list.ItemIndex(), hasFocus(m_list));
    }

    void pushed(int index, int xInItem, bool) override {
        TCheckListBox* list = &m_list;
        // A click counts as on the box when it falls within the box plus its 1 px left margin and
        // 1 px gap.
        const bool onBox = xInItem < boxSize(itemHeight()) + 2;
        m_input.post([list, index, onBox] {
            // The action runs later, when the item list may have shrunk, so the index is checked
            // again.
            if (index >= list->Items->Count()) return;
            if (onBox)
                list->ClickCheckBox(index);
            else
                list->ClickItem(index);
        });
    }

private:
    TCheckListBox& m_list;
    int m_shownIndex = -2;
};

// -------------------------------------------------------- directory list
// The root, each ancestor and the directory opened, then its
// sub-directories one step further in.
class DirectoryListView : public ListView {
public:
    DirectoryListView(TDirectoryListBox& list, Input& input) : ListView(list, input), m_list(list) {}

    void sync() override {
        // Entries are fetched again only when the directory changes, and resetting m_selected to
        // -2 forces the new selection into sight.
        if (m_list.Directory() != m_shownDirectory) {
            m_shownDirectory = m_list.Directory();
            m_entries = m_list.Entries();
            // m_opened is capped at the entry count, so indentation and folder state stay in
            // range.
            m_opened = std::min(m_list.OpenedEntries(), count());
            m_selected = -2;
        }
        if (m_list.ItemIndex() != m_selected) ensureVisible(m_selected = m_list.ItemIndex());
    }

protected:
    int count() const override { return static_cast<int>(m_entries.size()); }
    int itemHeight() const override { return std::max(m_list.ItemHeight, 8); }

    void drawItem(int index, int x, int y, int w, int h) override {
        // Entries before m_opened are indented by their own index, and later ones all sit at level
        // m_opened: with m_opened 3, index 5 is indented 24 px.
        const int level = std::min(index, m_opened);
        const int ix = x + 2 + level * 8;
        drawFolder(ix, y + (h - 10) / 2, index < m_opened);
        const std::string& path = m_entries[index];
        // The first entry shows its whole path, and the others the text after the last backslash;
        // with no backslash, npos+1 wraps to 0 and the whole path shows.
        const std::string name = index == 0 ? path : path.substr(path.rfind('\\') + 1);
        drawItemText(name, chooseFont(m_list.EffectiveFont()), ix + 16, y, w - (ix + 16 - x), h,
                     index == m_list.ItemIndex(), hasFocus(m_list));
    }

    // A click selects the entry, a double click opens it too.
    void pushed(int index, int, bool doubleClick) override {
        TDirectoryListBox* list = &m_list;
        // The path is copied into the action, so the entry it names stays fixed even if m_entries
        // changes before the action runs.
        const std::string path = m_entries[index];
        m_input.post([list, index, path, doubleClick] {
            list->SetItemIndex(index);
            if (doubleClick) list->OpenEntry(path);
        });
    }

private:
    // The icon is a 13 by 10 folder with a tab, a filled body and a dark outline; open folders get
    // an extra inner line.
    static void drawFolder(int x, int y, bool open) {
        fl_color(fl_rgb_color(255, 220, 100));
        fl_rectf(x, y + 2, 13, 8);
        fl_rectf(x, y, 5, 2);
        fl_color(fl_rgb_color(128, 100, 0));
        fl_rect(x, y + 2, 13, 8);
        if (open) fl_xyline(x + 1, y + 4, x + 11);
    }

    TDirectoryListBox& m_list;
    std::string m_shownDirectory;
    std::vector<std::string> m_entries;
    int m_opened = 0;     // the root, the ancestors and the directory itself
    int m_selected = -2;  // the selection scrolled into sight last
};

}  // namespace

View* makeCheckListView(TCheckListBox& list, Input& input) { return new CheckListView(list, input); }

View* makeDirectoryListView(TDirectoryListBox& list, Input& input) { return new DirectoryListView(list, input); }

}  // namespace forms::fltk
