// The installer's one fatal end: which of beep, box and log lines it gives,
// in which order, and the exit code.
#include "FatalEnd.h"
#include "Forms.h"
#include "MachineFixture.h"
#include "headless/ScriptedUser.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

struct FatalEndCase {
    const char* name;
    FatalSteps steps;
    const char* shown;  // the transcript up to the exit, as a pattern
    bool loggedBeforeBox;
};

class FatalEndSteps : public testsupport::MachineTest, public ::testing::WithParamInterface<FatalEndCase> {
protected:
    std::string hostLog() const { return driveC() + "/INSTALL.LOG"; }

    // Runs the end in a child whose user answers the box as the script says.
    void endWith(const std::string& script, const std::function<bool(int)>& status, const char* shown) const {
        EXPECT_EXIT(
            {
                Application->SetDisplay(forms::headless::ScriptedUser::fromText(script, ""));
                FatalEnd("Abbruch !", "C:\\INSTALL.LOG", {"eins", "zwei"}, GetParam().steps);
            },
            status, shown);
    }
};

TEST_P(FatalEndSteps, ShowsItsStepsAndEndsWithCode1) {
    endWith("box OK", testing::ExitedWithCode(1), GetParam().shown);
    const std::string log = testsupport::readHostFile(hostLog());
    EXPECT_THAT(log, ::testing::MatchesRegex(".* - eins\r\n.* - zwei\r\n"));
}

// A user that never answers the box ends the run there: the log then holds
// only what came before the box.
TEST_P(FatalEndSteps, WritesTheLogBeforeOrAfterTheBox) {
    endWith("", testing::ExitedWithCode(2), "");
    EXPECT_EQ(std::filesystem::exists(hostLog()), GetParam().loggedBeforeBox);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FatalEndSteps,
    ::testing::Values(
        FatalEndCase{"BeepBoxLog", FatalSteps::beepBoxLog,
                     "beep\n[0-9]+ box style=16 caption=\"Nicht behebbarer Fehler !\" text=\"Abbruch !\".*exit 1",
                     false},
        FatalEndCase{"BoxLog", FatalSteps::boxLog, "^[0-9]+ box style=16 caption=\"Nicht behebbarer Fehler !\"", false},
        FatalEndCase{"LogBox", FatalSteps::logBox, "^[0-9]+ box style=16 caption=\"Nicht behebbarer Fehler !\"", true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
