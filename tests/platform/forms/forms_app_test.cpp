// The application object: message boxes by Windows style, the simple
// dialog, the exception display and beeps.
#include "forms_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace formstest {
namespace {

// One row of the message-box table: the style flags passed to MessageBox, the scripted answer
// word, and the button ID the call must return.
struct BoxCase {
    int style;
    const char* answer;
    int expected;
    // Prints only the style and the answer, so a failing row is named by its inputs.
    friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << "style " << c.style << " " << c.answer; }
};

class MessageBoxTest : public FormsTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, ReturnsTheButtonPressed) {
    const BoxCase& c = GetParam();
    // The script line "box <answer>" supplies the answer that the next box takes, so it is set
    // before MessageBox is called.
    useScript(std::string("box ") + c.answer + "\n");
    EXPECT_EQ(Application->MessageBox("Text", "Titel", c.style), c.expected);
}

// Rows pair each button set with one or both of its answers; "Return" yields IDOK in a plain OK
// box and IDYES in a Yes/No box, and "Escape" yields IDCANCEL in a box that has a Cancel button.
INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxTest,
                         testing::Values(BoxCase{MB_OK | MB_ICONHAND, "OK", IDOK},                // 16
                                         BoxCase{MB_OKCANCEL | MB_ICONHAND, "Cancel", IDCANCEL},  // 17
                                         BoxCase{MB_OKCANCEL | MB_ICONQUESTION, "OK", IDOK},      // 33
                                         BoxCase{MB_YESNO | MB_ICONQUESTION, "Yes", IDYES},       // 36
                                         BoxCase{MB_YESNO | MB_ICONQUESTION, "No", IDNO},
                                         BoxCase{MB_OK | MB_ICONEXCLAMATION, "OK", IDOK},                // 48
                                         BoxCase{MB_OKCANCEL | MB_ICONEXCLAMATION, "Cancel", IDCANCEL},  // 49
                                         BoxCase{MB_OK, "Return", IDOK},                                 // 0
                                         BoxCase{MB_RETRYCANCEL | MB_ICONEXCLAMATION, "Retry", IDRETRY},
                                         BoxCase{MB_RETRYCANCEL | MB_ICONEXCLAMATION, "Escape", IDCANCEL},
                                         BoxCase{MB_YESNO, "Return", IDYES}));

// The transcript records the combined style as a decimal, quotes the caption and the text with the
// newline escaped as \n, and ends with the answer word.
TEST_F(FormsTest, BoxGoesToTheTranscriptWithItsAnswer) {
    useScript("box No\n");
    Application->MessageBox("Sie haben keine Administratorrechte.\nProgramm jetzt beenden ?", "Fehlende Berechtigung",
                            MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(transcript(),
              std::vector<std::string>{"box style=36 caption=\"Fehlende Berechtigung\" text=\"Sie haben keine "
                                       "Administratorrechte.\\nProgramm jetzt beenden ?\" answer=No"});
}

// Escape does nothing in a Yes/No box: the box waits for the next answer.
TEST_F(FormsTest, EscapeLeavesAYesNoBoxOpen) {
    // Two script lines: the box ignores the first one and logs that it did, and the second one
    // answers it.
    useScript("box Escape\nbox No\n");
    EXPECT_EQ(Application->MessageBox("Abbrechen ?", "Frage", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(transcriptHas("ignored box Escape (no cancel button)"));
}

TEST_F(FormsTest, SimpleDialogHasTheTitleAsCaption) {
    useScript("box OK Uninstaller\n");
    ShowMessage("Konnte Uninstaller nicht in Registry eintragen !");
    // ShowMessage is transcribed as a "message" entry with the caption "Setup", not as a "box"
    // entry, and no answer is recorded.
    EXPECT_EQ(transcript(), std::vector<std::string>{
                                "message caption=\"Setup\" text=\"Konnte Uninstaller nicht in Registry eintragen !\""});
}

// An exception escaping a handler that a loop dispatched is shown and the
// loop goes on.
struct ExceptionCase {
    // message is the text the handler throws; shown is the text the displayed box must carry.
    const char* message;
    const char* shown;
    // Prints only the message length, so the empty message still gives a readable test name.
    friend void PrintTo(const ExceptionCase& c, std::ostream* os) {
        *os << "message of " << std::strlen(c.message) << " bytes";
    }
};

class ExceptionDisplayTest : public FormsTest, public testing::WithParamInterface<ExceptionCase> {};

TEST_P(ExceptionDisplayTest, ShownWithAFullStopAndTheLoopGoesOn) {
    useScript("box OK\n");
    // The timer is owned by Application, and its 1 ms interval makes Run dispatch it almost at
    // once.
    auto* timer = new TTimer(Application);
    timer->SetInterval(1);
    int fires = 0;
    timer->OnTimer = [&](TObject*) {
        // The first firing throws out of the handler. Run must catch the exception, show it in a
        // box and keep dispatching, so that a second firing happens and terminates the loop.
        if (++fires == 1) throw EConvertError(GetParam().message);
        Application->Terminate();
    };

    Application->Run();

    // Two firings prove that the loop went on after the exception.
    EXPECT_EQ(fires, 2);
    EXPECT_EQ(transcript(), std::vector<std::string>{std::string("box style=16 caption=\"Setup\" text=\"") +
                                                     GetParam().shown + "\" answer=OK"});
}

// A full stop is appended only when the message does not already end with one, so "Schon mit
// Punkt." stays as it is and the empty message becomes ".".
INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionDisplayTest,
    testing::Values(ExceptionCase{"'0x' is not a valid integer value", "'0x' is not a valid integer value."},
                    ExceptionCase{"Schon mit Punkt.", "Schon mit Punkt."}, ExceptionCase{"", "."}));

// The beep is journalled by the machine and transcribed, both numbered from
// one counter, so a test can tell which came first.
TEST_F(FormsTest, BeepGoesToJournalAndTranscriptFromOneCounter) {
    // An empty script is enough, because a beep waits for no answer.
    useScript("");
    MessageBeep(0);

    // Scans the whole journal and keeps the last line that ends in " beep".
    std::ifstream journal(machineDir + "/journal.log");
    std::string line, journalBeep;
    while (std::getline(journal, line))
        if (line.ends_with(" beep")) journalBeep = line;
    const std::vector<std::string> lines = transcript();
    ASSERT_EQ(lines, std::vector<std::string>{"beep"});
    // transcript() gives the entries without their numbers, while transcriptLine keeps the leading
    // counter that stoull parses.
    const std::string transcriptBeep = transcriptLine(0);
    ASSERT_FALSE(journalBeep.empty());
    // The transcript number is one past the journal number, so the journal took the shared counter
    // first; for example, journal 7 gives transcript 8.
    EXPECT_EQ(std::stoull(transcriptBeep), std::stoull(journalBeep) + 1);
}

}  // namespace
}  // namespace formstest
