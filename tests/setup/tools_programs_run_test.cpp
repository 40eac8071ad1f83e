// RunAndWait, RegisterOleExe and CommandLineOf: which program starts, how
// long it is waited for, what the user is shown and what is returned.
#include "Tools.h"
#include "Win.h"
#include "tools_programs_fixture.h"

#include "Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolstest {
namespace {

// The doubled backslashes keep "\r\n" as four plain characters, the way the transcript writes the
// system's line end.
const std::string kNotFound = "Das System kann die angegebene Datei nicht finden.\\r\\n";
const std::string kNoProgram = "Die Anwendung ist keine zulässige Win32-Anwendung.\\r\\n";
const std::string kAccessDenied = "Zugriff verweigert\\r\\n";

using RunAndWaitTest = ProgramsTest;
using RegisterOleExeTest = ProgramsTest;

// declaration completes a "#machine-program seconds=3" line that scripts the program, and dialog
// is the text of the one message box expected.
struct EndCase {
    const char* declaration;
    const char* failMsg;
    bool result;
    std::string dialog;  // "" for none
};

TEST_F(RunAndWaitTest, TheEndOfTheProgramAndTheFailureMessageDecide) {
    // With an empty failure message the exit code never matters; with a message, a nonzero exit
    // shows it and gives false. An unreadable exit code shows the access-denied text yet gives
    // true. A failed wait gives false with that text whether or not a message was given.
    const EndCase cases[] = {
        {"exit=5", "", true, ""},  // the exit code is not looked at
        {"exit=5", "Programm fehlgeschlagen", false, "Programm fehlgeschlagen"},
        {"exit=0", "Programm fehlgeschlagen", true, ""},
        {"exit=5 exit-code-unreadable", "Programm fehlgeschlagen", true, kAccessDenied},
        {"never-ends wait-fails", "Programm fehlgeschlagen", false, kAccessDenied},
        {"never-ends wait-fails", "", false, kAccessDenied},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.declaration) + " / " + c.failMsg);
        restartMachine();
        addProgram("C:\\TOOLS\\RUN.EXE", std::string("#machine-program seconds=3 ") + c.declaration + "\n");
        // The scripted user holds an OK answer only for the cases that expect a box.
        useScript(c.dialog.empty() ? "" : "box OK\n");

        EXPECT_EQ(RunAndWait("C:\\TOOLS\\RUN.EXE", c.failMsg, 0, SW_SHOWNORMAL), c.result);

        EXPECT_EQ(transcript(),
                  c.dialog.empty() ? std::vector<std::string>{} : std::vector<std::string>{simpleDialog(c.dialog)});
    }
}

// A failed wait ends the program it gave up on.
TEST_F(RunAndWaitTest, AFailedWaitTerminatesTheProgram) {
    addProgram("C:\\TOOLS\\RUN.EXE", "#machine-program never-ends wait-fails\n");
    useScript("box OK\n");
    RunAndWait("C:\\TOOLS\\RUN.EXE", "", 0, SW_SHOWNORMAL);
    // waits=1 means the program is terminated after its first wait failed.
    EXPECT_EQ(journal().back(), "process terminate program=\"C:\\TOOLS\\RUN.EXE\" exit=0 waits=1");
}

TEST_F(RunAndWaitTest, TimeOutZeroWaitsHoweverLongTheProgramRuns) {
    addProgram("C:\\TOOLS\\LONG.EXE", "#machine-program seconds=3600 exit=0\n");
    EXPECT_TRUE(RunAndWait("C:\\TOOLS\\LONG.EXE", "", 0, SW_SHOWNORMAL));
    // 3600 one-second slices advance the machine clock by 3 600 000 milliseconds, and the journal
    // counts each slice as one wait.
    EXPECT_EQ(win::tickCount(), 3'600'000u);
    EXPECT_EQ(journal().back(), "process end program=\"C:\\TOOLS\\LONG.EXE\" exit=0 waits=3600");
}

struct TimeOutCase {
    const char* failMsg;
    std::vector<std::string> transcript;
};

TEST_F(RunAndWaitTest, ATimeOutTerminatesTheProgramAfterItsSlices) {
    const TimeOutCase cases[] = {
        {"", {}},
        {"Zeit abgelaufen", {simpleDialog("Zeit abgelaufen")}},
    };
    for (const TimeOutCase& c : cases) {
        SCOPED_TRACE(c.failMsg);
        restartMachine();
        addProgram("C:\\TOOLS\\HANG.EXE", "#machine-program never-ends\n");
        useScript("box OK\n");

        // A time-out of 30 runs 30 one-second slices, 30 000 milliseconds, and then terminates the
        // program. A box appears only when the failure message is non-empty.
        EXPECT_FALSE(RunAndWait("C:\\TOOLS\\HANG.EXE", c.failMsg, 30, SW_SHOWNORMAL));

        EXPECT_EQ(win::tickCount(), 30'000u);
        EXPECT_EQ(journal().back(), "process terminate program=\"C:\\TOOLS\\HANG.EXE\" exit=0 waits=30");
        EXPECT_EQ(transcript(), c.transcript);
    }
}

// A program ending in the last slice of its time-out has ended in time.
TEST_F(RunAndWaitTest, AProgramEndingInTheLastSliceIsInTime) {
    addProgram("C:\\TOOLS\\RUN.EXE", "#machine-program seconds=30 exit=0\n");
    // With seconds=30 the program ends within the 30th slice, so the time-out is not reached and
    // the call succeeds.
    EXPECT_TRUE(RunAndWait("C:\\TOOLS\\RUN.EXE", "Zeit abgelaufen", 30, SW_SHOWNORMAL));
}

TEST_F(RunAndWaitTest, AProgramThatCannotStartShowsTheSystemsText) {
    addProgram("C:\\TOOLS\\README.EXE", "Kein Programm\n");
    // The missing file's command line carries an argument, so the program name must be split off
    // before the start. The second file lacks the program marker and cannot start as a program. In
    // both cases the system's text replaces the failure message in the box.
    const std::pair<const char*, std::string> cases[] = {
        {"C:\\TOOLS\\MISSING.EXE /x", kNotFound},
        {"C:\\TOOLS\\README.EXE", kNoProgram},
    };
    for (const auto& [commandLine, text] : cases) {
        SCOPED_TRACE(commandLine);
        useScript("box OK\n");
        EXPECT_FALSE(RunAndWait(commandLine, "Programm fehlgeschlagen", 0, SW_SHOWNORMAL));
        EXPECT_EQ(transcript(), std::vector<std::string>{simpleDialog(text)});
    }
    // Neither start succeeded, so the clock never moved.
    EXPECT_EQ(win::tickCount(), 0u) << "nothing was waited for";
}

TEST_F(RunAndWaitTest, JournalsTheStartAndTheExitCode) {
    addProgram("C:\\TOOLS\\RUN.EXE", "#machine-program seconds=2 exit=3\n");
    RunAndWait("C:\\TOOLS\\RUN.EXE -q", "", 0, SW_SHOWNORMAL);
    // show=1 is SW_SHOWNORMAL. The cmd field keeps "-q", while the program field names only the
    // file. seconds=2 and exit=3 appear as waits=2 and exit=3.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{
                  "process start program=\"C:\\TOOLS\\RUN.EXE\" show=1 dir=\"C:\\\" cmd=C:\\TOOLS\\RUN.EXE -q",
                  "process end program=\"C:\\TOOLS\\RUN.EXE\" exit=3 waits=2",
              }));
}

// The windows stay serviced: a one-second timer fires after every slice.
TEST_F(RunAndWaitTest, TimersFireWhileTheProgramRuns) {
    addProgram("C:\\TOOLS\\RUN.EXE", "#machine-program seconds=5\n");
    auto* timer = new TTimer(Application);
    // A 1000 ms interval over a five-second program gives one fire after each of the five slices.
    timer->SetInterval(1000);
    int fires = 0;
    timer->OnTimer = [&](TObject*) { ++fires; };

    RunAndWait("C:\\TOOLS\\RUN.EXE", "", 0, SW_SHOWNORMAL);

    EXPECT_EQ(fires, 5);
}

// A real program in a directory with a blank, behind a decoy that an
// unquoted command line would start instead.
TEST_F(RunAndWaitTest, AHostProgramRunsInTheCurrentDirectory) {
    // Tool.exe is a host shell script that writes its arguments to ran.txt in its working
    // directory. C:\Program.exe is a decoy that exits with 1; if "C:\Program" were taken as the
    // program, the call would return false and show the "Falsches Programm" box.
    addProgram("C:\\Program Files\\App\\Tool.exe", "#!/bin/sh\nprintf '%s' \"$*\" > ran.txt\n");
    addProgram("C:\\Program.exe", "#machine-program exit=1\n");
    std::filesystem::create_directories(driveC() + "/WORK");
    ASSERT_TRUE(win::setCurrentDirectory("C:\\WORK"));
    useScript("box OK\n");

    EXPECT_TRUE(RunAndWait(CommandLineOf("C:\\Program Files\\App\\Tool.exe") + " /silent", "Falsches Programm", 0,
                           SW_SHOWNORMAL));

    // ran.txt in C:\WORK shows that the program ran in the current directory and got "/silent" as
    // its only argument.
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/WORK/ran.txt"), "/silent");
    EXPECT_EQ(transcript(), std::vector<std::string>{});
}

TEST(CommandLineOfTest, QuotesAProgramPathWithABlank) {
    // A path with a blank is quoted once and an already quoted path is left alone. Paths without
    // blanks, the empty one included, come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\App\\Tool.exe", "\"C:\\Program Files\\App\\Tool.exe\""},
        {"\"C:\\Program Files\\App\\Tool.exe\"", "\"C:\\Program Files\\App\\Tool.exe\""},
        {"C:\\APP\\TOOL.EXE", "C:\\APP\\TOOL.EXE"},
        {"tremlin.exe", "tremlin.exe"},
        {"", ""},
    };
    for (const auto& [path, commandLine] : cases) EXPECT_EQ(CommandLineOf(path), commandLine) << path;
}

struct OleCase {
    const char* path;     // on drive C:
    // With nullptr no file is written, so starting it fails.
    const char* program;  // its content; nullptr: no file
    std::vector<std::string> journal;
    bool dialog;
};

TEST_F(RegisterOleExeTest, RunsTheServerHiddenAndIsAlwaysTrue) {
    // Every start is hidden (show=0) and has "/REGSERVER" appended. A server that never ends is
    // terminated after 30 waits, and ".com" in lower case is run as well. A path with a blank is
    // quoted, and a DLL is not run at all. A missing file journals the failed start and shows the
    // not-found text, and the result is still true.
    const OleCase cases[] = {
        {"C:\\APP\\TOOL.EXE",
         "#machine-program never-ends\n",
         {"process start program=\"C:\\APP\\TOOL.EXE\" show=0 dir=\"C:\\\" cmd=C:\\APP\\TOOL.EXE /REGSERVER",
          "process terminate program=\"C:\\APP\\TOOL.EXE\" exit=0 waits=30"},
         false},
        {"C:\\APP\\tool.com",
         "#machine-program exit=1\n",
         {"process start program=\"C:\\APP\\tool.com\" show=0 dir=\"C:\\\" cmd=C:\\APP\\tool.com /REGSERVER",
          "process end program=\"C:\\APP\\tool.com\" exit=1 waits=0"},
         false},
        {"C:\\Program Files\\App\\Tool.exe",
         "#machine-program\n",
         {"process start program=\"C:\\Program Files\\App\\Tool.exe\" show=0 dir=\"C:\\\" "
          "cmd=\"C:\\Program Files\\App\\Tool.exe\" /REGSERVER",
          "process end program=\"C:\\Program Files\\App\\Tool.exe\" exit=0 waits=0"},
         false},
        {"C:\\APP\\LIB.DLL", "#machine-program\n", {}, false},
        {"C:\\APP\\GONE.EXE", nullptr, {"process start failed=2 cmd=C:\\APP\\GONE.EXE /REGSERVER"}, true},
    };
    for (const OleCase& c : cases) {
        SCOPED_TRACE(c.path);
        restartMachine();
        // The decoy would catch an unquoted "C:\Program Files\..." command line.
        addProgram("C:\\Program.exe", "#machine-program exit=1\n");
        if (c.program) addProgram(c.path, c.program);
        useScript(c.dialog ? "box OK\n" : "");

        EXPECT_TRUE(RegisterOleExe(c.path));

        EXPECT_EQ(journal(), c.journal);
        EXPECT_EQ(transcript(),
                  c.dialog ? std::vector<std::string>{simpleDialog(kNotFound)} : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace toolstest
