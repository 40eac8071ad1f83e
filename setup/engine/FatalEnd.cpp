#include "FatalEnd.h"

#include "Dialogs.h"
#include "Forms.h"
#include "InstallLog.h"
#include "Win.h"

void FatalEnd(const std::string& text, const std::string& logFile, std::initializer_list<std::string> logLines,
              bool beep) {
    if (beep) MessageBeep(0);
    Application->MessageBox(text, kFatalCaption, MB_OK | MB_ICONSTOP);
    for (const std::string& line : logLines) WriteLogLine(line, logFile);
    win::exitProcess(1);
}
