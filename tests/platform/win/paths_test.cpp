// Windows path rules over the drive folders: case, separators, dots, the
// drive-relative forms, host paths and the path limit.
#include "Machine.h"
#include "MachineFixture.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::MachineTest;

class WinPaths : public MachineTest {
protected:
    std::string machineIni() const override { return "[Drive D]\nType=fixed\nFolder=drives/D\nCurrentDir=\\Work\n"; }
    std::string driveD() const { return machineDir + "/drives/D"; }
};

// The host entries are written in mixed case; every spelling below differs from them only in
// letter case, slash kind or doubled separators, and each must reach the same file and read its
// five bytes.
TEST_F(WinPaths, ComponentsMatchTheHostEntriesWithoutCase) {
    testsupport::writeHostFile(driveC() + "/Program Files/Brimlund/ReadMe.Txt", "hello");
    const char* spellings[] = {
        "C:\\Program Files\\Brimlund\\ReadMe.Txt",
        "c:\\PROGRAM FILES\\brimlund\\README.TXT",
        "C:/program files/BRIMLUND/readme.txt",
        "C:\\Program Files\\\\Brimlund//ReadMe.Txt",
    };
    for (const char* path : spellings) {
        EXPECT_TRUE(win::fileExists(path)) << path;
        std::string content;
        EXPECT_TRUE(win::readWholeFile(path, content)) << path;
        EXPECT_EQ(content, "hello") << path;
    }
    // Directory lookup ignores case as well, and fileExists stays false for a path that resolves
    // to a directory.
    EXPECT_TRUE(win::directoryExists("C:\\PROGRAM FILES\\BRIMLUND"));
    EXPECT_FALSE(win::fileExists("C:\\PROGRAM FILES\\BRIMLUND")) << "a directory is no file";
}

// Entries that differ only in case: the name means one that is there, as
// the directory changes under the layer's eyes.
TEST_F(WinPaths, ANameOfSeveralSpellingsMeansOneThatIsThere) {
    const std::string dir = driveC() + "/S/";
    // Returns the last component of the host path the layer picks for C:\S\One.Txt, which shows
    // which case variant the name was resolved to.
    const auto entry = [] {
        const std::string host = win::machine::hostPath("C:\\S\\One.Txt");
        return host.substr(host.rfind('/') + 1);
    };
    testsupport::writeHostFile(dir + "one.txt", "1");
    testsupport::writeHostFile(dir + "ONE.TXT", "2");
    // With both variants present, either may be chosen; the test only requires that the chosen one
    // exists.
    const std::string first = entry();
    ASSERT_TRUE(first == "one.txt" || first == "ONE.TXT") << first;
    const std::string other = first == "one.txt" ? "ONE.TXT" : "one.txt";
    // Removing the chosen entry must make the same name resolve to the survivor, so the choice is
    // made again on each lookup.
    fs::remove(dir + first);
    EXPECT_EQ(entry(), other);
    // Replacing onto the survivor's name, given in its own spelling, must leave that host spelling
    // in place.
    ASSERT_TRUE(win::writeWholeFile("C:\\S\\NEU.TMP", "n"));
    ASSERT_TRUE(win::replaceFile("C:\\S\\NEU.TMP", "C:\\S\\" + other)) << "a rename over the other";
    EXPECT_EQ(entry(), other);
    // Once the last variant is gone, neither name exists, and NEU.TMP is gone too because the
    // replace consumed it.
    fs::remove(dir + other);
    EXPECT_FALSE(win::fileExists("C:\\S\\ONE.TXT"));
    EXPECT_FALSE(win::fileExists("C:\\S\\NEU.TMP"));
}

// Existing components resolve to the host's spelling, while new ones keep the caller's.
// C:\DATA\NeuDatei.TXT therefore lands in the existing Data folder as NeuDatei.TXT, and no DATA
// folder appears.
TEST_F(WinPaths, NewNamesGoIntoTheExistingFolderWithTheCallersSpelling) {
    fs::create_directories(driveC() + "/Data");
    ASSERT_TRUE(win::writeWholeFile("C:\\DATA\\NeuDatei.TXT", "x"));
    ASSERT_TRUE(win::createDirectory("c:\\data\\Sub"));
    EXPECT_TRUE(fs::is_regular_file(driveC() + "/Data/NeuDatei.TXT"));
    EXPECT_TRUE(fs::is_directory(driveC() + "/Data/Sub"));
    EXPECT_FALSE(fs::exists(driveC() + "/DATA"));
}

// One input for fullPathName and the exact text it must return.
struct FoldCase {
    const char* path;
    const char* full;
};

TEST_F(WinPaths, DotsBlanksAndParentsFoldOnTheTextAndStopAtTheRoot) {
    // C:\A is made current so that the relative inputs and a bare "C:" resolve against it.
    ASSERT_TRUE(win::createDirectory("C:\\A"));
    ASSERT_TRUE(win::setCurrentDirectory("C:\\A"));
    // Worked cases: "C:\A\B\..\C" drops B. ".." at a root stays there, so "C:\..\..\X" gives
    // "C:\X". Trailing dots and blanks are cut from each component, so ".. " acts as ".." and
    // "C:\A\.. \B" gives "C:\B". A trailing backslash is kept. "D:FILE" uses D's configured \Work.
    // Host paths fold the same way, mixed separators included.
    const FoldCase cases[] = {
        {"C:\\A\\B\\..\\C", "C:\\A\\C"},
        {"C:\\..\\..\\X", "C:\\X"},
        {"C:\\A\\.\\B", "C:\\A\\B"},
        {"C:\\NAME.", "C:\\NAME"},
        {"C:\\NAME. . ", "C:\\NAME"},
        {"C:\\DIR.\\FILE ", "C:\\DIR\\FILE"},
        {"C:\\A\\.. \\B", "C:\\B"},
        {"..\\..\\..\\Y", "C:\\Y"},
        {"C:\\A\\", "C:\\A\\"},
        {"C:", "C:\\A"},
        {"C:\\", "C:\\"},
        {"\\TOP", "C:\\TOP"},
        {"D:FILE", "D:\\Work\\FILE"},
        {"d:..\\..\\FILE", "D:\\FILE"},
        {"Q:REL", "Q:\\REL"},  // a drive never visited: its root
        {"/tmp/./x/../y", "/tmp/y"},
        {"/..\\..", "/"},
    };
    // value_or turns a missing result into visible text in the failure message instead of an empty
    // optional.
    for (const FoldCase& c : cases) EXPECT_EQ(win::fullPathName(c.path).value_or("<none>"), c.full) << c.path;
    // Empty input and a share path give no full path at all, not a fallback.
    EXPECT_FALSE(win::fullPathName(""));
    EXPECT_FALSE(win::fullPathName("\\\\server\\share\\x")) << "no shares on this machine";
}

TEST_F(WinPaths, ParentsAndTrailingDotsNeverReachOutsideTheDriveFolder) {
    // Both host files lie outside the drive folder and must stay unreachable from C:.
    testsupport::writeHostFile(machineDir + "/drives/SECRET.TXT", "outside");
    testsupport::writeHostFile(machineDir + "/SECRET.TXT", "outside");
    // Every form, "..." and ".. ." included, must map to SECRET.TXT directly under drive C's
    // folder. No file exists there yet, so the existence check and delete below fail.
    const char* escapes[] = {"C:\\..\\SECRET.TXT",  "C:\\..\\..\\SECRET.TXT", "C:\\A\\..\\..\\..\\SECRET.TXT",
                             "C:\\...\\SECRET.TXT", "C:\\.. .\\SECRET.TXT",   "C:/../../SECRET.TXT"};
    for (const char* path : escapes) {
        EXPECT_FALSE(win::fileExists(path)) << path;
        EXPECT_FALSE(win::deleteFile(path)) << path;
        EXPECT_EQ(win::machine::hostPath(path), driveC() + "/SECRET.TXT") << path;
    }
    // A write through an escaping path creates the file inside drive C and leaves the outside copy
    // untouched.
    EXPECT_TRUE(win::writeWholeFile("C:\\..\\..\\SECRET.TXT", "inside"));
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/SECRET.TXT"), "inside");
    EXPECT_EQ(testsupport::readHostFile(machineDir + "/SECRET.TXT"), "outside");
}

TEST_F(WinPaths, CurrentDirectoriesPerDrive) {
    fs::create_directories(driveC() + "/Setup/Cd");
    fs::create_directories(driveD() + "/Work");
    EXPECT_EQ(win::currentDirectory(), "C:\\") << "the program's drive, at its root";

    ASSERT_TRUE(win::setCurrentDirectory("setup"));
    EXPECT_EQ(win::currentDirectory(), "C:\\setup") << "spelled as it was set";
    // Switching to D lands on D's own current directory, \Work. C keeps C:\setup, which is why
    // "C:cd" still resolves there.
    ASSERT_TRUE(win::setCurrentDirectory("D:"));
    EXPECT_EQ(win::currentDirectory(), "D:\\Work") << "the drive's own current directory";
    EXPECT_EQ(win::fullPathName("C:cd").value_or(""), "C:\\setup\\cd");
    // A bare relative name now resolves against the current drive, D.
    EXPECT_EQ(win::fullPathName("x").value_or(""), "D:\\Work\\x");

    // A missing last component gives ERR_FILE_NOT_FOUND, while a missing parent gives
    // ERR_PATH_NOT_FOUND.
    EXPECT_FALSE(win::setCurrentDirectory("C:\\MISSING"));
    EXPECT_EQ(win::lastError(), win::ERR_FILE_NOT_FOUND);
    EXPECT_FALSE(win::setCurrentDirectory("C:\\MISSING\\DEEPER"));
    EXPECT_EQ(win::lastError(), win::ERR_PATH_NOT_FOUND);
    EXPECT_EQ(win::currentDirectory(), "D:\\Work") << "unchanged by a failure";
}

TEST_F(WinPaths, TheStartDirectoryIsTheConfiguredOne) {
    // setMachineIni replaces the whole configuration. With the program path on D, the start
    // directory is D's CurrentDir.
    setMachineIni("[Machine]\nProgramPath=D:\\SETUP.EXE\n[Drive D]\nFolder=drives/D\nCurrentDir=\\Work\n");
    EXPECT_EQ(win::currentDirectory(), "D:\\Work");
    // CurrentDrive picks C, which starts at its configured CurrentDir.
    setMachineIni("[Machine]\nCurrentDrive=C\n[Drive C]\nCurrentDir=\\WINDOWS\n");
    EXPECT_EQ(win::currentDirectory(), "C:\\WINDOWS");
}

TEST_F(WinPaths, HostPathsAndTheHostWorkingDirectory) {
    const std::string dir = machineDir + "/hostdir";
    testsupport::writeHostFile(dir + "/Member.Pak", "m");
    // Plain host paths also resolve without case, and a backslash before the last name is accepted
    // as a separator.
    EXPECT_TRUE(win::fileExists(dir + "/MEMBER.PAK"));
    EXPECT_TRUE(win::fileExists(dir + "\\member.pak")) << "a name appended with a backslash";

    // The process working directory is shared by the whole test binary, so it is saved here and
    // restored at the end.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    // After this call, the layer's current directory is the host's. Relative names then resolve on
    // the host, and "..\x" becomes the parent of dir plus "/x" with a forward slash.
    win::machine::useHostWorkingDirectory();
    EXPECT_EQ(win::currentDirectory(), fs::current_path().string());
    EXPECT_TRUE(win::fileExists("member.pak"));
    EXPECT_EQ(win::fullPathName("..\\x").value_or(""), fs::current_path().parent_path().string() + "/x");
    fs::current_path(before);
}

TEST_F(WinPaths, WindowsNamesAreUtf8OnTheHost) {
    ASSERT_TRUE(
        win::writeWholeFile("C:\\Gr\xFC\xDF"
                            "e.txt",
                            "x"));  // Grüße
    EXPECT_TRUE(fs::exists(driveC() + "/Gr\xC3\xBC\xC3\x9F"
                                      "e.txt"));
    // Case folding covers non-ASCII letters too.
    EXPECT_TRUE(
        win::fileExists("C:\\GR\xDC\xDF"
                        "E.TXT"))
        << "u-umlaut matched without case";
    // findFiles converts host names back to the code page, so the single match compares equal to
    // the bytes first written.
    const std::vector<win::FindData> found = win::findFiles("C:\\*.txt");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name,
              "Gr\xFC\xDF"
              "e.txt")
        << "back to the code page";
}

TEST_F(WinPaths, PathsOfTheLimitOrLongerAreRefused) {
    // dir is "C:\" plus 240 characters, 243 in all.
    const std::string dir = "C:\\" + std::string(240, 'd');
    ASSERT_TRUE(win::createDirectory(dir));
    // 259 - 243 - 1 = 15 characters, so fits is 243 + 1 + 15 = 259 long, the longest path that is
    // accepted.
    const std::string fits = dir + "\\" + std::string(259 - dir.size() - 1, 'f');
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_TRUE(win::writeWholeFile(fits, "x"));
    EXPECT_TRUE(win::fileExists(fits));

    const std::string tooLong = fits + "g";
    // These 16 characters only reach 260 once joined to the current directory dir, so the limit is
    // checked on the full path, not on the text given.
    const std::string relative = std::string(259 - dir.size() - 1, 'f') + "g";
    ASSERT_TRUE(win::setCurrentDirectory(dir));
    // Both the absolute and the relative form are refused with ERR_FILENAME_EXCED_RANGE, and
    // fullPathName gives nothing for them.
    for (const std::string& path : {tooLong, relative}) {
        EXPECT_FALSE(win::writeWholeFile(path, "x")) << path.size();
        EXPECT_EQ(win::lastError(), win::ERR_FILENAME_EXCED_RANGE);
        EXPECT_FALSE(win::fullPathName(path));
    }
    // The host folder holds only the fitting file, which proves no shortened name was written for
    // the refused paths.
    const fs::directory_iterator entries(driveC() + "/" + std::string(240, 'd'));
    EXPECT_EQ(std::distance(fs::begin(entries), fs::end(entries)), 1) << "nothing cut: only the file that fits";
    // The input is 3 + 300 + 5 = 308 characters. It would fold to the short "C:\X", yet it is
    // refused on its own length.
    EXPECT_FALSE(win::fileExists("C:\\" + std::string(300, 'e') + "\\..\\X")) << "the text given counts too";
}

TEST_F(WinPaths, InvalidCharactersAndUnknownDrives) {
    // A wildcard, or a colon after the drive, makes the name invalid.
    EXPECT_FALSE(win::writeWholeFile("C:\\A*B", "x"));
    EXPECT_EQ(win::lastError(), win::ERR_INVALID_NAME);
    EXPECT_FALSE(win::writeWholeFile("C:\\A:B", "x"));
    EXPECT_EQ(win::lastError(), win::ERR_INVALID_NAME);
    // Q has no configured drive folder, so file access fails with ERR_PATH_NOT_FOUND, even though
    // fullPathName folds Q: paths.
    EXPECT_FALSE(win::fileExists("Q:\\X"));
    EXPECT_EQ(win::lastError(), win::ERR_PATH_NOT_FOUND);
    EXPECT_FALSE(win::fileExists("\\\\server\\share\\x"));
    EXPECT_EQ(win::lastError(), win::ERR_PATH_NOT_FOUND);
}

}  // namespace
