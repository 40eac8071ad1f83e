// System directories, special folders, the Program Files directory and the
// Windows family, as the unit Tools reads them from the machine.
#include "Machine.h"
#include "MachineFixture.h"
#include "Tools.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using testsupport::MachineTest;

// The fixture adds nothing beyond the machine fixture.
class ToolsSystem : public MachineTest {};

// This path lies below HKEY_LOCAL_MACHINE and is paired with RegRoot::LocalMachine in every call.
const char kCurrentVersion[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Writes ProgramFilesDir as an administrator would; 0 on success.
uint32_t SetProgramFilesDir(const std::string& dir) {
    // The key is opened with both flags set. A nonzero status from opening is returned unchanged,
    // and the write is then skipped.
    const uint32_t opened = win::regOpenKey(win::RegRoot::LocalMachine, kCurrentVersion, true, true);
    return opened ? opened : win::regWriteString(win::RegRoot::LocalMachine, kCurrentVersion, "ProgramFilesDir", dir);
}

TEST_F(ToolsSystem, WindowsAndSystemDirectoriesComeWithoutBackslash) {
    // The configured directories come back as written, without a trailing backslash. Empty
    // settings give empty strings rather than a default.
    setMachineIni("[Machine]\nWindowsDir=D:\\WINNT\nSystemDir=D:\\WINNT\\system32\n");
    EXPECT_EQ(GetWindowsDir(), "D:\\WINNT");
    EXPECT_EQ(GetSystemDir(), "D:\\WINNT\\system32");

    setMachineIni("[Machine]\nWindowsDir=\nSystemDir=\n");
    EXPECT_EQ(GetWindowsDir(), "");
    EXPECT_EQ(GetSystemDir(), "");
}

TEST_F(ToolsSystem, WindowsFamily) {
    setMachineIni("[Machine]\nFamily=NT\n");
    EXPECT_TRUE(IsWindowsNT());
    setMachineIni("[Machine]\nFamily=9x\n");
    EXPECT_FALSE(IsWindowsNT());
}

// -------------------------------------------------------- GetProgramFilesDir

TEST_F(ToolsSystem, ProgramFilesDirComesFromTheRegistryAndSurvivesReopening) {
    ASSERT_EQ(SetProgramFilesDir("E:\\Programs"), 0u);
    // The read follows a reload of the machine, so the written value must outlast that reload.
    win::machine::reload();
    EXPECT_EQ(GetProgramFilesDir(), "E:\\Programs");
}

struct ProgramFilesCase {
    const char* machine;  // [Machine] lines
    bool valueSet;
    const char* expected;
};

TEST_F(ToolsSystem, ProgramFilesDirFallsBackToTheWindowsDrive) {
    // Without a usable value, the result is "Programme" on the Windows directory's drive: D:\WINNT
    // gives D:\Programme, and an empty Windows directory gives C:. The third case sets the value
    // and still falls back, because an NT user who is no administrator cannot open the key fully.
    const ProgramFilesCase cases[] = {
        {"WindowsDir=D:\\WINNT\n", false, "D:\\Programme"},
        {"WindowsDir=C:\\WINDOWS\nFamily=9x\n", false, "C:\\Programme"},
        // Full access to the machine key is refused to an NT user who is no
        // administrator, even where the value exists.
        {"WindowsDir=D:\\WINNT\nAdministrator=0\n", true, "D:\\Programme"},
        {"WindowsDir=\n", false, "C:\\Programme"},
    };
    for (const ProgramFilesCase& c : cases) {
        // The empty ini gives default rights for setting up the registry; the case's own ini
        // applies only afterwards.
        setMachineIni("");  // an administrator sets the registry up
        if (c.valueSet)
            ASSERT_EQ(SetProgramFilesDir("D:\\Program Files"), 0u);
        else
            win::regDeleteValue(win::RegRoot::LocalMachine, kCurrentVersion, "ProgramFilesDir");
        setMachineIni(std::string("[Machine]\n") + c.machine);
        EXPECT_EQ(GetProgramFilesDir(), c.expected) << c.machine;
    }
}

TEST_F(ToolsSystem, ProgramFilesDirOfAnotherTypeIsNoDirectory) {
    setMachineIni("[Machine]\nWindowsDir=D:\\WINNT\n");
    ASSERT_EQ(win::regOpenKey(win::RegRoot::LocalMachine, kCurrentVersion, true, true), 0u);
    // A DWORD under the same name is no string, so the fallback D:\Programme applies.
    ASSERT_EQ(win::regWriteDword(win::RegRoot::LocalMachine, kCurrentVersion, "ProgramFilesDir", 7), 0u);
    EXPECT_EQ(GetProgramFilesDir(), "D:\\Programme");
}

// ----------------------------------------------------------- special folders

struct FolderCase {
    // These are lines of the form number=path, one per folder id.
    const char* folders;  // [SpecialFolders] lines
    const char* programs;
    const char* startup;
    const char* desktop;
};

// Programs, startup and desktop try ids 23, 24 and 25 first, then 2, 7 and 16, and desktop alone
// falls back further to 0. Empty values fall through to the next id, and when every candidate is
// empty the result is "".
TEST_F(ToolsSystem, SpecialFoldersPreferAllUsersAndFallBack) {
    // An empty value: the folder does not resolve.
    const FolderCase cases[] = {
        {"23=C:\\All\\Programme\n2=C:\\Me\\Programme\n24=C:\\All\\Autostart\n7=C:\\Me\\Autostart\n"
         "25=C:\\All\\Desktop\n16=C:\\Me\\Desktop\n0=C:\\Desktop\n",
         "C:\\All\\Programme", "C:\\All\\Autostart", "C:\\All\\Desktop"},
        {"2=C:\\Me\\Programme\n7=C:\\Me\\Autostart\n16=C:\\Me\\Desktop\n0=C:\\Desktop\n", "C:\\Me\\Programme",
         "C:\\Me\\Autostart", "C:\\Me\\Desktop"},
        {"2=\n7=\n16=\n0=C:\\Desktop\n", "", "", "C:\\Desktop"},
        {"2=\n7=\n16=\n0=\n", "", "", ""},
    };
    for (const FolderCase& c : cases) {
        setMachineIni(std::string("[Machine]\nFamily=9x\n[SpecialFolders]\n") + c.folders);
        EXPECT_EQ(GetProgramsFolder(), c.programs) << c.folders;
        EXPECT_EQ(GetStartupFolder(), c.startup) << c.folders;
        EXPECT_EQ(GetDesktopFolder(), c.desktop) << c.folders;
    }
}

TEST_F(ToolsSystem, NineXHasNoCommonFoldersByDefault) {
    setMachineIni("[Machine]\nFamily=9x\n");
    // Without [SpecialFolders] entries, 9x leaves folder 23 empty, so the programs folder is
    // folder 2. Under NT it is folder 23, and both are non-empty defaults.
    EXPECT_EQ(GetSpecialFolder(23), "");
    EXPECT_EQ(GetProgramsFolder(), GetSpecialFolder(2));
    EXPECT_NE(GetProgramsFolder(), "");
    setMachineIni("[Machine]\nFamily=NT\n");
    EXPECT_EQ(GetProgramsFolder(), GetSpecialFolder(23));
    EXPECT_NE(GetProgramsFolder(), "");
}

}  // namespace
