// The controls whose behaviour the pages rely on: drive box and directory
// list over the machine, check list, progress bar, rich-text view.
#include "forms_fixture.h"

#include "Win.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace formstest {
namespace {

// A two-drive machine. Drive C carries the label SYSTEM. Drive D remembers \WORK as its current
// directory. Each drive maps to a folder under machineDir.
class DriveAndDirectoryTest : public FormsTest {
protected:
    std::string machineIni() const override {
        return "[Drive C]\nType=fixed\nFolder=drives/C\nLabel=SYSTEM\n"
               "[Drive D]\nType=fixed\nFolder=drives/D\nCurrentDir=\\WORK\n";
    }
    // The base SetUp runs first so that machineDir is set. The drive folders are created before
    // setMachineIni names them and before the script starts.
    void SetUp() override {
        FormsTest::SetUp();
        for (const char* dir : {"drives/C/DATA/SUB", "drives/D/WORK"})
            std::filesystem::create_directories(machineDir + "/" + dir);
        setMachineIni(machineIni());
        useScript("");
        // Every control in these tests is owned by this form.
        page = new TForm(Application);
    }
    TForm* page = nullptr;
};

TEST_F(DriveAndDirectoryTest, DriveBoxFiresOnlyWhenTheDriveReallyChanges) {
    auto* box = new TDriveComboBox(page);
    std::vector<char> events;
    box->OnChange = [&](TObject*) { events.push_back(box->Drive()); };
    // A new box starts on C:. Its text is the lowercase letter, a colon and the volume label in
    // brackets.
    ASSERT_EQ(box->Drive(), 'C');
    EXPECT_EQ(box->Text(), "c: [SYSTEM]");

    // 'c' names the drive already selected, so no event fires and the letter case does not count.
    box->SetDrive('c');
    EXPECT_TRUE(events.empty());
    box->SetDrive('D');
    EXPECT_EQ(events, std::vector<char>{'D'});
    EXPECT_TRUE(box->Text().starts_with("d:"));
    // One item for each drive in the machine ini.
    EXPECT_EQ(box->ItemTexts().size(), 2u);
}

// The directory pages return the box to the list's drive from inside OnChange.
TEST_F(DriveAndDirectoryTest, DriveSetInsideOnChangeFiresAgainBeforeTheOuterCallReturns) {
    auto* box = new TDriveComboBox(page);
    std::vector<char> events;
    // The handler re-enters SetDrive. The inner OnChange runs to its end before the outer one
    // resumes, so the log reads D, C, -, -: the outer handler pushes D, the inner handler pushes C
    // and -, and the outer handler then pushes its -.
    box->OnChange = [&](TObject*) {
        events.push_back(box->Drive());
        if (box->Drive() == 'D') box->SetDrive('C');
        events.push_back('-');
    };
    box->SetDrive('D');
    EXPECT_EQ(events, (std::vector<char>{'D', 'C', '-', '-'}));
    EXPECT_EQ(box->Drive(), 'C');
}

TEST_F(DriveAndDirectoryTest, DirectoryListMovesTheProcessCurrentDirectory) {
    auto* list = new TDirectoryListBox(page);
    int events = 0;
    list->OnChange = [&](TObject*) { ++events; };

    // The path is accepted in lowercase. Afterwards Directory() matches the process current
    // directory, and Entries lists the root, the directory and then its one sub-directory.
    list->SetDirectory("C:\\data");
    EXPECT_EQ(list->Directory(), win::currentDirectory());
    EXPECT_EQ(events, 1);
    EXPECT_EQ(list->Entries(), (std::vector<std::string>{"C:\\", list->Directory(), list->Directory() + "\\SUB"}));

    // Update fires OnChange even though the directory stays the same.
    list->Update();
    EXPECT_EQ(events, 2);

    // Moving to another drive lands on that drive's remembered directory, which for D is \WORK
    // from the ini.
    list->SetDrive('d');  // another drive: its own current directory
    EXPECT_EQ(list->Directory(), "D:\\WORK");
    EXPECT_EQ(win::currentDirectory(), "D:\\WORK");
    EXPECT_EQ(events, 3);
    // The same drive given in another case fires nothing.
    list->SetDrive('D');
    EXPECT_EQ(events, 3);

    // A lone backslash means the root of the current drive, which is now D:.
    list->SetDirectory("\\");  // the current drive's root
    EXPECT_EQ(list->Directory(), "D:\\");
    EXPECT_EQ(events, 4);
}

TEST_F(DriveAndDirectoryTest, DirectoryThatCannotBeEnteredRaisesAndChangesNothing) {
    auto* list = new TDirectoryListBox(page);
    int events = 0;
    list->OnChange = [&](TObject*) { ++events; };
    const std::string before = list->Directory();
    // A directory that does not exist throws EInOutError before anything moves. The list, the
    // process directory and the event count all stay as they were.
    EXPECT_THROW(list->SetDirectory("C:\\MISSING"), EInOutError);
    EXPECT_EQ(list->Directory(), before);
    EXPECT_EQ(win::currentDirectory(), before);
    EXPECT_EQ(events, 0);
}

// Two lists share the process's current directory: setting a list to the
// directory it shows still moves the process back there.
TEST_F(DriveAndDirectoryTest, ListsShareTheProcessDirectory) {
    auto* program = new TDirectoryListBox(page);
    auto* data = new TDirectoryListBox(page);
    program->SetDirectory("C:\\DATA");
    data->SetDirectory("D:\\WORK");
    int events = 0;
    program->OnChange = [&](TObject*) { ++events; };

    // The list still shows C:\DATA, but data's SetDirectory left the process in D:\WORK. Setting
    // the same path therefore moves the process back and fires OnChange once.
    program->SetDirectory(program->Directory());

    EXPECT_EQ(win::currentDirectory(), "C:\\DATA");
    EXPECT_EQ(events, 1);
}

TEST_F(DriveAndDirectoryTest, OpeningEntriesBySubDirectoryParentAndFullPath) {
    auto* list = new TDirectoryListBox(page);
    list->SetDirectory("C:\\DATA");
    // OpenEntry accepts a sub-directory name, ".." for the parent, or a full path on another
    // drive.
    list->OpenEntry("SUB");
    EXPECT_EQ(list->Directory(), "C:\\DATA\\SUB");
    list->OpenEntry("..");
    EXPECT_EQ(list->Directory(), "C:\\DATA");
    list->OpenEntry("D:\\WORK");
    EXPECT_EQ(list->Directory(), "D:\\WORK");
}

// Up and Down only select; Return opens the selection, and the list then
// selects the directory it opened.
TEST_F(DriveAndDirectoryTest, DirectoryListIsWalkedByKeys) {
    auto* list = new TDirectoryListBox(page);
    list->SetDirectory("C:\\DATA");
    std::vector<std::string> opened;
    list->OnChange = [&](TObject*) { opened.push_back(list->Directory()); };
    // DefaultKey returns true when the list handles the key itself.
    const auto press = [&](uint16_t key) { EXPECT_TRUE(list->DefaultKey(key, {})); };

    // After SetDirectory the opened directory is selected.
    EXPECT_EQ(list->ItemIndex(), 1);  // C:\, then C:\DATA
    press(VK_DOWN);
    press(VK_DOWN);  // stays on the last entry, C:\DATA\SUB
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_TRUE(opened.empty());
    // Return opens C:\DATA\SUB. The new entries are the root, C:\DATA and C:\DATA\SUB, and the
    // opened one is selected at index 2.
    press(VK_RETURN);
    EXPECT_EQ(list->ItemIndex(), 2);  // C:\, C:\DATA, C:\DATA\SUB
    // Four Ups from index 2 stop at index 0 and do not wrap.
    for (int i = 0; i < 4; ++i) press(VK_UP);
    EXPECT_EQ(list->ItemIndex(), 0);
    press(VK_RETURN);
    EXPECT_EQ(opened, (std::vector<std::string>{"C:\\DATA\\SUB", "C:\\"}));
    EXPECT_EQ(list->ItemIndex(), 0);
    // Tab is not handled, and false leaves it to the form.
    EXPECT_FALSE(list->DefaultKey(VK_TAB, {}));
}

// Home and End go to the first and last entry, the page keys a page of rows
// (those in sight less one) up or down; none of them opens anything.
TEST_F(DriveAndDirectoryTest, DirectoryListPagesByKeys) {
    // Adds SUB0 to SUB19 beside SUB, so the list is longer than the part in sight.
    for (int i = 0; i < 20; ++i)
        std::filesystem::create_directories(machineDir + "/drives/C/DATA/SUB" + std::to_string(i));
    auto* list = new TDirectoryListBox(page);
    // Four plus five item heights gives five rows in sight, so a page step is five less one, which
    // is 4.
    list->Height = 4 + 5 * list->ItemHeight;  // five rows in sight
    list->SetDirectory("C:\\DATA");
    int changes = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    const int last = static_cast<int>(list->Entries().size()) - 1;  // C:\, C:\DATA and 21 sub-directories
    // With last = 22, End goes to 22, then PageUp goes to 18 and 14. Home goes to 0, and PageUp
    // there stays at 0. PageDown goes to 4 and then 8. End goes to 22, and PageDown there stays at
    // 22.
    const std::vector<std::pair<uint16_t, int>> steps = {{VK_END, last}, {VK_PRIOR, last - 4}, {VK_PRIOR, last - 8},
                                                         {VK_HOME, 0},   {VK_PRIOR, 0},        {VK_NEXT, 4},
                                                         {VK_NEXT, 8},   {VK_END, last},       {VK_NEXT, last}};
    for (const auto& [key, selected] : steps) {
        EXPECT_TRUE(list->DefaultKey(key, {}));
        EXPECT_EQ(list->ItemIndex(), selected) << "key " << key;
    }
    EXPECT_EQ(last, 22);
    // None of these keys opens an entry, so OnChange never fires and the directory remains
    // C:\DATA.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list->Directory(), "C:\\DATA");
}

TEST_F(DriveAndDirectoryTest, DriveBoxChoosesTheNeighbouringDriveByArrows) {
    auto* box = new TDriveComboBox(page);
    box->SetDrive('C');
    std::vector<char> events;
    box->OnChange = [&](TObject*) { events.push_back(box->Drive()); };
    // Up from C: finds no drive and does nothing. Down moves to D:, Down again stays there, and Up
    // returns to C:. Only the two real moves fire.
    for (uint16_t key : {VK_UP, VK_DOWN, VK_DOWN, VK_UP}) EXPECT_TRUE(box->DefaultKey(key, {}));
    EXPECT_EQ(events, (std::vector<char>{'D', 'C'}));  // no drive before C: or after D:
    // Alt+Down returns false, so the box leaves that key unhandled.
    EXPECT_FALSE(box->DefaultKey(VK_DOWN, {ssAlt})) << "Alt+Down opens the list, in the display";
}

// A drive's remembered directory that went meanwhile: the list lands on
// its nearest ancestor that still exists, without an error.
TEST_F(DriveAndDirectoryTest, DriveWhoseDirectoryWentLandsOnItsNearestAncestor) {
    auto* list = new TDirectoryListBox(page);
    // Each round rebuilds the tree and then removes a deeper or a shallower part. Removing X lands
    // on D:\WORK\OLD; removing WORK with all beneath it lands on the root D:\.
    for (const auto& [gone, expected] :
         {std::pair{"drives/D/WORK/OLD/X", "D:\\WORK\\OLD"}, std::pair{"drives/D/WORK", "D:\\"}}) {
        std::filesystem::create_directories(machineDir + "/drives/D/WORK/OLD/X");
        // Visiting X makes it D's remembered directory. Moving to C: keeps that memory while the
        // folder is removed.
        list->SetDirectory("D:\\WORK\\OLD\\X");
        list->SetDirectory("C:\\DATA");
        std::filesystem::remove_all(machineDir + "/" + gone);
        list->SetDrive('D');
        EXPECT_EQ(list->Directory(), expected);
        EXPECT_EQ(win::currentDirectory(), expected);
    }
}

// ------------------------------------------------------------ check list
class CheckListTest : public FormsTest {
protected:
    // Three unchecked items. OnClick logs the index selected at the moment it fires, and
    // OnClickCheck logs each change of a mark.
    void SetUp() override {
        FormsTest::SetUp();
        useScript("");
        page = new TForm(Application);
        list = addControl<TCheckListBox>(*page, "clbTypSelect");
        for (const char* item : {"Standard", "Server", "Client"}) list->Items->Add(item);
        list->OnClick = [this](TObject*) { events.push_back("click " + std::to_string(list->ItemIndex())); };
        list->OnClickCheck = [this](TObject*) { events.push_back("check"); };
    }
    TForm* page = nullptr;
    TCheckListBox* list = nullptr;
    std::vector<std::string> events;
};

TEST_F(CheckListTest, ClickOnTheTextSelectsWithoutChangingTheMark) {
    list->ClickItem(1);
    EXPECT_EQ(events, std::vector<std::string>{"click 1"});
    EXPECT_FALSE(list->Checked(1));
}

TEST_F(CheckListTest, ClickOnTheBoxSelectsThenToggles) {
    // A click on the box selects first, so "click 2" comes before "check". A second click clears
    // the mark.
    list->ClickCheckBox(2);
    EXPECT_EQ(events, (std::vector<std::string>{"click 2", "check"}));
    EXPECT_TRUE(list->Checked(2));
    list->ClickCheckBox(2);
    EXPECT_FALSE(list->Checked(2));
}

TEST_F(CheckListTest, SpaceTogglesTheSelectedItem) {
    // The page is shown and the list focused so that DispatchKey routes Space to the list.
    page->Show();
    list->SetFocus();
    list->SetItemIndex(0);
    page->DispatchKey(VK_SPACE, {});
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(events, std::vector<std::string>{"check"});
}

TEST_F(CheckListTest, CodeChangesFireNothing) {
    // Setters called from code fire neither OnClick nor OnClickCheck.
    list->SetItemIndex(0);
    list->SetChecked(1, true);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(CheckListTest, ItemsTakeTheirMarksAlongAndClearDropsThem) {
    list->SetChecked(2, true);
    list->SetItemIndex(2);
    // Deleting item 0 shifts "Client" and its mark to index 1. The selection is dropped to -1
    // rather than shifted.
    list->Items->Delete(0);
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(list->ItemIndex(), -1);

    list->Items->Clear();
    list->SetItemIndex(0);  // on an empty list: no error, nothing selected
    EXPECT_EQ(list->ItemIndex(), -1);
    list->Items->Add("Neu");
    EXPECT_FALSE(list->Checked(0));
    // Checked with an index past the end throws EStringListError.
    EXPECT_THROW(list->Checked(1), EStringListError);
}

// ----------------------------------------------------------- progress bar
struct ProgressCase {
    int max;
    int steps;     // StepIt calls with Step 1
    int position;  // then set, unless -99
    int expected;
    friend void PrintTo(const ProgressCase& c, std::ostream* os) {
        *os << "max " << c.max << " steps " << c.steps << " set " << c.position;
    }
};

class ProgressBarTest : public FormsTest, public testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressBarTest, PositionStaysWithinMinAndMax) {
    const ProgressCase& c = GetParam();
    useScript("");
    // A standalone bar with no owner, destroyed at the end of the scope.
    TProgressBar bar(nullptr);
    bar.Step = 1;
    bar.SetMax(c.max);
    for (int i = 0; i < c.steps; ++i) bar.StepIt();
    // -99 is the marker for "do not set", so only StepIt moves the bar.
    if (c.position != -99) bar.SetPosition(c.position);
    EXPECT_EQ(bar.Position(), c.expected);
}

// Stepping stops at Max. SetPosition clamps 150 down to 100 and -5 up to 0.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarTest,
                         testing::Values(ProgressCase{0, 3, -99, 0},      // Max 0 is valid
                                         ProgressCase{5, 9, -99, 5},      // stepping stops at Max, no wrap
                                         ProgressCase{100, 0, 150, 100},  // joiner values above 100
                                         ProgressCase{100, 0, -5, 0}));

TEST_F(FormsTest, LoweringMaxClampsThePosition) {
    useScript("");
    TProgressBar bar(nullptr);
    bar.SetPosition(80);
    // Lowering Max below the current position pulls the position down to the new Max.
    bar.SetMax(50);
    EXPECT_EQ(bar.Position(), 50);
}

// -------------------------------------------------------------- rich text
TEST_F(FormsTest, RichEditShowsPlainFilesAsTheyAre) {
    useScript("");
    TRichEdit rich(nullptr);
    rich.Lines->Add("Nur Text");
    // Plain lines come back as they are, each ending in CRLF.
    EXPECT_EQ(rich.PlainText(), "Nur Text\r\n");
    rich.Lines->Clear();
    rich.Lines->Add("{\\rtf1 Fett}");
    // Content that starts with {\rtf1 is rendered to its text alone, with no trailing line break.
    EXPECT_EQ(rich.PlainText(), "Fett");
}

}  // namespace
}  // namespace formstest
