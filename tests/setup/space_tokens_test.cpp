// Directory tokens and chosen directories: ResolveDirPlaceholder,
// GroupBelongsToType and StripKillSubDir on the main form's members.
#include "pages_fixture.h"

#include <gtest/gtest.h>

namespace pagestest {
namespace {

// Tests three helpers of the main form against the directories set in SetUp. ResolveDirPlaceholder
// maps a directory token to one of five directories or to its drive root, and GroupBelongsToType
// reads a group's character in m_pclGroupTypeSelect. StripKillSubDir cuts one configured trailing
// directory and stores the cleaned name list back into m_sKillSubDirsText. Each test runs one call
// per row of a case table.
class Tokens : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        frmInstall->m_sSetupDir = "D:\\CD\\";
        frmInstall->m_sNetworkDir = "F:\\Daten\\";
        frmInstall->m_sProgramDir = "C:\\Programme\\Demo\\";
        frmInstall->m_sSystemDir = "C:\\WINNT\\system32";  // normalised on the way out
        frmInstall->m_sWindowsDir = "E:\\WINNT\\";
    }
};

struct TokenCase {
    const char* text;
    const char* expected;
};

TEST_F(Tokens, ResolveDirPlaceholderComparesTheWholeTextWithoutCase) {
    // Only the whole text, compared without case, is a token. Drive tokens give the first three
    // characters, as in "D:\", and the system directory gains its trailing backslash. Text with a
    // space, an unclosed token, or <SYSTEM_DRIVE> (not in the set) falls back to the program
    // directory.
    const TokenCase cases[] = {
        {"<SETUP_DIR>", "D:\\CD\\"},
        {"<SETUP_DRIVE>", "D:\\"},
        {"<NETWORK_DIR>", "F:\\Daten\\"},
        {"<NETWORK_DRIVE>", "F:\\"},
        {"<PROGRAM_DIR>", "C:\\Programme\\Demo\\"},
        {"<program_dir>", "C:\\Programme\\Demo\\"},
        {"<PROGRAM_DRIVE>", "C:\\"},
        {"<SYSTEM_DIR>", "C:\\WINNT\\system32\\"},
        {"<Windows_Dir>", "E:\\WINNT\\"},
        {"<WINDOWS_DRIVE>", "E:\\"},
        // No token: the program directory.
        {" <WINDOWS_DIR>", "C:\\Programme\\Demo\\"},
        {"<WINDOWS_DIR> ", "C:\\Programme\\Demo\\"},
        {"<WINDOWS_DIR", "C:\\Programme\\Demo\\"},
        {"<SYSTEM_DRIVE>", "C:\\Programme\\Demo\\"},
        {"", "C:\\Programme\\Demo\\"},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(ResolveDirPlaceholder(*frmInstall, c.text), c.expected) << c.text;
}

TEST_F(Tokens, DriveTokenOfAnEmptyDirectoryIsTheCurrentDriveRootLikeItsDirToken) {
    // With both directories empty, their tokens, their drive tokens and the fallback for "other"
    // all give "\".
    frmInstall->m_sProgramDir = "";
    frmInstall->m_sNetworkDir = "";
    for (const char* text : {"<PROGRAM_DRIVE>", "<PROGRAM_DIR>", "<NETWORK_DRIVE>", "<NETWORK_DIR>", "other"})
        EXPECT_EQ(ResolveDirPlaceholder(*frmInstall, text), "\\") << text;
}

TEST_F(Tokens, GroupBelongsToATypeByItsMaskCharacter) {
    frmInstall->m_pclGroupTypeSelect = std::make_unique<TStringList>();
    for (const char* mask : {"101", "1", "", "x1"}) frmInstall->m_pclGroupTypeSelect->Add(mask);
    struct Case {
        int group, type;
        bool belongs;
    };
    // The type index picks a character of the group's mask: "101" admits types 0 and 2; type 3
    // lies past its end. An empty mask admits nothing, and "x1" admits only type 1.
    const Case cases[] = {
        {0, 0, true},  {0, 1, false}, {0, 2, true}, {0, 3, false},  // beyond the mask
        {1, 0, true},  {1, 1, false},                               // a short mask leaves the group out
        {2, 0, false},                                              // an empty mask
        {3, 0, false}, {3, 1, true},                                // only "1" counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupBelongsToType(*frmInstall, c.group, c.type), c.belongs) << c.group << "/" << c.type;
}

struct StripCase {
    const char* names;
    const char* dir;
    const char* expected;
};

TEST_F(Tokens, StripKillSubDirCutsOneConfiguredTrailingDirectory) {
    // Names are split at commas and stripped of spaces, quotes and slashes, then matched without
    // case against the last directory. The result ends in one backslash, doubled backslashes
    // collapse, and only one directory is cut, so "Daten\BIN" loses just BIN.
    const StripCase cases[] = {
        {"BIN, Daten", "C:\\App\\bin", "C:\\App\\"},
        {"BIN, Daten", "C:\\App\\Daten\\BIN\\", "C:\\App\\Daten\\"},  // one cut only
        {"BIN, Daten", "C:\\App\\BIN\\Daten\\", "C:\\App\\BIN\\"},
        {"BIN, Daten", "C:\\App", "C:\\App\\"},
        {"BIN, Daten", "C:\\\\App\\\\bin\\\\", "C:\\App\\"},
        {"\"BIN\", '/Daten/', \\x\\", "C:\\App\\x", "C:\\App\\"},
        // A name must be the whole last directory below another one.
        {"bin", "C:\\Tools\\Robin\\", "C:\\Tools\\Robin\\"},
        {"bin", "bin\\", "bin\\"},
        {"bin", "C:\\", "C:\\"},
        // An empty name matches first and leaves the directory as it is.
        {",BIN", "C:\\App\\bin", "C:\\App\\bin\\"},
        {"Daten,,BIN", "C:\\App\\bin", "C:\\App\\bin\\"},
        {"BIN,,Daten", "C:\\App\\bin", "C:\\App\\"},
        // Nothing configured: the directory as it came.
        {"", "C:\\App", "C:\\App"},
        {" \\ / \" '", "C:\\App\\BIN", "C:\\App\\BIN"},
    };
    for (const StripCase& c : cases) {
        frmInstall->m_sKillSubDirsText = c.names;
        // Names are tried in list order and the first match wins. An empty name matches at once,
        // so ",BIN" only adds the backslash while "BIN,,Daten" cuts BIN first. When the cleaned
        // text is empty, the directory comes back untouched, without a backslash.
        EXPECT_EQ(StripKillSubDir(*frmInstall, c.dir), c.expected) << c.names << " / " << c.dir;
    }
}

TEST_F(Tokens, StripKillSubDirKeepsTheCleanedNames) {
    frmInstall->m_sKillSubDirsText = " \"BIN\" , '/Daten/' ";
    StripKillSubDir(*frmInstall, "C:\\App");
    // The cleaned names are joined by bare commas.
    EXPECT_EQ(frmInstall->m_sKillSubDirsText, "BIN,Daten");
}

}  // namespace
}  // namespace pagestest
