// Processes: starting a program, waiting for it, its exit code, ending it.
#pragma once

#include <cstdint>
#include <string>

namespace win {

enum class ProcessHandle : uint32_t { None = 0 };
enum WaitResult : uint32_t {
    WAIT_OBJECT_0 = 0,
    WAIT_TIMEOUT = 258,
    WAIT_FAILED = 0xFFFFFFFFu,
};
constexpr uint32_t STILL_ACTIVE = 259;
// Starts a command line as Windows does without an application name: a
// quoted first token names the program; otherwise the first blank-separated
// prefix that names an existing file, ".exe" appended to a prefix without
// extension (a name without directory is searched in the running program's
// directory, the current, System and Windows directories and the
// environment's PATH).  None with ERR_FILE_NOT_FOUND when no prefix names a
// file, ERR_BAD_EXE_FORMAT when the file is no program.
ProcessHandle createProcess(const std::string& commandLine, int showCmd);
// One wait of at most milliseconds.  WAIT_OBJECT_0 once the program has
// ended, WAIT_TIMEOUT, or WAIT_FAILED with the last error.
uint32_t waitForProcess(ProcessHandle process, uint32_t milliseconds);
// STILL_ACTIVE while the program runs.
bool processExitCode(ProcessHandle process, uint32_t& exitCode);
// Fails with ERR_ACCESS_DENIED for a program that has already ended.
bool terminateProcess(ProcessHandle process, uint32_t exitCode);
// Closes the process and thread handles; a running program goes on.
bool closeProcess(ProcessHandle process);

}  // namespace win
