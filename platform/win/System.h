// System: the platform and the user, the environment, the program's own
// path and parameters, the beep, the end of the process, and the counter
// that numbers what is recorded in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win {

enum class Platform { Win9x = 1, WinNT = 2 };
std::optional<Platform> platformId();
// Membership of the local Administrators group (always true on 9x).
bool isAdministratorMember();
std::string environmentVariable(const std::string& name);  // "" when unset
// The user's time separator (the locale's; ":" in German).
std::string timeSeparator();
std::optional<std::string> computerName();
std::optional<std::string> userName();
// The running program's own path.
std::string moduleFileName();
// The process's parameters, parameter 0 being moduleFileName().
std::vector<std::string> commandLine();
void setCommandLine(int argc, char** argv);

void messageBeep();
// Ends the process at once (no form closes, nothing saved) after the hooks
// registered here have run, newest first.
[[noreturn]] void exitProcess(int code);
void addExitHook(void (*hook)(int code));

// The next number of one counter for the process, from 1: the user
// interface's transcript and pictures draw their numbers from it, so what
// they record stands in one order.
uint64_t nextSequenceNumber();

}  // namespace win
