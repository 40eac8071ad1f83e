/*
 * Runs the unpack tool, either the native build or the Windows program under Wine, against the
 * fixture's machine in a work folder inside the machine folder. run() gives the tool a pipe on
 * standard input and sends its output to files. runOnTerminal() starts it on a pseudo-terminal,
 * where an intermediate child takes the part of a job-control shell; a callback answers each
 * overwrite question once the tool has switched echo off. Other helpers write archive members into
 * the work folder, fill %WORK% and %HERE% markers into expected text, and check and strip the CR
 * line ends of the Windows program.
 */
#include "UnpackHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Win.h"

namespace fs = std::filesystem;

namespace unpacktest {
namespace {

// A single 30-second limit serves for tool runs and for the waits on the terminal's state.
constexpr auto kPatience = std::chrono::seconds(30);

// An unset variable and an empty one both give "".
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The program to execute and the arguments that come before the tool's own.
std::vector<std::string> launcher() {
    // Under Wine the runner is the program that is executed, and the Windows program becomes its
    // first argument.
    if (windowsProgram()) return {environment("UNPACK_RUNNER"), environment("UNPACK_EXE")};
    return {TEST_BIN_DIR "/unpack/unpack"};
}

// The POSIX time zone whose offset is the machine's bias (UTC = local +
// bias), without daylight saving, so that Wine keeps the machine's clock.
std::string machineTimeZone(const std::string& machineDir) {
    const std::optional<std::string> bias =
        win::ProfileFile(machineDir + "/machine.ini").readString("Machine", "TimeBias");
    // A bias of -60 gives "UTC-1:00", which is local time one hour ahead of UTC; 90 gives
    // "UTC1:30". A missing key counts as 0.
    const int minutes = bias ? std::stoi(*bias) : 0;
    char zone[32];
    std::snprintf(zone, sizeof zone, "UTC%s%d:%02d", minutes < 0 ? "-" : "", std::abs(minutes) / 60,
                  std::abs(minutes) % 60);
    return zone;
}

// Every LF must follow a CR; the CRs are dropped.
std::string fromWindowsLines(const std::string& text, const char* stream) {
    std::string lines;
    std::size_t bareLineEnds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly followed by LF is dropped. A lone CR is kept, so "a\r\nb\n" becomes
        // "a\nb\n" and the last LF is counted as bare.
        const bool crBeforeLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bareLineEnds;
        if (!crBeforeLf) lines += text[i];
    }
    if (bareLineEnds > 0) ADD_FAILURE() << stream << " has " << bareLineEnds << " line ends without CR";
    return lines;
}

void replaceAll(std::string& text, const std::string& marker, const std::string& by) {
    // The search resumes after the inserted text, so text that contains the marker is not replaced
    // again.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + by.size()))
        text.replace(at, marker.size(), by);
}

// The child's argument and environment vectors, built before fork.
class ChildLine {
public:
    // m_strings holds the launcher, then args, then env. m_argc counts the launcher and args, so
    // it marks where the environment starts.
    ChildLine(const std::vector<std::string>& args, const std::vector<std::string>& env) : m_strings(launcher()) {
        m_strings.insert(m_strings.end(), args.begin(), args.end());
        m_argc = m_strings.size();
        m_strings.insert(m_strings.end(), env.begin(), env.end());
        for (std::size_t i = 0; i < m_strings.size(); ++i) {
            // One null pointer ends argv and a second ends envp. The pointers point into
            // m_strings, which therefore must not change after construction.
            if (i == m_argc) m_pointers.push_back(nullptr);
            m_pointers.push_back(m_strings[i].data());
        }
        m_pointers.push_back(nullptr);
    }
    [[noreturn]] void exec(const std::string& cwd) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        // execve passes exactly the given environment, so the child inherits no other variable
        // from this process. Exit code 127 means the exec failed.
        execve(m_strings.front().c_str(), m_pointers.data(), m_pointers.data() + m_argc + 1);
        _exit(127);
    }

private:
    std::vector<std::string> m_strings;
    std::size_t m_argc = 0;
    std::vector<char*> m_pointers;
};

// Only the field that matches the way the child ended is set.
void takeStatus(int status, RunResult& result) {
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// The caller must still reap pid after this kills it.
bool timeIsUp(std::chrono::steady_clock::time_point deadline, pid_t pid) {
    if (std::chrono::steady_clock::now() < deadline) return false;
    kill(pid, SIGKILL);
    ADD_FAILURE() << "unpack did not end in time (waiting for input?)";
    return true;
}

// Reads what the terminal has for us, until it stays quiet for `quietMs`.
void drain(int master, std::string& out, int quietMs) {
    pollfd fd{master, POLLIN, 0};
    while (poll(&fd, 1, quietMs) > 0) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        // A read of 0 or an error ends the draining as well as a quiet poll.
        if (n <= 0) return;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search advances by one character, so overlapping occurrences are counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The child on the terminal plays the job-control shell: the tool runs as the
// terminal's foreground job in a process group of its own (in an orphaned
// group, as a session leader would be, a stop signal is discarded), and its
// end becomes this process's end.
[[noreturn]] void runAsForegroundJob(ChildLine& line, const std::string& cwd, int reportFd) {
    int go[2];
    if (pipe(go) != 0) _exit(124);
    const pid_t tool = fork();
    // The tool waits on the go pipe until it has its own group and is the terminal's foreground
    // group, so it never runs as a background job.
    if (tool == 0) {
        close(go[1]);
        char ready = 0;
        if (read(go[0], &ready, 1) != 1) _exit(124);
        line.exec(cwd);
    }
    // The parent sets the group itself so that the group exists before tcsetpgrp names it.
    setpgid(tool, tool);
    // A process outside the foreground group that calls tcsetpgrp would get SIGTTOU; ignoring the
    // signal lets this call go through.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, tool);
    // The test needs the tool's pid to signal it directly. Exit code 124 marks a failure of this
    // plumbing.
    if (write(reportFd, &tool, sizeof tool) != sizeof tool || write(go[1], "g", 1) != 1) _exit(124);
    int status = 0;
    // Without WUNTRACED a stopped tool does not end this wait; only its exit or death does.
    waitpid(tool, &status, 0);
    // The tool's death signal is raised again with the default action, so the waiting test sees
    // the same signal from this process.
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
}

}  // namespace

// A non-empty UNPACK_EXE selects the Windows program for every run.
bool windowsProgram() { return !environment("UNPACK_EXE").empty(); }

bool Terminal::waitForStop() const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string stat = testsupport::readHostFile("/proc/" + std::to_string(pid) + "/stat");
        // The state letter follows the last ") ", because the command name in parentheses may
        // contain spaces or parentheses itself; "T" means stopped.
        const std::size_t end = stat.rfind(") ");
        if (end != std::string::npos && stat.compare(end + 2, 1, "T") == 0) return true;
        usleep(1000);
    }
    return false;
}

// Bytes written to the master arrive at the tool as if they were typed.
void Terminal::type(const std::string& keys) const {
    if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) ADD_FAILURE() << "typing failed";
}

// The slave side is queried; echo switched off is taken as the sign that the tool is reading
// single keys.
bool Terminal::echoOn() const {
    termios mode{};
    return tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
}

bool Terminal::waitForRawMode() const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (echoOn()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(1000);
    }
    return true;
}

void UnpackTest::SetUp() {
    MachineTest::SetUp();
    // The runner is required because launcher() executes UNPACK_RUNNER itself.
    if (windowsProgram() && environment("UNPACK_RUNNER").empty()) FAIL() << "UNPACK_RUNNER must name Wine";
    // The work folder lies inside the machine folder, so the fixture's TearDown removes it too.
    work = machineDir + "/work";
    fs::create_directories(work);
}

void UnpackTest::putMember(const std::string& relativePath, const std::string& storedName, const std::string& data,
                           uint32_t dosDateTime, uint32_t attributes) {
    const LzwMemberHeader header =
        LzwMakeHeader(storedName, static_cast<uint32_t>(data.size()), dosDateTime, attributes);
    putFile(relativePath, LzwPackMember(header, data));
}

void UnpackTest::putHeaderOnly(const std::string& relativePath, const std::string& storedName, uint32_t size,
                               uint32_t dosDateTime) {
    // Only the header is written, with no packed data after it, so the size it claims is not
    // backed by any bytes.
    putFile(relativePath, LzwHeaderText(LzwMakeHeader(storedName, size, dosDateTime, 0x20)));
}

void UnpackTest::putFile(const std::string& relativePath, const std::string& content) {
    testsupport::writeHostFile(work + "/" + relativePath, content);
}

std::string UnpackTest::readFile(const std::string& relativePath) const {
    return testsupport::readHostFile(work + "/" + relativePath);
}

bool UnpackTest::exists(const std::string& relativePath) const { return fs::exists(work + "/" + relativePath); }

// Output goes to files rather than pipes, so nothing has to be drained while waiting for the
// child.
RunResult UnpackTest::run(const std::vector<std::string>& args, const std::string& locale, const std::string& input) {
    const std::string outFile = machineDir + "/stdout.txt";
    const std::string errFile = machineDir + "/stderr.txt";
    int in[2];
    if (pipe(in) != 0) throw std::runtime_error("pipe failed");
    // The input sits in the pipe before the fork, so the child finds all of it at once.
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("pipe write failed");
    ChildLine line(args, childEnvironment(locale));
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        close(in[0]);
        close(in[1]);
        dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        line.exec(work);
    }
    close(in[0]);
    RunResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Polls every 2 ms with WNOHANG until the child ends. When time runs out, the child is killed
    // and then reaped.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (timeIsUp(deadline, pid)) {
            waitpid(pid, &status, 0);
            break;
        }
        usleep(2000);
    }
    close(in[1]);  // only now: a tool that read the pipe would have hung
    takeStatus(status, result);
    result.out = testsupport::readHostFile(outFile);
    result.err = testsupport::readHostFile(errFile);
    // Only the Windows program's output is expected to use CRLF line ends.
    if (windowsProgram()) {
        result.out = fromWindowsLines(result.out, "standard output");
        result.err = fromWindowsLines(result.err, "standard error");
    }
    return result;
}

std::vector<std::string> UnpackTest::childEnvironment(const std::string& locale) const {
    // Only these variables reach the tool, because execve replaces the whole environment;
    // SETUP_MACHINE points it at this test's machine.
    std::vector<std::string> env{"LC_ALL=" + locale, "SETUP_MACHINE=" + machineDir};
    if (windowsProgram()) {
        env.push_back("WINEDEBUG=-all");
        // Wine's menu builder would write into the user's desktop menus.
        env.push_back("WINEDLLOVERRIDES=winemenubuilder.exe=d");
        // Wine needs TZ set from the machine's bias so that file times match the machine's clock.
        env.push_back("TZ=" + machineTimeZone(machineDir));
        const std::string prefix = environment("WINEPREFIX");
        // WINEPREFIX is passed on only when set here; otherwise Wine chooses its own prefix.
        if (!prefix.empty()) env.push_back("WINEPREFIX=" + prefix);
    }
    return env;
}

TerminalRun UnpackTest::runOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& keys) {
    return runOnTerminal(args, [&](const Terminal& terminal, std::size_t question) {
        // Question n gets keys[n] typed. Questions beyond the list get nothing, so such a run ends
        // by the time limit.
        if (question < keys.size()) terminal.type(keys[question]);
    });
}

// NOLINTNEXTLINE(readability-function-size)
TerminalRun UnpackTest::runOnTerminal(const std::vector<std::string>& args, const OnQuestion& onQuestion) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    termios mode{};
    tcgetattr(slave, &mode);
    // The same change applies to the master, since both ends share one terminal mode.
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the tool's bytes unchanged, no CR added
    tcsetattr(slave, TCSANOW, &mode);
    ChildLine line(args, childEnvironment("C.UTF-8"));
    int report[2];
    if (pipe(report) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        close(report[0]);
        // login_tty starts a new session with the slave as controlling terminal and as standard
        // input, output and error. Exit code 125 means it failed.
        if (login_tty(slave) != 0) _exit(125);
        runAsForegroundJob(line, work, report[1]);
    }
    close(report[1]);
    pid_t tool = -1;
    // Blocks until the intermediate child writes the tool's pid; a short read leaves tool at -1.
    if (read(report[0], &tool, sizeof tool) != sizeof tool) ADD_FAILURE() << "the tool did not start";
    close(report[0]);
    // The parent keeps the slave open to read the terminal's mode after the run.
    const Terminal terminal{tool, master, slave};
    TerminalRun run;
    std::string& out = run.result.out;
    std::size_t asked = 0;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The wait is on the intermediate child, whose ending mirrors the tool's.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        drain(master, out, 5);
        // A new occurrence of the question counts only once echo is off, so keys are typed after
        // the tool has switched to reading single keys and not while it is still in line mode.
        if (countOf(out, kQuestion) > asked && !terminal.echoOn()) onQuestion(terminal, asked++);
        if (timeIsUp(deadline, pid)) {
            // The tool is a separate process in its own group, so killing the intermediate child
            // alone would leave it running.
            kill(tool, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    // The longer quiet time collects output that arrived just before the exit.
    drain(master, out, 50);
    takeStatus(status, run.result);
    tcgetattr(slave, &mode);
    // True only when both echo and line mode are on again, as they must be after every way the
    // tool can end.
    run.echoAndLineModeRestored = (mode.c_lflag & (ECHO | ICANON)) == (ECHO | ICANON);
    close(master);
    close(slave);
    return run;
}

std::string UnpackTest::withWork(std::string text) const {
    // For work "/tmp/m/work", %HERE% becomes "/tmp/m/work/", or "Z:\tmp\m\work\" under Wine;
    // %WORK% stays the host path.
    std::string here = (windowsProgram() ? "Z:" : "") + work + "/";
    if (windowsProgram()) std::replace(here.begin(), here.end(), '/', '\\');
    replaceAll(text, "%WORK%", work);
    replaceAll(text, "%HERE%", here);
    return text;
}

std::set<std::string> UnpackTest::filesOnMachine() const {
    std::set<std::string> files;
    for (const std::string& root : {work, driveC()}) {
        // A root that does not exist, such as drive C when nothing was written to it, adds
        // nothing. Only files are listed, so before and after sets compare what was written.
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (!entry.is_directory()) files.insert(entry.path().string());
    }
    return files;
}

}  // namespace unpacktest
