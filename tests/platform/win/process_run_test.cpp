// Running programs: host scripts that really run on the machine's drives,
// and declared programs that run on the machine's clock.
#include "Machine.h"
#include "MachineFixture.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Helpers that write a program file below drive C and start it.
class ProcessRun : public testsupport::MachineTest {
protected:
    // Writes the content as a host file, adds the owner execute bit and starts "C:\" + below +
    // arguments. A non-empty arguments string must therefore begin with a blank. A refused start
    // is recorded as a failure, and None is still returned.
    win::ProcessHandle start(const std::string& below, const std::string& content, const std::string& arguments = "") {
        const std::string host = driveC() + "/" + below;
        testsupport::writeHostFile(host, content);
        fs::permissions(host, fs::perms::owner_exec, fs::perm_options::add);
        const win::ProcessHandle process = win::createProcess("C:\\" + below + arguments, 1);
        EXPECT_NE(process, win::ProcessHandle::None) << below;
        return process;
    }
    // Reads the exit code and records a failure if it is unreadable, returning 0 in that case.
    uint32_t exitCode(win::ProcessHandle process) {
        uint32_t code = 0;
        EXPECT_TRUE(win::processExitCode(process, code));
        return code;
    }
};

// The script runs in the current directory's host folder, with its
// arguments and the machine's environment, and can find its machine.
TEST_F(ProcessRun, AHostScriptRunsWithTheMachinesDirectoryAndEnvironment) {
    setMachineIni("[Environment]\nPRODUCT=Brimlund\n");
    fs::create_directories(driveC() + "/WORK");
    // The script writes out.txt to its working directory, so this decides that the file lands in
    // the host folder of C:\WORK.
    ASSERT_TRUE(win::setCurrentDirectory("C:\\WORK"));
    const win::ProcessHandle process =
        start("TOOLS/RUN.EXE",
              "#!/bin/sh\n"
              "printf '%s|%s|%s|%s|%s' \"$1\" \"$2\" \"$PRODUCT\" \"$windir\" \"$HOME\" > out.txt\n"
              "test -f \"$SETUP_MACHINE/machine.ini\" || exit 9\n"
              "exit 7\n",
              " erstes \"zweites Argument\"");

    // Waits in one-second slices, at most 20, until the wait stops timing out; this real script
    // needs real time.
    uint32_t result = win::WAIT_TIMEOUT;
    for (int slice = 0; slice < 20 && result == win::WAIT_TIMEOUT; ++slice) result = win::waitForProcess(process, 1000);

    ASSERT_EQ(result, uint32_t{win::WAIT_OBJECT_0});
    EXPECT_EQ(exitCode(process), 7u);
    // The quotes make "zweites Argument" one argument. PRODUCT comes from the configuration and
    // windir is C:\WINDOWS. HOME is empty in the script's environment. Exit 9 is not reached, so
    // the script found its machine.ini.
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/WORK/out.txt"), "erstes|zweites Argument|Brimlund|C:\\WINDOWS|");
    EXPECT_TRUE(win::closeProcess(process));
}

// A slice waits at most its time for real, and the clock moves by one slice.
TEST_F(ProcessRun, ARunningHostProgramTimesOutAndIsTerminated) {
    // exec makes the started process itself sleep, far longer than the wait below.
    const win::ProcessHandle process = start("TOOLS/SLOW.EXE", "#!/bin/sh\nexec sleep 30\n");
    const uint32_t ticks = win::tickCount();
    const auto before = std::chrono::steady_clock::now();

    // The wait returns WAIT_TIMEOUT in well under 5 real seconds, and the machine clock moves by
    // exactly the 200 ms asked for.
    EXPECT_EQ(win::waitForProcess(process, 200), uint32_t{win::WAIT_TIMEOUT});

    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(win::tickCount() - ticks, 200u);
    // A running process reports STILL_ACTIVE as its exit code.
    EXPECT_EQ(exitCode(process), win::STILL_ACTIVE);
    // Termination sets the given code, 0. A second terminate on the ended process fails with
    // ERR_ACCESS_DENIED.
    EXPECT_TRUE(win::terminateProcess(process, 0));
    EXPECT_EQ(exitCode(process), 0u);
    EXPECT_EQ(win::waitForProcess(process, 1000), uint32_t{win::WAIT_OBJECT_0});
    EXPECT_FALSE(win::terminateProcess(process, 0)) << "it has ended";
    EXPECT_EQ(win::lastError(), win::ERR_ACCESS_DENIED);
}

// One declared program, how many one-second waits it gets, and what those waits must yield.
struct DeclaredCase {
    const char* marker;
    int slices;           // waits of one second
    uint32_t lastResult;  // of the last wait
    uint32_t exitCode;    // after the waits
    uint32_t clockMs;     // that the waits took
};

TEST_F(ProcessRun, DeclaredProgramsRunOnTheMachinesClock) {
    // Worked cases: "exit=5 seconds=40" ends on the 40th wait with the clock at 40000, while 39
    // waits stop short and it is still active. "seconds=2" ends on the 2nd of 5 waits and the
    // clock shows 2000, so waits on an ended process do not move it. The key order does not
    // matter, and a bare marker ends at once with 0.
    const DeclaredCase cases[] = {
        {"#machine-program exit=5 seconds=40", 40, win::WAIT_OBJECT_0, 5, 40000},
        {"#machine-program exit=5 seconds=40", 39, win::WAIT_TIMEOUT, win::STILL_ACTIVE, 39000},
        {"#machine-program seconds=2 exit=1", 5, win::WAIT_OBJECT_0, 1, 2000},
        {"#machine-program never-ends", 500, win::WAIT_TIMEOUT, win::STILL_ACTIVE, 500000},
        {"#machine-program", 1, win::WAIT_OBJECT_0, 0, 0},
    };
    for (const DeclaredCase& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + ", slices " + std::to_string(c.slices));
        // Each case starts from an empty configuration, so every case has its own start point and
        // clock difference.
        setMachineIni("");
        const win::ProcessHandle process = start("TOOLS/RUN.EXE", std::string(c.marker) + "\n");
        const uint32_t ticks = win::tickCount();
        uint32_t result = 0;
        for (int slice = 1; slice <= c.slices; ++slice) result = win::waitForProcess(process, 1000);
        EXPECT_EQ(result, c.lastResult);
        EXPECT_EQ(exitCode(process), c.exitCode);
        EXPECT_EQ(win::tickCount() - ticks, c.clockMs);
    }
}

TEST_F(ProcessRun, DeclaredFailuresOfWaitAndExitCode) {
    const win::ProcessHandle waitFails = start("TOOLS/A.EXE", "#machine-program never-ends wait-fails\n");
    // With wait-fails, the wait itself fails with ERR_ACCESS_DENIED, yet the process can still be
    // terminated.
    EXPECT_EQ(win::waitForProcess(waitFails, 1000), uint32_t{win::WAIT_FAILED});
    EXPECT_EQ(win::lastError(), win::ERR_ACCESS_DENIED);
    EXPECT_TRUE(win::terminateProcess(waitFails, 0));

    const win::ProcessHandle unreadable = start("TOOLS/B.EXE", "#machine-program exit=4 exit-code-unreadable\n");
    // The program ends normally, but reading its code fails with ERR_ACCESS_DENIED.
    EXPECT_EQ(win::waitForProcess(unreadable, 1000), uint32_t{win::WAIT_OBJECT_0});
    uint32_t code = 0;
    EXPECT_FALSE(win::processExitCode(unreadable, code));
    EXPECT_EQ(win::lastError(), win::ERR_ACCESS_DENIED);
}

TEST_F(ProcessRun, AClosedHandleIsGone) {
    const win::ProcessHandle process = start("TOOLS/RUN.EXE", "#machine-program never-ends\n");
    // After closing, the handle no longer names a process: waiting fails and a second close
    // returns false.
    EXPECT_TRUE(win::closeProcess(process));
    EXPECT_EQ(win::waitForProcess(process, 1000), uint32_t{win::WAIT_FAILED});
    EXPECT_FALSE(win::closeProcess(process));
}

}  // namespace
