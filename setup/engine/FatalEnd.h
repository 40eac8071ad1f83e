// The end of the installer on an error it cannot recover from.
#pragma once

#include <initializer_list>
#include <string>

// The caption of every box about such an error, also of those after which
// the user may still choose to go on.
inline constexpr const char* kFatalCaption = "Nicht behebbarer Fehler !";

// What the end shows and writes, in order.  A caller that beeped already,
// before something else it shows, leaves the beep out.
enum class FatalSteps { beepBoxLog, boxLog, logBox };

// The stop box with the text, the lines for the install log (none when there
// is no log yet), and the end of the process with exit code 1.
[[noreturn]] void FatalEnd(const std::string& text, const std::string& logFile = {},
                           std::initializer_list<std::string> logLines = {}, FatalSteps steps = FatalSteps::beepBoxLog);
