/*
 * Shows a stop box and ends the process with exit code 1, writing the given install-log lines
 * before the box for logBox and after it otherwise.
 */
#include "FatalEnd.h"

#include "Dialogs.h"
#include "Forms.h"
#include "InstallLog.h"
#include "Win.h"

void FatalEnd(const std::string& text, const std::string& logFile, std::initializer_list<std::string> logLines,
              FatalSteps steps) {
    const auto writeLog = [&] {
        for (const std::string& line : logLines) WriteLogLine(line, logFile);
    };
    if (steps == FatalSteps::logBox) writeLog();
    if (steps == FatalSteps::beepBoxLog) MessageBeep(0);
    Application->MessageBox(text, kFatalCaption, MB_OK | MB_ICONSTOP);
    if (steps != FatalSteps::logBox) writeLog();
    win::exitProcess(1);
}
