// The wizard's road through its pages: the licence page shown or not, the
// cancel question and its way back to the first page, the missing-type
// question, several checked types, the skipped data page and Back, and the
// default-directory page's "&Anderes Verzeichnis...".
#include "wizard_fixture.h"

#include <algorithm>

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

namespace setuptest {
namespace {

// The state lines the log records per step, which tests compare in order. The licence state is
// logged even when the licence page is not shown, as every LicencePage case expects.
const char* const kLicenceState = "STATE: Lizenztext";
const char* const kTypeState = "STATE: Auswahl Setup-Typ";
const char* const kProgramState = "STATE: Auswahl Programmverzeichnis";
const char* const kDataState = "STATE: Auswahl Netzwerkverzeichnis";
const char* const kConfirmState = "STATE: Bestätigung der Installation";
const char* const kInstallState = "STATE: Installation";
const char* const kCancelState = "STATE: Abbruch-Button";

// The states after a walk leaves the type page for good. The data-directory state appears even
// when that page is skipped, as BackFromTheConfirmationPassesTheSkippedDataPage shows.
const std::vector<std::string> kRestOfWalk = {kProgramState, kDataState, kConfirmState, kInstallState};

// As the transcript records the box; the doubled backslashes give the \n pairs that Quoted
// produces for line feeds.
const char* const kCancelQuestion =
    "box style=36 caption=\"Abbruch der Installation\" "
    "text=\"Die Installation ist nicht vollständig.\\n\\nProgramm jetzt beenden ?\"";
const char* const kMissingType =
    "box style=36 caption=\"Demo - Abbruch der Installation\" "
    "text=\"Zur Installation wird die Angabe eines Setuptypen benötigt.\\n\\nAuswahl fortsetzen ?\"";

// The program-directory browser given C:\Demo\, then confirmation and the install page.
const std::string kBrowse = BrowseTo("frmDirSelect", "C:\\Demo\\");
const std::string kToTheEnd = kBrowse + kConfirmAndInstall;

// head is taken by value, so the tail is appended to a copy and callers' vectors stay unchanged.
std::vector<std::string> Concat(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The log of a finished run is kept beside the uninstall record.
class Wizard : public WizardTest {
protected:
    // A run that ended in the finish step.
    void expectFinished(const SetupResult& r) {
        // Exit code 0 is expected for aborted runs too, so the log decides how the run ended.
        EXPECT_EQ(r.exitCode, 0) << r.err << r.transcript;
        const std::vector<std::string> log = logTexts(kKeptLog);
        ASSERT_FALSE(log.empty()) << r.transcript;
        EXPECT_EQ(log.back(), "Installation abgeschossen");
        // The finished run moved the log beside the uninstall record, leaving none in the work
        // directory.
        EXPECT_FALSE(exists(kWorkLog));
    }
    // A run that ended in the abort step: nothing cleaned up.
    void expectAborted(const SetupResult& r) {
        EXPECT_EQ(r.exitCode, 0) << r.err << r.transcript;
        const std::vector<std::string> log = logTexts(kWorkLog);
        ASSERT_FALSE(log.empty()) << r.transcript;
        EXPECT_EQ(log.back(), "Installation wurde abgebrochen");
        // SETUP.ALL still in C:\TEMP and the install page never reached show that nothing past the
        // abort ran.
        EXPECT_TRUE(exists("C:\\TEMP\\SETUP.ALL"));
        EXPECT_THAT(r.transcript, Not(HasSubstr("frmExecInstall")));
    }
};

// what names the case; licenceFile puts LICENCE.TXT on the medium; licenceValue is the raw
// Licence= option; shown is whether the page must appear.
struct LicenceCase {
    const char* what;
    bool licenceFile;
    const char* licenceValue;
    bool shown;
};
// Lets gtest print the case by its name instead of raw bytes.
void PrintTo(const LicenceCase& c, std::ostream* os) { *os << c.what; }

class LicencePage : public Wizard, public ::testing::WithParamInterface<LicenceCase> {};

TEST_P(LicencePage, IsShownOnlyWithTheFileAndTheOption) {
    const LicenceCase& c = GetParam();
    Description d = StandardDescription();
    d.options = std::string("Licence=") + c.licenceValue + "\n";
    putDescription(d);
    if (c.licenceFile) putOnMedium("LICENCE.TXT", "Bedingungen\r\n");

    // The licence steps go into the script only when the page is expected, since the script must
    // follow the pages actually shown.
    const SetupResult r = runSetup((c.shown ? kLicence : "") + std::string(kFirstType) + kToTheEnd);

    expectFinished(r);
    // The same state sequence holds in all four cases, so only the transcript tells whether the
    // page was shown.
    EXPECT_THAT(stateLines(kKeptLog), ElementsAreArray(Concat({kLicenceState, kTypeState}, kRestOfWalk)));
    EXPECT_EQ(r.transcript.find("show frmLicence") != std::string::npos, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Wizard, LicencePage,
                         ::testing::Values(LicenceCase{"Shown", true, "1", true},
                                           LicenceCase{"NoFile", false, "1", false},
                                           LicenceCase{"OptionOff", true, "0", false},
                                           LicenceCase{"OptionNotExactlyOne", true, "yes", false}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(Wizard, NoToTheCancelQuestionStartsAgainAtTheLicencePage) {
    Description d = StandardDescription();
    d.options = "Licence=1\n";
    putDescription(d);
    putOnMedium("LICENCE.TXT", "Bedingungen\r\n");

    // The first No after Cancel on the directory page restarts at the licence page. F4 on the
    // confirmation page then raises the same question, and No restarts the walk once more.
    const SetupResult r =
        runSetup(std::string(kLicence) + kFirstType + "page frmDirSelect\nclick cmdCancel\nbox No\n" + kLicence +
                 kFirstType + kBrowse + "page frmConfirm\nkey F4\nbox No\n" + kLicence + kFirstType + kToTheEnd);

    expectFinished(r);
    EXPECT_THAT(stateLines(kKeptLog), ElementsAreArray(Concat({kLicenceState, kTypeState, kProgramState, kCancelState,
                                                               kLicenceState, kTypeState, kProgramState, kDataState,
                                                               kConfirmState, kCancelState, kLicenceState, kTypeState},
                                                              kRestOfWalk)));
    EXPECT_THAT(r.transcript, HasSubstr(std::string(kCancelQuestion) + " answer=No"));
}

TEST_F(Wizard, NoToTheCancelQuestionWithoutLicenceComesBackToTheTypePage) {
    putDescription(StandardDescription());

    // Without the licence option, the restart after No lands on the type page, yet the licence
    // state is logged again.
    const SetupResult r = runSetup("page frmTypSelect\ncheck clbTypSelect 0\nclick cmdCancel\nbox No\n" +
                                   std::string(kFirstType) + kToTheEnd);

    expectFinished(r);
    EXPECT_THAT(
        stateLines(kKeptLog),
        ElementsAreArray(Concat({kLicenceState, kTypeState, kCancelState, kLicenceState, kTypeState}, kRestOfWalk)));
}

TEST_F(Wizard, YesToTheCancelQuestionAbortsWithoutCleaningUp) {
    putDescription(StandardDescription());

    // F4 on the directory page raises the cancel question, and Yes ends the run in the abort step.
    const SetupResult r = runSetup(std::string(kFirstType) + "page frmDirSelect\nkey F4\nbox Yes\n");

    expectAborted(r);
    EXPECT_THAT(stateLines(kWorkLog), ElementsAre(kLicenceState, kTypeState, kProgramState, kCancelState));
    EXPECT_THAT(r.transcript, HasSubstr(std::string(kCancelQuestion) + " answer=Yes"));
}

TEST_F(Wizard, MissingTypeQuestionForgetsEvenACancel) {
    putDescription(StandardDescription());

    // Cancel with no type checked raises the missing-type question instead of the cancel question.
    // Yes continues selection, so the log shows the type state twice and no cancel state.
    const SetupResult r =
        runSetup("page frmTypSelect\nclick cmdCancel\nbox Yes\n" + std::string(kFirstType) + kToTheEnd);

    expectFinished(r);
    EXPECT_THAT(r.transcript, HasSubstr(std::string(kMissingType) + " answer=Yes"));
    EXPECT_THAT(stateLines(kKeptLog), ElementsAreArray(Concat({kLicenceState, kTypeState, kTypeState}, kRestOfWalk)));
}

TEST_F(Wizard, NoToTheMissingTypeQuestionAborts) {
    putDescription(StandardDescription());

    // Next with no type checked and No to the missing-type question aborts before space
    // calculation.
    const SetupResult r = runSetup("page frmTypSelect\nclick cmdNext\nbox No\n");

    expectAborted(r);
    EXPECT_THAT(stateLines(kWorkLog), ElementsAre(kLicenceState, kTypeState));
    EXPECT_THAT(r.transcript, Not(HasSubstr("frmCalcSpace"))) << "no space calculation without a type";
}

TEST_F(Wizard, CaptionsKeepALongTitleWhole) {
    Description d = StandardDescription();
    // A 300-character title must reach the box caption uncut, followed by the suffix.
    d.title = std::string(300, 'T');
    putDescription(d);

    const SetupResult r = runSetup("page frmTypSelect\nclick cmdNext\nbox No\n");

    EXPECT_THAT(r.transcript, HasSubstr("caption=\"" + d.title + " - Abbruch der Installation\""));
}

// Two types, each with a group of its own; both are checked.
class SeveralTypes : public Wizard {
protected:
    void putTypes(const std::string& firstFixPath, const std::string& secondFixPath) {
        Description d = StandardDescription();
        d.types = {"Standard", "Komplett"};
        // Masks "10" and "01" give each type its own group. Only a fixPath naming a drive makes
        // the default-directory page appear.
        d.groups = {FileGroup{firstFixPath, "10", {1000}, ""}, FileGroup{secondFixPath, "01", {2000}, ""}};
        putDescription(d);
    }
    // Type 1 is checked before type 0, so "first checked" in the test names means first in list
    // order, not in click order.
    static constexpr const char* kBothTypes =
        "page frmTypSelect\ncheck clbTypSelect 1\ncheck clbTypSelect 0\n"
        "click cmdNext\n";
};

TEST_F(SeveralTypes, FirstCheckedTypeGivesTheProposal) {
    putTypes("C:\\Alpha", "C:\\Beta");

    // C:\Alpha belongs to type 0, so the proposal follows list order, and Next on frmUserDir
    // accepts it.
    const SetupResult r = runSetup(std::string(kBothTypes) + "page frmUserDir\nclick cmdNext\n" + kConfirmAndInstall);

    expectFinished(r);
    EXPECT_THAT(logTexts(kKeptLog), Contains("Programmverzeichnis: C:\\Alpha\\"));
}

TEST_F(SeveralTypes, OtherCheckedTypesAreNotSearchedForAProposal) {
    // Type 0's group has no drive, so no proposal page appears even though type 1's group names
    // C:\Beta. The browser then receives C:\Demo\.
    putTypes("<PROGRAM_DIR>", "C:\\Beta");

    const SetupResult r = runSetup(std::string(kBothTypes) + kToTheEnd);

    expectFinished(r);
    EXPECT_THAT(r.transcript, Not(HasSubstr("frmUserDir")));
    EXPECT_THAT(logTexts(kKeptLog), Contains("Programmverzeichnis: C:\\Demo\\"));
}

TEST_F(Wizard, BackFromTheConfirmationPassesTheSkippedDataPage) {
    putDescription(StandardDescription());

    // Back from confirmation lands on the program-directory browser, since the data page was never
    // shown.
    const SetupResult r = runSetup(std::string(kFirstType) + kBrowse + "page frmConfirm\nclick cmdBack\n" + kToTheEnd);

    expectFinished(r);
    EXPECT_THAT(r.transcript, Not(HasSubstr("frmNetDirSelect")));
    EXPECT_THAT(
        stateLines(kKeptLog),
        ElementsAreArray(Concat({kLicenceState, kTypeState, kProgramState, kDataState, kConfirmState}, kRestOfWalk)));
}

TEST_F(Wizard, BackFromTheConfirmationComesToTheDataPageWhenItWasShown) {
    Description d = StandardDescription();
    // A <NETWORK_DIR> group with one 300-byte member makes the data-directory page appear.
    d.groups.push_back(FileGroup{"<NETWORK_DIR>", "1", {300}, ""});
    putDescription(d);
    const std::string dataPage = BrowseTo("frmNetDirSelect", "D:\\Daten\\");

    // With a data directory to come, the program directory was made at once,
    // so choosing it again asks whether to update it.
    const SetupResult r = runSetup(std::string(kFirstType) + kBrowse + dataPage + "page frmConfirm\nclick cmdBack\n" +
                                   "page frmNetDirSelect\nclick cmdBack\n" + kBrowse + "box Yes existiert schon\n" +
                                   dataPage + kConfirmAndInstall);

    expectFinished(r);
    EXPECT_THAT(stateLines(kKeptLog),
                ElementsAreArray(Concat(
                    {kLicenceState, kTypeState, kProgramState, kDataState, kConfirmState, kDataState}, kRestOfWalk)));
    // Three showings of the data page: the first walk, Back from confirmation, and again after the
    // program directory is re-chosen.
    EXPECT_EQ(LinesWith(TranscriptLines(r), "show frmNetDirSelect").size(), 3u);
    EXPECT_THAT(logTexts(kKeptLog), Contains("Netzwerkverzeichnis: D:\\Daten\\"));
}

// A group whose raw target names a drive: the default-directory page.
class OtherDirectory : public Wizard {
protected:
    // The base SetUp runs first, so the medium exists before the description is put on it.
    void SetUp() override {
        Wizard::SetUp();
        Description d = StandardDescription();
        d.groups = {FileGroup{"C:\\Vorschlag", "1", {1000}, ""}};
        putDescription(d);
    }
};

TEST_F(OtherDirectory, NextInTheBrowserTakesTheBrowsedDirectory) {
    const SetupResult r = runSetup(std::string(kFirstType) + "page frmUserDir\nclick cmdOtherDir\n" +
                                   BrowseTo("frmDirSelect", "D:\\Anders\\") + kConfirmAndInstall);

    expectFinished(r);
    const std::vector<std::string> shown = Texts(TranscriptLines(r));
    const auto browserEnd = std::find(shown.begin(), shown.end(), "hide frmDirSelect result=1");
    // find returns end when the line is missing, giving distance 0. This check keeps
    // std::next(browserEnd) dereferenceable.
    ASSERT_GE(std::distance(browserEnd, shown.end()), 2) << r.transcript;
    EXPECT_EQ(*std::next(browserEnd), "hide frmUserDir result=1") << "the page ends with the browser's result";
    EXPECT_THAT(logTexts(kKeptLog), Contains("Programmverzeichnis: D:\\Anders\\"));
    EXPECT_THAT(stateLines(kKeptLog), ElementsAreArray(Concat({kLicenceState, kTypeState}, kRestOfWalk)));
}

TEST_F(OtherDirectory, BackInTheBrowserLeadsToTheTypePage) {
    const SetupResult r = runSetup(std::string(kFirstType) + "page frmUserDir\nclick cmdOtherDir\n" +
                                   "page frmDirSelect\nclick cmdBack\n" + kFirstType +
                                   "page frmUserDir\nclick cmdNext\n" + kConfirmAndInstall);

    expectFinished(r);
    EXPECT_THAT(stateLines(kKeptLog),
                ElementsAreArray(Concat({kLicenceState, kTypeState, kProgramState, kTypeState}, kRestOfWalk)));
    EXPECT_THAT(logTexts(kKeptLog), Contains("Programmverzeichnis: C:\\Vorschlag\\"));
}

}  // namespace
}  // namespace setuptest
