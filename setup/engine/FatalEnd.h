// The end of the installer on an error it cannot recover from.
#pragma once

#include <initializer_list>
#include <string>

// The caption of every box about such an error, also of those after which
// the user may still choose to go on.
inline constexpr const char* kFatalCaption = "Nicht behebbarer Fehler !";

// A beep (unless the caller gave it already, before something else it
// shows), the stop box, the lines for the install log (none when there is
// no log yet), and the end of the process with exit code 1.
[[noreturn]] void FatalEnd(const std::string& text, const std::string& logFile = {},
                           std::initializer_list<std::string> logLines = {}, bool beep = true);
