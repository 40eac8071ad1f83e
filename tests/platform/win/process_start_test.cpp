// Starting a command line: which file Windows' rules pick as the program,
// and what is refused.
#include "Machine.h"
#include "MachineFixture.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A declared program that ends at once; it is used where only the resolved program matters.
constexpr char kDeclared[] = "#machine-program exit=0\n";

// A command line, the files that exist beforehand, and either the program that must be chosen or
// the error of the refusal.
struct StartCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // path below drive C:, content
    const char* commandLine;
    const char* program;  // resolved; nullptr when refused
    uint32_t error;
};

class ProcessStart : public testsupport::MachineTest {
protected:
    // The execute bit only matters for host scripts; declared programs start without it, as the
    // cases below pass false.
    void addFile(const std::string& below, const std::string& content, bool executable) {
        const std::string host = driveC() + "/" + below;
        testsupport::writeHostFile(host, content);
        if (executable) fs::permissions(host, fs::perms::owner_exec, fs::perm_options::add);
    }
    // The program named by the journal's last line.
    std::string lastStartedProgram() const {
        std::istringstream in(testsupport::readHostFile(machineDir + "/journal.log"));
        std::string line, last;
        while (std::getline(in, line)) last = line;
        // 9 is the length of program=". The name runs to the next quote. A line without that
        // field, such as a refusal, is returned whole so that it shows in the failure message.
        const std::size_t start = last.find("program=\"");
        if (start == std::string::npos) return last;
        return last.substr(start + 9, last.find('"', start + 9) - start - 9);
    }
};

TEST_F(ProcessStart, ResolvesTheCommandLineAsWindowsDoes) {
    // Worked cases: "c:\tools\run" has no extension, so ".exe" is appended; the caller's spelling
    // is kept, but the drive letter is upper case. Without quotes, prefixes ending at blanks are
    // tried shortest first, so "C:\Program" plus .exe wins over Tool.exe. A bare name is found in
    // C:\WINDOWS\SYSTEM32. A directory, a text file or an unknown keyword such as "hangs" is
    // refused.
    const StartCase cases[] = {
        {"full path", {{"TOOLS/RUN.EXE", kDeclared}}, "C:\\TOOLS\\RUN.EXE -x", "C:\\TOOLS\\RUN.EXE", 0},
        {".exe appended, names without case",
         {{"TOOLS/RUN.EXE", kDeclared}},
         "c:\\tools\\run -x",
         "C:\\tools\\run.exe",
         0},
        {"an extension is kept", {{"TOOLS/RE.START", kDeclared}}, "C:\\TOOLS\\RE.START", "C:\\TOOLS\\RE.START", 0},
        {"blanks inside the path",
         {{"Program Files/App/Tool.exe", kDeclared}},
         "C:\\Program Files\\App\\Tool.exe /REGSERVER",
         "C:\\Program Files\\App\\Tool.exe",
         0},
        {"the shortest existing prefix wins",
         {{"Program Files/App/Tool.exe", kDeclared}, {"Program.exe", kDeclared}},
         "C:\\Program Files\\App\\Tool.exe /REGSERVER",
         "C:\\Program.exe",
         0},
        {"a quoted program is taken whole",
         {{"Program Files/App/Tool.exe", kDeclared}, {"Program.exe", kDeclared}},
         "\"C:\\Program Files\\App\\Tool.exe\" /REGSERVER",
         "C:\\Program Files\\App\\Tool.exe",
         0},
        {"a bare name from the System directory",
         {{"WINDOWS/SYSTEM32/NOTE.EXE", kDeclared}},
         "note.exe C:\\A.TXT",
         "C:\\WINDOWS\\SYSTEM32\\note.exe",
         0},
        {"missing program", {}, "C:\\TOOLS\\MISSING.EXE", nullptr, win::ERR_FILE_NOT_FOUND},
        {"a directory is no program file",
         {{"TOOLS/RUN.EXE/x", ""}},
         "C:\\TOOLS\\RUN.EXE",
         nullptr,
         win::ERR_FILE_NOT_FOUND},
        {"a text file", {{"TOOLS/README.EXE", "hallo\n"}}, "C:\\TOOLS\\README.EXE", nullptr, win::ERR_BAD_EXE_FORMAT},
        {"an unknown declaration",
         {{"TOOLS/RUN.EXE", "#machine-program exit=1 hangs\n"}},
         "C:\\TOOLS\\RUN.EXE",
         nullptr,
         win::ERR_BAD_EXE_FORMAT},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        setMachineIni("");
        // Drive C is emptied for each case, so files from earlier cases cannot be picked as the
        // program.
        fs::remove_all(driveC());
        for (const auto& [path, content] : c.files) addFile(path, content, false);

        const win::ProcessHandle process = win::createProcess(c.commandLine, 1);

        if (c.program) {
            ASSERT_NE(process, win::ProcessHandle::None);
            EXPECT_EQ(lastStartedProgram(), c.program);
            EXPECT_TRUE(win::closeProcess(process));
        } else {
            EXPECT_EQ(process, win::ProcessHandle::None);
            EXPECT_EQ(win::lastError(), c.error);
        }
    }
}

// A script is a program only when the host may execute it.
TEST_F(ProcessStart, AScriptMustBeExecutable) {
    // The same script is refused with ERR_BAD_EXE_FORMAT while it lacks the execute bit, and
    // starts once it has it.
    addFile("TOOLS/RUN.EXE", "#!/bin/sh\nexit 0\n", false);
    EXPECT_EQ(win::createProcess("C:\\TOOLS\\RUN.EXE", 1), win::ProcessHandle::None);
    EXPECT_EQ(win::lastError(), win::ERR_BAD_EXE_FORMAT);

    addFile("TOOLS/RUN.EXE", "#!/bin/sh\nexit 0\n", true);
    EXPECT_NE(win::createProcess("C:\\TOOLS\\RUN.EXE", 1), win::ProcessHandle::None);
}

TEST_F(ProcessStart, TheRelativeNameIsFoundInTheCurrentDirectory) {
    addFile("WORK/RUN.EXE", kDeclared, false);
    ASSERT_TRUE(win::setCurrentDirectory("C:\\WORK"));
    // "RUN" is found in the current directory and journalled as C:\WORK\RUN.exe, the given
    // spelling plus the appended extension.
    EXPECT_NE(win::createProcess("RUN", 1), win::ProcessHandle::None);
    EXPECT_EQ(lastStartedProgram(), "C:\\WORK\\RUN.exe");
}

TEST_F(ProcessStart, JournalsStartsAndRefusals) {
    addFile("TOOLS/RUN.EXE", "#machine-program exit=3 seconds=2\n", false);
    ASSERT_TRUE(win::setCurrentDirectory("C:\\TOOLS"));
    // The double blank and the quoted argument must reach the journal unchanged, and the 0 appears
    // there as show=0.
    const win::ProcessHandle process = win::createProcess("C:\\TOOLS\\RUN.EXE  -x \"a b\"", 0);
    // Waits until the declared program ends; its two seconds show up as waits=2 in the end record.
    while (win::waitForProcess(process, 1000) == win::WAIT_TIMEOUT) {
    }
    // The result is not needed; only the journal line of the refusal is checked.
    win::createProcess("C:\\NOPE.EXE /x", 1);

    // Entries are numbered in order. The failed start records its error number and the command
    // line, but no program.
    EXPECT_EQ(testsupport::readHostFile(machineDir + "/journal.log"),
              "0001 process start program=\"C:\\TOOLS\\RUN.EXE\" show=0 dir=\"C:\\TOOLS\" cmd=C:\\TOOLS\\RUN.EXE  -x "
              "\"a b\"\n"
              "0002 process end program=\"C:\\TOOLS\\RUN.EXE\" exit=3 waits=2\n"
              "0003 process start failed=2 cmd=C:\\NOPE.EXE /x\n");
}

}  // namespace
