// File and directory routines of the unit Tools against a machine folder:
// full file names, deleting and counting by mask, creating directories.
#include "Forms.h"
#include "MachineFixture.h"
#include "Tools.h"
#include "Win.h"
#include "headless/ScriptedUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both helpers take a path below drive C: with forward slashes and reach the host folder behind it
// directly, so files can be set up and checked without going through the routines under test.
class ToolsFiles : public testsupport::MachineTest {
protected:
    // A host file on drive C:, given by its path below the drive's folder.
    void seed(const std::string& relative, const std::string& content = "x") {
        testsupport::writeHostFile(driveC() + "/" + relative, content);
    }
    bool hostExists(const std::string& relative) const { return fs::exists(driveC() + "/" + relative); }
};

// ------------------------------------------------------------ FullFileName

TEST_F(ToolsFiles, FullFileNameResolvesTheDirectoryPartOnly) {
    // C:\SETUP must exist before it can become the current directory, and CD below it lets the
    // relative forms resolve to an existing folder.
    fs::create_directories(driveC() + "/SETUP/CD");
    ASSERT_TRUE(win::setCurrentDirectory("C:\\SETUP"));
    // Traced against the current directory C:\SETUP: "C:CD\SETUP.EXE" and "CD\SETUP.EXE" both join
    // it with CD. Of the three ".." steps from C:\SETUP\CD, the first reaches C:\SETUP, the second
    // C:\, and the third stays at C:\.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\SETUP\\SETUP.EXE", "C:\\SETUP\\SETUP.EXE"},
        {"C:CD\\SETUP.EXE", "C:\\SETUP\\CD\\SETUP.EXE"},
        {"CD\\SETUP.EXE", "C:\\SETUP\\CD\\SETUP.EXE"},
        {"C:\\SETUP\\CD\\..\\..\\..\\SETUP.EXE", "C:\\SETUP.EXE"},  // never above the root
        // The drive's current directory and the name, not glued together.
        {"C:SETUP.EXE", "C:\\SETUP\\SETUP.EXE"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(FullFileName(path), expected) << path;
}

TEST_F(ToolsFiles, FullFileNameKeepsAPathItCannotConvert) {
    // 3 + 300 + 1 + 9 gives 313 characters, more than the conversion accepts, so the input must
    // come back unchanged rather than empty.
    const std::string tooLong = "C:\\" + std::string(300, 'd') + "\\SETUP.EXE";
    EXPECT_EQ(FullFileName(tooLong), tooLong);
}

// ------------------------------------------------------- DeleteFilesByMask

TEST_F(ToolsFiles, DeleteByMaskWithoutMatchIsTrue) {
    // WORK holds only the subdirectory SUB, so "*.*" matches nothing. A missing directory is also
    // no match and likewise gives true.
    fs::create_directories(driveC() + "/WORK/SUB");
    EXPECT_TRUE(DeleteFilesByMask("C:\\WORK\\*.*"));
    EXPECT_TRUE(DeleteFilesByMask("C:\\MISSING\\*.*"));
    EXPECT_TRUE(hostExists("WORK/SUB")) << "directories are never matched";
}

// Host names in mixed case are searched with a mask in another case, down to the drive letter.
// Both counting and deleting match a.tmp and B.Tmp, while keep.log fails on its extension.
TEST_F(ToolsFiles, DeleteByMaskMatchesWithoutCase) {
    seed("Work/a.tmp");
    seed("Work/B.Tmp");
    seed("Work/keep.log");
    EXPECT_EQ(CountFilesByMask("c:\\WORK\\*.TMP"), 2);
    EXPECT_TRUE(DeleteFilesByMask("c:\\WORK\\*.TMP"));
    EXPECT_FALSE(hostExists("Work/a.tmp"));
    EXPECT_FALSE(hostExists("Work/B.Tmp"));
    EXPECT_TRUE(hostExists("Work/keep.log"));
}

// The outcome relies on the search visiting A, B and C in that order: A goes, B fails and ends the
// call, and C is never reached.
TEST_F(ToolsFiles, DeleteByMaskStopsAtAReadOnlyFile) {
    seed("WORK/A.TMP");
    seed("WORK/B.TMP");
    seed("WORK/C.TMP");
    ASSERT_TRUE(win::setFileAttributes("C:\\WORK\\B.TMP", win::ATTR_READONLY));

    EXPECT_FALSE(DeleteFilesByMask("C:\\WORK\\*.*"));
    EXPECT_FALSE(hostExists("WORK/A.TMP")) << "deleted before the failure";
    EXPECT_TRUE(hostExists("WORK/B.TMP")) << "read-only: not deleted, even as root";
    EXPECT_TRUE(hostExists("WORK/C.TMP")) << "the search ended at the failure";
    // Afterwards B and C remain, and both are counted.
    EXPECT_EQ(CountFilesByMask("C:\\WORK\\*.*"), 2) << "read-only files are matched";
}

TEST_F(ToolsFiles, DeleteByMaskStopsAtAFileInUse) {
    seed("WORK/A.TMP");
    seed("WORK/B.TMP");
    // The [InUse] entry marks A.TMP as in use. As A comes first, the call fails there and B is
    // never deleted.
    setMachineIni("[InUse]\nC:\\WORK\\A.TMP=1\n");
    EXPECT_FALSE(DeleteFilesByMask("C:\\WORK\\*.TMP"));
    EXPECT_TRUE(hostExists("WORK/A.TMP"));
    EXPECT_TRUE(hostExists("WORK/B.TMP"));
    EXPECT_FALSE(win::copyFile("C:\\WORK\\B.TMP", "C:\\WORK\\A.TMP", false)) << "no copy onto it either";
}

TEST_F(ToolsFiles, DeleteByMaskWithoutDirectoryStaysInTheCurrentDirectory) {
    // The same names in the root and in the current directory: only the
    // files the search found are deleted.
    seed("A.TMP", "root");
    seed("B.TMP", "root");
    seed("WORK/A.TMP");
    seed("WORK/B.TMP");
    seed("WORK/C.DAT");
    // A mask without a directory is taken relative to this current directory, not to the root
    // where files of the same names lie.
    ASSERT_TRUE(win::setCurrentDirectory("C:\\WORK"));

    // The count is two because only WORK\A.TMP and WORK\B.TMP match. C.DAT fails on its extension,
    // and the root files lie outside the searched directory.
    EXPECT_EQ(CountFilesByMask("*.TMP"), 2);
    EXPECT_TRUE(DeleteFilesByMask("*.TMP"));
    EXPECT_FALSE(hostExists("WORK/A.TMP"));
    EXPECT_FALSE(hostExists("WORK/B.TMP"));
    EXPECT_TRUE(hostExists("WORK/C.DAT"));
    EXPECT_TRUE(hostExists("A.TMP"));
    EXPECT_TRUE(hostExists("B.TMP"));
}

TEST_F(ToolsFiles, DeleteByMaskDeletesWhereItSearched) {
    fs::create_directories(driveC() + "/WORK");
    ASSERT_TRUE(win::setCurrentDirectory("C:\\WORK"));
    // These are four spellings of C:\WORK: drive-relative, forward slashes, rooted with a doubled
    // backslash, and up one level and back. Each pass seeds both files again, since the previous
    // pass deleted the one in WORK.
    for (const char* mask : {"C:*.TMP", "C:/WORK/*.TMP", "\\WORK\\\\*.TMP", "..\\WORK\\*.TMP"}) {
        seed("A.TMP", "root");
        seed("WORK/A.TMP");
        EXPECT_TRUE(DeleteFilesByMask(mask)) << mask;
        EXPECT_FALSE(hostExists("WORK/A.TMP")) << mask;
        EXPECT_TRUE(hostExists("A.TMP")) << mask;
    }
}

TEST_F(ToolsFiles, DeleteByMaskNeverLeavesTheDrive) {
    seed("A.TMP");
    testsupport::writeHostFile(machineDir + "/drives/OUTSIDE.TMP", "outside");
    // The two ".." steps stop at the drive root, so only C:\A.TMP matches. The file in the host's
    // drives folder, outside the drive's own folder, survives.
    EXPECT_TRUE(DeleteFilesByMask("C:\\..\\..\\*.TMP"));
    EXPECT_FALSE(hostExists("A.TMP"));
    EXPECT_TRUE(fs::exists(machineDir + "/drives/OUTSIDE.TMP"));
}

// --------------------------------------------------------- CountFilesByMask

TEST_F(ToolsFiles, CountByMaskCountsFilesOfEveryAttributeButNoDirectories) {
    seed("DATA/PLAIN.DAT");
    seed("DATA/HIDDEN.DAT");
    seed("DATA/SYSTEM.DAT");
    // A directory whose name fits "*.DAT" is still not counted.
    fs::create_directories(driveC() + "/DATA/SUB.DAT");
    ASSERT_TRUE(win::setFileAttributes("C:\\DATA\\HIDDEN.DAT", win::ATTR_HIDDEN));
    ASSERT_TRUE(win::setFileAttributes("C:\\DATA\\SYSTEM.DAT", win::ATTR_SYSTEM | win::ATTR_ARCHIVE));

    // Hidden and system files are counted along with the plain one, giving three for either mask.
    // An exact name gives one, and a missing directory gives zero rather than an error.
    EXPECT_EQ(CountFilesByMask("C:\\DATA\\*.DAT"), 3);
    EXPECT_EQ(CountFilesByMask("C:\\DATA\\*.*"), 3);
    EXPECT_EQ(CountFilesByMask("C:\\DATA\\PLAIN.DAT"), 1);
    EXPECT_EQ(CountFilesByMask("C:\\DATA\\*.XYZ"), 0);
    EXPECT_EQ(CountFilesByMask("C:\\NOWHERE\\*.*"), 0);
}

// ------------------------------------------------------------ MakeDirectory

TEST_F(ToolsFiles, MakeDirectoryCreatesThreeLevelsAndKeepsTheCurrentDirectory) {
    // The host folder is "Base" while the call names "BASE", so the new levels must be created
    // inside the existing folder instead of in a second one.
    fs::create_directories(driveC() + "/Base");
    fs::create_directories(driveC() + "/ELSEWHERE");
    ASSERT_TRUE(win::setCurrentDirectory("C:\\ELSEWHERE"));

    MakeDirectory("C:\\BASE\\One\\Two\\Three\\", true);
    EXPECT_TRUE(win::directoryExists("C:\\BASE\\ONE\\TWO\\THREE"));
    EXPECT_TRUE(fs::is_directory(driveC() + "/Base/One/Two/Three")) << "into the existing folder, its case kept";
    EXPECT_EQ(win::currentDirectory(), "C:\\ELSEWHERE");

    MakeDirectory("C:\\BASE\\ONE", true);  // exists: nothing to do
    EXPECT_EQ(win::currentDirectory(), "C:\\ELSEWHERE");
}

TEST_F(ToolsFiles, MakeDirectoryStaysOnTheDrive) {
    // The ".." steps stop at the drive root, so ESCAPE\SUB is created directly on drive C:.
    // Nothing appears in the machine folder or beside the drive.
    MakeDirectory("C:\\..\\..\\ESCAPE\\SUB", true);
    EXPECT_TRUE(hostExists("ESCAPE/SUB"));
    EXPECT_FALSE(fs::exists(machineDir + "/ESCAPE"));
    EXPECT_FALSE(fs::exists(machineDir + "/drives/ESCAPE"));
}

TEST_F(ToolsFiles, MakeDirectoryBeyondThePathLimitStopsAtTheLimit) {
    fs::create_directories(driveC() + "/HERE");
    ASSERT_TRUE(win::setCurrentDirectory("C:\\HERE"));
    // "C:\LONG" has 7 characters and each "\LEVEL" adds 6, so the loop stops at 49 levels and 301
    // characters.
    std::string path = "C:\\LONG";
    while (path.size() < 300) path += "\\LEVEL";
    MakeDirectory(path, true);
    EXPECT_FALSE(win::directoryExists(path));
    // 7 + 6 × 40 is 247 characters: C:\LONG with its first 40 levels must exist even though the
    // whole path does not.
    EXPECT_TRUE(win::directoryExists(path.substr(0, 7 + 6 * 40)));  // the levels below the limit
    EXPECT_EQ(win::currentDirectory(), "C:\\HERE");
}

TEST_F(ToolsFiles, MakeDirectoryWithoutDriveIsIgnoredWhenNotFatal) {
    const std::string before = win::currentDirectory();
    // A network path and a bare name carry no drive letter. With the second argument false, both
    // calls return and leave the current directory as it was.
    MakeDirectory("\\\\server\\share\\dir", false);
    MakeDirectory("X", false);
    EXPECT_EQ(win::currentDirectory(), before);
}

TEST_F(ToolsFiles, MakeDirectoryWithoutDriveEndsTheProcessWhenFatal) {
    // EXPECT_EXIT runs the block in a child process, where the scripted user answers the box with
    // OK. The pattern must find the beep, the box and exit code 1 on the child's error output.
    // Each backslash of the path is doubled twice, once for C++ and once for the regular
    // expression, so eight in the source match the two of "\\server".
    EXPECT_EXIT(
        {
            Application->SetDisplay(forms::headless::ScriptedUser::fromText("box OK", ""));
            MakeDirectory("\\\\server\\share\\dir", true);
        },
        testing::ExitedWithCode(1),
        "beep.*box style=16 caption=\"Nicht behebbarer Fehler !\" "
        "text=\"Kein Laufwerksbezeichner im Pfad: <\\\\\\\\server\\\\share\\\\dir>, Abbruch !\".*exit 1");
}

}  // namespace
