// A whole wizard walked by the scripted user, once headless and once in
// real windows: the real windows must show every page at 680 x 474 with a
// picture that is not blank, and the walk must go exactly as headless.
#include "fltk_fixture.h"

#if SETUP_HAVE_FLTK

#include "Win.h"

#include <png.h>

#include <gtest/gtest.h>

namespace formstest {
namespace {

// Pages like the wizard's, each with the kind of controls its page has.
struct Wizard {
    // The four page pointers have no default and are always set by buildWizard; help and dir are
    // kept so the rich-text view and the directory edit can be reached after the pages are built.
    FramePage* licence;
    FramePage* types;
    FramePage* directory;
    FramePage* parameters;
    TRichEdit* help = nullptr;
    TEdit* dir = nullptr;
};

// NOLINTNEXTLINE(readability-function-size)
Wizard buildWizard() {
    Wizard w;
    w.licence = new FramePage(Application, "frmLicence", true);
    auto* memo = PlaceControl<TMemo>(w.licence, "memLicence", 188, 67, 473, 321);
    memo->ScrollBars = ssVertical;
    memo->SetFont(TFont{"Verdana", -11, {fsBold}, clWindowText});
    memo->Lines->SetText("Lizenzvertrag f\xFCr das Demo-Produkt\r\n\r\nDies ist der Lizenztext.\r\n");
    w.licence->cmdBack->SetVisible(false);
    w.licence->cmdNext->Enabled = false;
    auto* ja = PlaceControl<TButton>(w.licence, "cmdJa", 624, 394, 37, 25);
    ja->Caption = "Ja";
    FramePage* licence = w.licence;
    // The handler captures copies of the two pointers rather than the Wizard, because w is
    // returned by value and a reference to it would dangle after buildWizard returns.
    ja->OnClick = [licence, ja](TObject*) {
        licence->cmdNext->Enabled = true;
        ja->Enabled = false;
    };
    auto* agree = PlaceControl<TLabel>(w.licence, "lblAgree", 290, 398, 0, 0);
    agree->Caption = "Ich bin mit den Lizenzbedingungen einverstanden";
    agree->SetFont(TFont{"Verdana", -11, {fsBold}, clWindowText});

    w.types = new FramePage(Application, "frmTypSelect", true);
    w.types->cmdBack->SetVisible(false);
    auto* list = PlaceControl<TCheckListBox>(w.types, "clbTypSelect", 180, 146, 481, 127);
    for (const char* name : {"Standard", "Vollst\xE4ndig", "Nur Daten"}) list->Items->Add(name);
    w.help = PlaceControl<TRichEdit>(w.types, "rtfHelp", 180, 303, 481, 129);
    w.help->ScrollBars = ssVertical;
    TRichEdit* help = w.help;
    list->OnClick = [list, help](TObject*) {
        help->Lines->Clear();
        // ItemIndex is zero-based, so selecting item 1 writes "Typ 2" into the help view; the view
        // is cleared first so only the latest choice shows.
        help->Lines->Add("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fs20{\\b Typ " + std::to_string(list->ItemIndex() + 1) +
                         "}\\par Gr\\'f6\\'dfe \\i kursiv\\i0  und {\\ul unterstrichen}.}");
    };

    w.directory = new FramePage(Application, "frmDirSelect", true);
    PlaceControl<TDriveComboBox>(w.directory, "dcbDrive", 221, 91, 396, 19);
    PlaceControl<TDirectoryListBox>(w.directory, "dlbDir", 221, 114, 396, 219);
    w.dir = PlaceControl<TEdit>(w.directory, "edDir", 221, 390, 396, 21);
    w.dir->SetFont(TFont{"Verdana", -11, {fsBold}, clWindowText});

    // The last argument false turns key preview off, which is why the script's F4 on this page
    // leaves it open.
    w.parameters = new FramePage(Application, "frmSetVar", false);
    w.parameters->cmdBack->SetVisible(false);
    w.parameters->cmdCancel->SetVisible(false);
    auto* box = PlaceControl<TScrollBox>(w.parameters, "sbIni", 212, 292, 425, 120);
    box->Color = clWhite;
    // Eight edits stacked 19 pixels apart in the scroll box; each Down handler synthesises a Tab,
    // so the script's two Downs move the focus from sbIni#0 to sbIni#2.
    for (int i = 0; i < 8; ++i) {
        auto* edit = new TEdit(w.parameters);
        edit->SetParent(box);
        edit->BorderStyle = bsNone;
        edit->Width = box->Width;
        edit->Top = 19 * i;
        edit->Text = "KEY" + std::to_string(i) + "=%PROGRAM_DIR%";
        edit->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_DOWN) keybd_event(VK_TAB, 0, 0, 0);
        };
    }
    return w;
}

// The wizard's states: each page's result added, a state below 1 asking
// whether to cancel.
void walk(const Wizard& w) {
    // state is a 1-based index into pages, and each ShowModal result is added to it: Next (1)
    // advances, Back (-1) steps back, and Cancel (-1000) drops below 1. For example, Cancel on
    // page 2 gives -998, which asks the question; No puts state at 1, so the walk goes on at the
    // licence page, as the script's "box No" followed by "page frmLicence" expects.
    const std::vector<FramePage*> pages{w.licence, w.types, w.directory, w.parameters};
    int state = 1;
    while (state >= 1 && state <= static_cast<int>(pages.size())) {
        state += pages[state - 1]->ShowModal();
        if (state < 1 && Application->MessageBox("Die Installation ist nicht vollst\xE4ndig.",
                                                 "Abbruch der Installation", MB_YESNO | MB_ICONQUESTION) == IDNO)
            state = 1;
    }
}

// The same script drives both runs, so any step the real windows handle differently shows up as a
// different transcript.
const char* const kWalk =
    "page frmLicence\n"
    "click cmdNext\n"  // disabled until "Ja"
    "click cmdJa\n"
    "click cmdNext\n"
    "page frmTypSelect\n"
    "select clbTypSelect 1\n"
    "check clbTypSelect 0\n"
    "key F4+Alt\n"
    "box No\n"
    "page frmLicence\n"
    "key Escape\n"
    "click cmdNext\n"
    "page frmTypSelect\n"
    "check clbTypSelect 2\n"
    "click cmdNext\n"
    "page frmDirSelect\n"
    "text edDir C:\\Brimlund\\\n"
    "key Tab\n"
    "key Return\n"  // Tab wrapped round to Back
    "page frmTypSelect\n"
    "click cmdNext\n"
    "page frmDirSelect\n"
    "click cmdNext\n"
    "page frmSetVar\n"
    "key F4\n"  // no key preview
    "focus sbIni#0\n"
    "key Down\n"
    "key Down\n"
    "text sbIni#2 KEY2=C:\\Brimlund\\\n"
    "click cmdNext\n";

// Drops everything up to and including each line's first space. A line without a space is kept
// whole, because npos + 1 wraps to 0.
std::vector<std::string> withoutNumbers(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

// The picture in a PNG file, decoded with libpng.
forms::fltk::Picture readPng(const std::string& path) {
    std::string bytes;
    // Returns a default Picture if reading the file or either decoding stage fails.
    if (!win::readWholeFile(path, bytes)) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // The format is set after begin_read, so libpng converts whatever the file holds into 3-byte
    // RGB, matching the buffer that PNG_IMAGE_SIZE sizes; a row stride of 0 means the rows are
    // packed.
    image.format = PNG_FORMAT_RGB;
    forms::fltk::Picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                                 std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
    return picture;
}

TEST_F(FltkTest, WizardInRealWindowsGoesAsHeadless) {
    auto headless = forms::headless::ScriptedUser::fromText(kWalk, machineDir + "/headless.txt");
    // The transcript reference is taken while headless still holds the user; after the move,
    // headless is empty.
    const auto& headlessTranscript = headless->transcript();
    Application->SetDisplay(std::move(headless));
    walk(buildWizard());
    const std::vector<std::string> expected = withoutNumbers(headlessTranscript.lines());

    delete Application;
    Application = new TApplication;
    Application->Title = "Setup";
    const std::string folder = machineDir + "/pictures";
    // Each window and box shown in the real run leaves a PNG in this folder; the folder's list is
    // compared with the transcript below.
    setenv("SETUP_SCREENSHOTS", folder.c_str(), 1);
    forms::fltk::FltkDisplay& shown = useScriptInRealWindows(kWalk);
    const Wizard wizard = buildWizard();
    walk(wizard);

    EXPECT_EQ(scriptedTranscript(), expected);
    EXPECT_EQ(wizard.dir->Text, "C:\\Brimlund\\");
    // Every page and the box left a picture; the pages' at 680 x 474.
    std::size_t windowsShown = 0;
    // Each "show " or "box " line in the headless transcript is one window put on screen, so their
    // count is the number of pictures expected; the question after Alt+F4 adds one "box " line.
    for (const std::string& line : expected)
        if (line.starts_with("show ") || line.starts_with("box ")) ++windowsShown;
    ASSERT_EQ(shown.pictures().size(), windowsShown);
    for (const std::string& path : shown.pictures()) {
        SCOPED_TRACE(path);
        const forms::fltk::Picture picture = readPng(path);
        EXPECT_TRUE(showsSomething(picture));
        // A box is sized to its text, so only the page pictures are checked against 680 x 474.
        if (path.ends_with("-box.png")) continue;
        EXPECT_EQ(picture.width, 680);
        EXPECT_EQ(picture.height, 474);
    }
    for (TForm* page : {static_cast<TForm*>(wizard.licence), static_cast<TForm*>(wizard.types),
                        static_cast<TForm*>(wizard.directory), static_cast<TForm*>(wizard.parameters)}) {
        // The windows are checked after the walk has closed them, so the size each page was shown
        // at is still held by its window.
        EXPECT_EQ(windowOf(*page).w(), 680);
        EXPECT_EQ(windowOf(*page).h(), 474);
    }
}

}  // namespace
}  // namespace formstest

#endif  // SETUP_HAVE_FLTK
