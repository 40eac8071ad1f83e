// AddRunOnce, IsAdministrator and RebootWindows on the machine.
#include "Tools.h"
#include "Win.h"
#include "tools_programs_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace toolstest {
namespace {

// This path lies below HKEY_LOCAL_MACHINE. The registry calls pair it with RegRoot::LocalMachine,
// and the journal line spells the root out in front of it.
const char kRunOnce[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

using AddRunOnceTest = ProgramsTest;
using IsAdministratorTest = ProgramsTest;
using RebootWindowsTest = ProgramsTest;

// installer becomes ProgramPath in the machine ini, and valueName and data are the registry value
// expected to result.
struct RunOnceCase {
    const char* installer;
    const char* program;
    const char* args;
    const char* valueName;
    const char* data;
};

TEST_F(AddRunOnceTest, NamesTheValueAfterInstallerAndProgram) {
    // The value name joins the installer's and the program's file names with their dots removed:
    // SETUP.EXE and Re.Start.exe give "SETUPEXE" + "ReStartexe". The data is the program, quoted
    // where its path has a blank, followed by a blank and the arguments. So " -x " ends up as two
    // blanks before "-x" and none after.
    const RunOnceCase cases[] = {
        {"C:\\SETUP\\SETUP.EXE", "C:\\Prog\\Re.Start.exe", "", "SETUPEXEReStartexe", "C:\\Prog\\Re.Start.exe"},
        {"D:\\INST\\Setup.Exe", "tremlin.exe", "NOTEST", "SetupExetremlinexe", "tremlin.exe NOTEST"},
        {"C:\\SETUP\\SETUP.EXE", "C:\\Program Files\\App\\Boot.exe", " -x ", "SETUPEXEBootexe",
         "\"C:\\Program Files\\App\\Boot.exe\"  -x"},
    };
    for (const RunOnceCase& c : cases) {
        SCOPED_TRACE(c.program);
        // Clearing the registry and the journal for each case lets the next check expect exactly
        // one value name.
        restartMachine(std::string("[Machine]\nProgramPath=") + c.installer + "\n");

        EXPECT_TRUE(AddRunOnce(c.program, c.args));

        EXPECT_EQ(win::regValueNames(win::RegRoot::LocalMachine, kRunOnce), std::vector<std::string>{c.valueName});
        std::string data;
        EXPECT_TRUE(win::regReadString(win::RegRoot::LocalMachine, kRunOnce, c.valueName, data));
        EXPECT_EQ(data, c.data);
        // The entry is one of the side effects the machine's journal records.
        const std::vector<std::string> lines = journal();
        // Journal lines come without their leading numbers. One line anywhere must record the
        // write of this value.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(
                       "registry set HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce \"" +
                       std::string(c.valueName) + "\"=") != std::string::npos;
        }));
    }
}

TEST_F(AddRunOnceTest, FalseWhenTheMachineKeyMayNotBeWritten) {
    // Administrator=0 takes away the right to write the machine key. AddRunOnce then reports
    // false, and the key is not even created.
    setMachineIni("[Machine]\nAdministrator=0\n");
    EXPECT_FALSE(AddRunOnce("tremlin.exe", "NOTEST"));
    EXPECT_FALSE(win::regKeyExists(win::RegRoot::LocalMachine, kRunOnce));
}

struct AdministratorCase {
    std::string ini;
    bool administrator;
};

// The group list of a 32-bit token with this many domain groups needs more
// than the 1024 bytes the test reads.
std::string ManyGroups(int count) {
    std::string list = "S-1-5-32-544";
    for (int i = 0; i < count; ++i) list += ",S-1-5-21-1-2-3-" + std::to_string(1000 + i);
    return list;
}

// The 9x family counts as administrator whatever the setting. A ThreadToken setting of 5 gives
// false, unlike "present". With 27 extra domain groups the list still fits what is read; with 28
// it does not, and the result turns false.
TEST_F(IsAdministratorTest, LooksForTheAdministratorsGroupInTheToken) {
    const AdministratorCase cases[] = {
        {"[Machine]\nFamily=9x\nAdministrator=0\n", true},
        {"[Machine]\nAdministrator=1\n", true},
        {"[Machine]\nAdministrator=0\n", false},
        {"[Security]\nThreadToken=present\n", true},
        {"[Security]\nThreadToken=5\n", false},  // only a missing thread token falls back
        {"[Security]\nGroups=S-1-1-0,S-1-5-32-544:deny\n", true},
        {"[Security]\nGroups=S-1-1-0,S-1-5-32-545\n", false},
        {"[Security]\nGroups=" + ManyGroups(27) + "\n", true},
        {"[Security]\nGroups=" + ManyGroups(28) + "\n", false},
    };
    for (const AdministratorCase& c : cases) {
        SCOPED_TRACE(c.ini);
        // Only the ini changes between cases, so no restartMachine is needed here.
        setMachineIni(c.ini);
        EXPECT_EQ(IsAdministrator(), c.administrator);
    }
}

struct RebootCase {
    const char* ini;
    const char* journal;
};

TEST_F(RebootWindowsTest, RequestsTheRestartWithTheShutdownPrivilege) {
    // Every case requests flags=7, and a user who is no administrator still gets the privilege
    // enabled. A refused privilege is journaled with its refusal number, and the 9x family needs
    // no privilege at all.
    const RebootCase cases[] = {
        {"", "restart requested flags=7 privilege=enabled"},
        {"[Machine]\nAdministrator=0\n", "restart requested flags=7 privilege=enabled"},
        {"[Security]\nShutdownPrivilege=0\n", "restart requested flags=7 privilege=disabled refused=1314"},
        {"[Machine]\nFamily=9x\n", "restart requested flags=7 privilege=not-needed"},
    };
    for (const RebootCase& c : cases) {
        SCOPED_TRACE(c.ini);
        restartMachine(c.ini);
        RebootWindows();
        // The journal must hold just this single line, with its number stripped.
        EXPECT_EQ(journal(), std::vector<std::string>{c.journal});
    }
}

}  // namespace
}  // namespace toolstest
