// The FLTK back end in real windows: pages at their design, keys and clicks
// of a person going through the model's rules, message boxes, timers,
// ProcessMessages, the scroll box's run-time edits, pictures, and a run
// without a display.
#include "fltk_fixture.h"

#if SETUP_HAVE_FLTK

#include "fltk/BoxWindow.h"
#include "fltk/CreateDisplay.h"
#include "fltk/Draw.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace formstest {
namespace {

using forms::fltk::capture;

// ------------------------------------------------------------- the page
TEST_F(FltkTest, PageOpensAtItsDesignWithItsControls) {
    useScriptInRealWindows("page frmLicence\nclick cmdNext\n");
    auto* page = new FramePage(Application, "frmLicence", true);
    page->Caption = "Brimlund Demo-Setup \xFC";
    bool checked = false;
    page->cmdNext->OnClick = [&](TObject*) {
        Fl_Window& window = windowOf(*page);
        EXPECT_TRUE(window.shown());
        EXPECT_EQ(window.w(), 680);
        EXPECT_EQ(window.h(), 474);
        EXPECT_STREQ(window.label(), "Brimlund Demo-Setup \xC3\xBC");  // UTF-8 for the toolkit
        EXPECT_EQ(Fl::modal(), &window);
        // Every control has its widget where the design puts it; children
        // of the side panel are placed relative to it.
        for (int i = 0; i < page->ComponentCount(); ++i) {
            auto* control = dynamic_cast<TControl*>(page->Components(i));
            if (!control) continue;
            SCOPED_TRACE(control->Name);
            const Fl_Widget& widget = widgetOf(*control);
            const int originY = control->Parent() == page->SidePanel ? 54 : 0;
            EXPECT_EQ(widget.x(), control->Left);
            EXPECT_EQ(widget.y(), originY + control->Top);
            if (!dynamic_cast<TLabel*>(control)) {
                EXPECT_EQ(widget.w(), control->Width);
            }
        }
        EXPECT_TRUE(showsSomething(capture(window)));
        checked = true;
    };
    EXPECT_EQ(page->ShowModal(), 1);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(windowOf(*page).shown());
}

// ----------------------------------------------------------------- keys
struct KeyCase {
    bool keyPreview;
    int key;
    int state;
    int expected;  // 1: the key left the page open and Next ended it
    friend void PrintTo(const KeyCase& c, std::ostream* os) {
        *os << (c.keyPreview ? "preview " : "no preview ") << c.key << " state " << c.state;
    }
};

class FltkKeyTest : public FltkTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(FltkKeyTest, KeysGoThroughTheModelsDispatch) {
    const KeyCase& c = GetParam();
    useRealWindows();
    auto* page = new FramePage(Application, "frmPage", c.keyPreview);
    Fl_Window* window = nullptr;
    whenShown({[&] {
                   window = &windowOf(*page);
                   pressKey(*window, c.key, c.state);
               },
               [&] { clickOn(widgetOf(*page->cmdNext)); }});
    EXPECT_EQ(page->ShowModal(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FltkKeyTest,
                         testing::Values(KeyCase{true, FL_F + 4, 0, -1000}, KeyCase{true, FL_F + 4, FL_SHIFT, -1000},
                                         KeyCase{true, FL_F + 4, FL_CTRL, -1000},
                                         KeyCase{true, FL_F + 4, FL_ALT, -1000}, KeyCase{false, FL_F + 4, 0, 1},
                                         KeyCase{false, FL_F + 4, FL_ALT, 1}, KeyCase{true, FL_Escape, 0, 1}));

// A page with an edit field first in tab order and Next as the default.
struct ReturnCase {
    const char* name;
    std::vector<int> keysBeforeReturn;
    int expected;
    friend void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }
};

class FltkReturnTest : public FltkTest, public testing::WithParamInterface<ReturnCase> {};

TEST_P(FltkReturnTest, ReturnClicksTheFocusedButtonElseTheDefault) {
    useRealWindows();
    auto* page = new FramePage(Application, "frmConfirm", true);
    auto* edit = PlaceControl<TEdit>(page, "edDir", 221, 390, 396, 21);
    edit->TabOrder = 0;
    page->cmdNext->Default = true;
    std::vector<std::function<void()>> steps;
    for (int key : GetParam().keysBeforeReturn) steps.push_back([&, key] { pressKey(windowOf(*page), key); });
    steps.push_back([&] { pressKey(windowOf(*page), FL_Enter); });
    whenShown(steps);
    EXPECT_EQ(page->ShowModal(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FltkReturnTest,
                         testing::Values(ReturnCase{"in_the_edit", {}, 1},         // the default button
                                         ReturnCase{"tab_to_back", {FL_Tab}, -1},  // the focused button
                                         ReturnCase{"tab_to_next", {FL_Tab, FL_Tab}, 1}));

TEST_F(FltkTest, TypingGoesIntoTheFocusedEditAsWindows1252) {
    useRealWindows();
    auto* page = new FramePage(Application, "frmDirSelect", true);
    auto* edit = PlaceControl<TEdit>(page, "edDir", 221, 390, 396, 21);
    edit->TabOrder = 0;
    edit->Text = "C:\\";
    whenShown({[&] { pressKey(windowOf(*page), FL_End); },
               [&] { pressKey(windowOf(*page), 'x', 0, "\xC3\xA4"); },  // the key gives "ä"
               [&] { pressKey(windowOf(*page), 'b', 0, "@"); }, [&] { clickOn(widgetOf(*page->cmdNext)); }});
    EXPECT_EQ(page->ShowModal(), 1);
    EXPECT_EQ(edit->Text, "C:\\\xE4@");
}

// A single click selects a directory and Return opens it; arrows move the
// selection; the edit field follows what is opened.
TEST_F(FltkTest, DirectoryListOpensTheClickedOrArrowedEntryOnReturn) {
    std::filesystem::create_directories(driveC() + "/DATA/SUB");
    useRealWindows();
    auto* page = new FramePage(Application, "frmDirSelect", true);
    auto* list = PlaceControl<TDirectoryListBox>(page, "dlbDir", 221, 114, 396, 219);
    auto* edit = PlaceControl<TEdit>(page, "edDir", 221, 390, 396, 21);
    list->OnChange = [&](TObject*) { edit->Text = list->Directory(); };
    list->SetDirectory("C:\\DATA");
    const auto row = [&](int index) { return 2 + 16 * index + 8; };
    std::vector<std::string> seen;
    const auto see = [&] { seen.push_back(edit->Text); };
    whenShown({[&] { clickOn(widgetOf(*list), 40, row(2)); },  // C:\DATA\SUB, selected only
               see, [&] { pressKey(windowOf(*page), FL_Enter); }, see, [&] { pressKey(windowOf(*page), FL_Up); },
               [&] { pressKey(windowOf(*page), FL_Up); }, [&] { pressKey(windowOf(*page), FL_Down); },
               [&] { pressKey(windowOf(*page), FL_Enter); },  // C:\DATA
               see, [&] { clickOn(widgetOf(*page->cmdNext)); }});
    EXPECT_EQ(page->ShowModal(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\DATA", "C:\\DATA\\SUB", "C:\\DATA"}));
}

// --------------------------------------------------------------- clicks
TEST_F(FltkTest, ClicksReachOnlyWhatTheUserCanReach) {
    useRealWindows();
    auto* page = new FramePage(Application, "frmLicence", true);
    page->cmdNext->Enabled = false;
    auto* inPanel = PlaceControl<TButton>(page->SidePanel, "cmdInPanel", 20, 300, 85, 25);
    inPanel->ModalResult = 7;
    auto* hidden = PlaceControl<TButton>(page, "cmdHidden", 200, 300, 85, 25);
    hidden->ModalResult = 8;
    hidden->SetVisible(false);
    int clicks = 0;
    for (TButton* button : {page->cmdNext, inPanel, hidden}) button->OnClick = [&](TObject*) { ++clicks; };
    whenShown({[&] { clickOn(widgetOf(*page->cmdNext)); },       // disabled
               [&] { clickAt(windowOf(*page), 25, 54 + 305); },  // in the disabled panel
               [&] { clickAt(windowOf(*page), 205, 305); },      // hidden
               [&] { clickOn(widgetOf(*page->cmdCancel)); }});
    EXPECT_EQ(page->ShowModal(), -1000);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(page->ActiveControl, page->cmdCancel);  // a click gives the button the focus
}

// A click that comes while the one before it is not taken yet acts on what
// that one did: here on Next, enabled by the first.
TEST_F(FltkTest, QueuedClickActsOnWhatTheClickBeforeItDid) {
    useRealWindows();
    auto* page = new FramePage(Application, "frmLicence", true);
    page->cmdNext->Enabled = false;
    auto* yes = PlaceControl<TButton>(page, "cmdYes", 200, 300, 85, 25);
    yes->OnClick = [&](TObject*) { page->cmdNext->Enabled = true; };
    whenShown({[&] {
        queueClickOn(widgetOf(*yes));
        queueClickOn(widgetOf(*page->cmdNext));
        XSync(fl_display, False);  // both are in the queue before the first is taken
    }});
    EXPECT_EQ(page->ShowModal(), 1);
}

// A click that reaches a page before the page is drawn was made on what the
// screen showed before it (the page it replaces): it goes, and the page
// waits for a click made on it.
TEST_F(FltkTest, AClickBeforeThePageIsDrawnDoesNotActOnIt) {
    forms::fltk::FltkDisplay& shown = useRealWindows();
    auto* page = new FramePage(Application, "frmConfirm", true);
    // While the window is put on the screen, before it is drawn: two clicks
    // on Next.
    std::function<void()> early = [&] {
        ASSERT_TRUE(shown.puttingOnScreen());
        for (int i = 0; i < 2; ++i) queueClickOn(widgetOf(*page->cmdNext));
        XSync(fl_display, False);
    };
    page->OnShow = [&](TObject*) {
        Fl::add_timeout(
            0.0, [](void* step) { (*static_cast<std::function<void()>*>(step))(); }, &early);
    };
    page->ActiveControl = page->cmdNext;
    whenShown({[&] {
        EXPECT_EQ(shown.postedInput(), 0u);
        clickOn(widgetOf(*page->cmdCancel));
    }});
    EXPECT_EQ(page->ShowModal(), -1000);
}

// The rich-text view shows that it has the focus: a caret at the start of
// its text.
TEST_F(FltkTest, TheRichTextViewShowsItsFocusByACaret) {
    useRealWindows();
    auto* page = new FramePage(Application, "frmTypSelect", true);
    auto* rich = PlaceControl<TRichEdit>(page, "rtfHelp", 180, 303, 481, 129);
    rich->Lines->Add("   drei Blanks vorn");
    // Dark pixels in the column of the caret, along the first line.
    const auto caretInk = [&] {
        const forms::Picture shot = capture(windowOf(*page));
        int dark = 0;
        for (int y = rich->Top + 3; y < rich->Top + 14; ++y) {
            const unsigned char* pixel = &shot.rgb[(static_cast<std::size_t>(y) * shot.width + rich->Left + 4) * 3];
            dark += pixel[0] < 100 && pixel[1] < 100 && pixel[2] < 100;
        }
        return dark;
    };
    int unfocused = -1, focused = -1;
    whenShown({[&] {
                   unfocused = caretInk();
                   clickOn(widgetOf(*rich));
               },
               [&] {
                   focused = caretInk();
                   clickOn(widgetOf(*page->cmdCancel));
               }});
    EXPECT_EQ(page->ShowModal(), -1000);
    EXPECT_EQ(unfocused, 0);
    EXPECT_GE(focused, 8);
}

// ----------------------------------------------------------- message box
struct BoxCase {
    int style;
    bool simpleDialog;
    std::vector<std::string> labels;
    std::vector<int> keys;  // pressed in the box, in order
    int expected;
    friend void PrintTo(const BoxCase& c, std::ostream* os) {
        *os << (c.simpleDialog ? "simple dialog" : "style " + std::to_string(c.style)) << ", " << c.keys.size()
            << " keys";
    }
};

class FltkBoxTest : public FltkTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(FltkBoxTest, ButtonsOfTheStyleWithGermanLabels) {
    const BoxCase& c = GetParam();
    forms::fltk::FltkDisplay& shown = useRealWindows();
    std::vector<std::string> labels;
    std::vector<std::function<void()>> steps{[&] {
        Fl_Window* box = shown.boxWindow();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Fl::modal(), box);
        EXPECT_STREQ(box->label(), c.simpleDialog ? "Setup" : "Fehler & Co");
        EXPECT_TRUE(showsSomething(capture(*box)));
        forms::BoxRequest request{"", "", c.style, c.simpleDialog};
        for (int id : forms::BoxButtons(request)) labels.push_back(forms::fltk::boxButtonLabel(id));
    }};
    for (int key : c.keys) steps.push_back([&, key] { pressKey(*shown.boxWindow(), key); });
    whenShown(steps);
    const int result = c.simpleDialog ? (ShowMessage("Text mit @ und &\nzweite Zeile"), IDOK)
                                      : Application->MessageBox("Erste Zeile\nZweite Zeile", "Fehler & Co", c.style);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FltkBoxTest,
    testing::Values(BoxCase{16, false, {"OK"}, {FL_Escape}, IDOK},
                    BoxCase{17, false, {"OK", "Abbrechen"}, {FL_Escape}, IDCANCEL},
                    BoxCase{33, false, {"OK", "Abbrechen"}, {FL_Enter}, IDOK},
                    BoxCase{36, false, {"Ja", "Nein"}, {FL_Escape, FL_Tab, FL_Enter}, IDNO},  // no way out by Escape
                    BoxCase{36, false, {"Ja", "Nein"}, {'n'}, IDNO},                          // by the buttons' letters
                    BoxCase{36, false, {"Ja", "Nein"}, {'x', 'j'}, IDYES}, BoxCase{48, false, {"OK"}, {FL_Enter}, IDOK},
                    BoxCase{49, false, {"OK", "Abbrechen"}, {FL_Right, ' '}, IDCANCEL},
                    BoxCase{53, false, {"Wiederholen", "Abbrechen"}, {FL_Enter}, IDRETRY},
                    BoxCase{0, false, {"OK"}, {FL_Enter}, IDOK}, BoxCase{0, true, {"OK"}, {FL_Escape}, IDOK}));

TEST_F(FltkTest, AClickOnTheBoxsButtonAnswersIt) {
    forms::fltk::FltkDisplay& shown = useRealWindows();
    whenShown({[&] {
        Fl_Window& box = *shown.boxWindow();
        clickAt(box, box.w() / 2, box.h() - 12 - 11);  // the one button, centred at the bottom
    }});
    EXPECT_EQ(Application->MessageBox("Nur OK", "Hinweis", MB_OK | MB_ICONEXCLAMATION), IDOK);
}

// A box's size: a long path wraps, broken where it must, on a box that stays
// on the screen; a long caption widens the box.
struct BoxSizeCase {
    std::string text;
    std::string caption;
    int minWidth;  // at least, besides the screen's width at most
    int minHeight;
};

class FltkBoxSizeTest : public FltkTest, public testing::WithParamInterface<BoxSizeCase> {};

TEST_P(FltkBoxSizeTest, TheBoxFitsTheScreenAndItsCaption) {
    const BoxSizeCase& c = GetParam();
    forms::fltk::FltkDisplay& shown = useRealWindows();
    whenShown({[&] {
        Fl_Window& box = *shown.boxWindow();
        EXPECT_LE(box.w(), Fl::w());
        EXPECT_GE(box.w(), c.minWidth);
        EXPECT_GE(box.h(), c.minHeight);
        pressKey(box, FL_Enter);
    }});
    EXPECT_EQ(Application->MessageBox(c.text, c.caption, MB_OK | MB_ICONHAND), IDOK);
}

std::string longPath() {
    std::string path = "C:";
    while (path.size() < 300) path += "\\Verzeichnis";
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FltkBoxSizeTest,
    testing::Values(BoxSizeCase{"Kein Laufwerksbezeichner im Pfad: <" + longPath() + ">, Abbruch !", "Fehler", 400,
                                3 * 12 + 50},
                    BoxSizeCase{"Kurz", "Brimlund Demo-Setup - Abbruch der Installation", 300, 0}));

TEST(FltkWrapTest, ALongPathBreaksAfterItsBackslashesAndKeepsEveryCharacter) {
    std::string problem;
    if (!forms::fltk::FltkDisplay::open(nullptr, problem)) GTEST_SKIP() << problem;
    const forms::fltk::FontChoice font = forms::fltk::chooseFont("MS Sans Serif", -12, false, false, false);
    const std::string text = "Pfad: <" + longPath() + "> und " + std::string(80, 'x');
    const std::string wrapped = forms::fltk::wrapText(text, font, 200);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= wrapped.size();) {
        const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        lines.push_back(wrapped.substr(start, end - start));
        start = end + 1;
    }
    forms::fltk::useFont(font);
    int pathLines = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(forms::fltk::textWidth(line), 200) << line;
        // Every line of the path but its last ends after a backslash.
        if (line.find("Verzeichnis") == std::string::npos || line.find('>') != std::string::npos) continue;
        EXPECT_EQ(line.back(), '\\') << line;
        ++pathLines;
    }
    EXPECT_GT(pathLines, 5);
    const auto withoutBreaks = [](std::string s) {
        std::erase_if(s, [](char c) { return c == '\n' || c == ' '; });
        return s;
    };
    EXPECT_EQ(withoutBreaks(wrapped), withoutBreaks(text));
}

// ------------------------------------------------------ timers, messages
TEST_F(FltkTest, TimersFireInTheModalLoopAndProcessMessagesNeverWaits) {
    useRealWindows();
    auto* page = new FramePage(Application, "frmExecInstall", false);
    auto* timer = new TTimer(page);
    timer->SetInterval(20);
    timer->SetEnabled(false);
    page->OnShow = [&](TObject*) { timer->SetEnabled(true); };
    const uint32_t start = win::tickCount();
    int ticks = 0;
    std::chrono::steady_clock::duration processing{};
    timer->OnTimer = [&](TObject*) {
        if (++ticks < 3) return;
        timer->SetEnabled(false);
        // A click that came meanwhile is delivered by ProcessMessages.
        clickOn(widgetOf(*page->cmdCancel));
        const auto before = std::chrono::steady_clock::now();
        Application->ProcessMessages();
        processing = std::chrono::steady_clock::now() - before;
        EXPECT_EQ(page->ModalResult, -1000);
    };
    whenShown({});
    EXPECT_EQ(page->ShowModal(), -1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(win::tickCount() - start, 60u);  // the machine's clock moved with the waits
    EXPECT_LT(processing, std::chrono::seconds(1));
}

// -------------------------------------------------- run-time edit fields
TEST_F(FltkTest, SynthesisedTabsMoveTheFocusThroughTheScrollBox) {
    useRealWindows();
    auto* page = new FramePage(Application, "frmSetVar", false);
    auto* box = PlaceControl<TScrollBox>(page, "sbIni", 212, 292, 425, 120);
    box->Color = clWhite;
    box->HorzScrollBarVisible = false;
    std::vector<TEdit*> edits;
    for (int i = 0; i < 10; ++i) {
        auto* edit = new TEdit(page);
        edit->SetParent(box);
        edit->BorderStyle = bsNone;
        edit->AutoSelect = false;
        edit->Width = box->Width;
        edit->Top = (edit->Height - 6) * i;
        edit->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_DOWN) {
                keybd_event(VK_TAB, 0, 0, 0);
                keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
            }
        };
        edit->Text = "KEY" + std::to_string(i) + "=value";
        edits.push_back(edit);
    }
    std::vector<std::function<void()>> steps{[&] { clickOn(widgetOf(*edits[0])); }};
    for (int i = 0; i < 7; ++i) steps.push_back([&] { pressKey(windowOf(*page), FL_Down); });
    steps.push_back([&] {
        const Fl_Widget& focused = widgetOf(*edits[7]);
        EXPECT_EQ(page->ActiveControl, edits[7]);
        pressKey(windowOf(*page), FL_End);  // the keyboard goes to the edit the model focused
        EXPECT_EQ(Fl::focus(), &focused);
        const Fl_Widget& scroll = widgetOf(*box);
        EXPECT_GE(focused.y(), scroll.y());  // scrolled into sight
        EXPECT_LE(focused.y() + focused.h(), scroll.y() + scroll.h());
    });
    steps.push_back([&] { clickOn(widgetOf(*page->cmdNext)); });
    whenShown(steps);
    EXPECT_EQ(page->ShowModal(), 1);
    EXPECT_EQ(edits[7]->Top, 19 * 7);  // the model keeps its own tops
}

// ------------------------------------------------------------- pictures
// A PNG file of width x height: its signature and header.
void expectPng(const std::string& path, uint32_t width, uint32_t height) {
    std::string bytes;
    ASSERT_TRUE(win::readWholeFile(path, bytes)) << path;
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
    const auto number = [&](std::size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
    };
    EXPECT_EQ(number(16), width);
    EXPECT_EQ(number(20), height);
}

TEST_F(FltkTest, EveryPageAndBoxShownLeavesAPicture) {
    const std::string folder = machineDir + "/pictures";
    setenv("SETUP_SCREENSHOTS", folder.c_str(), 1);
    forms::fltk::FltkDisplay& shown =
        useScriptInRealWindows("page frmConfirm\nclick cmdNext\nbox Yes Weiter\npage frmConfirm\nkey F4\n");
    auto* page = new FramePage(Application, "frmConfirm", true);
    page->cmdNext->OnClick = [&](TObject*) {
        Application->MessageBox("Weiter ?", "Frage", MB_YESNO | MB_ICONQUESTION);
    };
    EXPECT_EQ(page->ShowModal(), 1);
    EXPECT_EQ(page->ShowModal(), -1000);
    ASSERT_EQ(shown.pictures().size(), 3u);
    EXPECT_NE(shown.pictures()[0].find("-frmConfirm.png"), std::string::npos);
    EXPECT_NE(shown.pictures()[1].find("-box.png"), std::string::npos);
    expectPng(shown.pictures()[0], 680, 474);
    expectPng(shown.pictures()[2], 680, 474);
}

// ----------------------------------------------------------- no display
struct NoDisplayCase {
    const char* display;  // nullptr: not set
    const char* message;
    friend void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << (c.display ? c.display : "unset"); }
};

class FltkNoDisplayTest : public FormsTest, public testing::WithParamInterface<NoDisplayCase> {};

TEST_P(FltkNoDisplayTest, EndsAtOnceNamingTheDisplay) {
    const NoDisplayCase& c = GetParam();
    EXPECT_EXIT(
        {
            if (c.display)
                setenv("DISPLAY", c.display, 1);
            else
                unsetenv("DISPLAY");
            unsetenv("SETUP_SCRIPT");
            Application->SetDisplay(nullptr);  // no scripted user: the real windows
            Application->Display();
        },
        testing::ExitedWithCode(2), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, FltkNoDisplayTest,
                         testing::Values(NoDisplayCase{nullptr, "DISPLAY is not set"},
                                         NoDisplayCase{":4711", "cannot open the display \":4711\""}));

}  // namespace
}  // namespace formstest

#endif  // SETUP_HAVE_FLTK
