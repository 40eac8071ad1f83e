// String, conversion, path, file search and date utilities.
#include "MachineFixture.h"
#include "SysUtils.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Hex is read from the prefixes 0x, $ or x in either case, after an optional sign and leading
// spaces; 0xFFFFFFFF gives -1, so a hex text of up to 32 bits is taken as the bit pattern of a
// signed int.
TEST(StrToInt, AcceptsTheClassLibraryGrammar) {
    const std::pair<const char*, int> cases[] = {
        {"0x00e4", 228},
        {"0x0141", 321},
        {"0x41", 65},
        {"3", 3},
        {"10", 10},
        {"+5", 5},
        {" 5", 5},
        {"-2", -2},
        {"$10", 16},
        {"x1F", 31},
        {"X1f", 31},
        {"0XfF", 255},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0xFFFFFFFF", -1},
        {"007", 7},
    };
    // The text is printed in quotes so that a failing case with spaces can be told apart.
    for (const auto& [text, expected] : cases) EXPECT_EQ(StrToInt(text), expected) << '"' << text << '"';
}

// Each text must both raise EConvertError and make StrToIntDef return the default. A trailing
// space, a leading tab, an empty prefix, decimals outside the int32 range and hex wider than 32
// bits are all rejected, while a leading space is accepted.
TEST(StrToInt, RaisesTheConversionError) {
    for (const char* text : {"", " ", "x", "0x", "$", "+", "5 ", "0xrtf1", "12abc", "2147483648", "-2147483649",
                             "0x100000000", "1 2", "--1", "\t5"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << '"' << text << "\" converted";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as given, so the empty case reads ''.
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
        }
        EXPECT_EQ(StrToIntDef(text, -7), -7) << '"' << text << '"';
    }
}

TEST(IntToStr, PrintsUnsignedAsUnsigned) {
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(0xFFFFFFFFu), "4294967295");
    EXPECT_EQ(IntToStr(uint64_t{5000000000}), "5000000000");
    EXPECT_EQ(IntToStr(int64_t{-5000000000}), "-5000000000");
}

TEST(Strings, TrimUpperCaseCopyPos) {
    // The explicit length 9 keeps the leading NUL, which the C-string constructor would cut off.
    // Trim strips control characters and spaces from both ends, 0x1F among them, but not 0xA0.
    EXPECT_EQ(Trim(std::string("\0\x01 a b\t\r\n", 9)), "a b");
    EXPECT_EQ(Trim(" \x1f "), "");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is no control character
    // Only letters with an uppercase form are mapped; ß and ÷ pass through unchanged.
    EXPECT_EQ(UpperCase("-temp=c:\\straße äöü ÿšœž ÷"), "-TEMP=C:\\STRAßE ÄÖÜ ŸŠŒŽ ÷");

    struct CopyCase {
        const char* s;
        int index, count;
        const char* expected;
    };
    // Copy is 1-based and clips the count at the end: index 0 acts as 1 ("ab"), 5 with count 10
    // gives "ef", and an index past the end, a zero count or a negative count gives "".
    for (const auto& c :
         {CopyCase{"abcdef", 2, 3, "bcd"}, CopyCase{"abcdef", 5, 10, "ef"}, CopyCase{"abcdef", 7, 1, ""},
          CopyCase{"abcdef", 0, 2, "ab"}, CopyCase{"abcdef", 3, 0, ""}, CopyCase{"abcdef", 3, -1, ""}})
        EXPECT_EQ(Copy(c.s, c.index, c.count), c.expected) << c.s << "," << c.index << "," << c.count;

    // Pos returns the 1-based position, and 0 both when there is no match and when the searched
    // text is empty.
    EXPECT_EQ(Pos("=", "KEY=VALUE"), 4);
    EXPECT_EQ(Pos("K", "KEY"), 1);
    EXPECT_EQ(Pos("x", "KEY"), 0);
    EXPECT_EQ(Pos("", "KEY"), 0);
}

// The path part ends after the last backslash, colon or slash. The extension is taken only from
// the file name, so "C:\DIR.X\FILE" has none. ChangeFileExt replaces only the last extension
// ("FILE.TAR.GZ" becomes "FILE.TAR.INI") and appends one where there is none, even to an empty
// name.
TEST(Paths, SplitAtBackslashColonAndSlash) {
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* ext;
        const char* changed;  // ChangeFileExt(name, ".INI")
    };
    const Case cases[] = {
        {"C:\\DIR\\FILE.TXT", "C:\\DIR\\", "FILE.TXT", ".TXT", "C:\\DIR\\FILE.INI"},
        {"C:\\DIR.X\\FILE", "C:\\DIR.X\\", "FILE", "", "C:\\DIR.X\\FILE.INI"},
        {"A:INST.ALL", "A:", "INST.ALL", ".ALL", "A:INST.INI"},
        {"FILE.TAR.GZ", "", "FILE.TAR.GZ", ".GZ", "FILE.TAR.INI"},
        {"C:\\DIR\\", "C:\\DIR\\", "", "", "C:\\DIR\\.INI"},
        {"/tmp/a.b/LZ*.PAK", "/tmp/a.b/", "LZ*.PAK", ".PAK", "/tmp/a.b/LZ*.INI"},
        {"", "", "", "", ".INI"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeFileExt(c.name, ".INI"), c.changed) << c.name;
    }
}

// Day 0 is 1899-12-30, so 1900-01-01 is 2 and 2024-03-05 is 45356; the time of day is the
// fraction, so noon is 0.5. A day that does not exist (29 February 2023) and hour 24 raise
// EConvertError.
TEST(DateTime, EncodesDaysSince18991230) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2024, 3, 5), 45356.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    int y, m, d, h, n, s, ms;
    DecodeDate(EncodeDate(2000, 2, 29), y, m, d);
    EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({2000, 2, 29}));
    // 999 ms comes back intact, so the day fraction keeps millisecond precision through the round
    // trip.
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({23, 59, 59, 999}));
}

TEST(DateTime, GermanTexts) {
    const TDateTime day = EncodeDate(2024, 3, 5);
    EXPECT_EQ(DateTimeToStr(day + EncodeTime(14, 3, 7, 0)), "05.03.2024 14:03:07");
    // The time is left out only when the fraction is exactly zero; one millisecond after midnight
    // already prints 00:00:00.
    EXPECT_EQ(DateTimeToStr(day), "05.03.2024");  // exactly midnight: no time
    EXPECT_EQ(DateTimeToStr(day + EncodeTime(0, 0, 0, 1)), "05.03.2024 00:00:00");
    EXPECT_EQ(DateTimeToStr(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0)), "31.12.1999 23:59:59");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy    hh:nn:ss", day + EncodeTime(9, 5, 0, 0)), "05.03.2024    09:05:00");
    // Single letters print without padding and yy gives the last two digits; "m" right after an
    // hour token means minutes, elsewhere it means the month.
    EXPECT_EQ(FormatDateTime("d.m.yy h:mm", day + EncodeTime(9, 5, 0, 0)), "5.3.24 9:05");  // m after h: minute
}

class Files : public testsupport::MachineTest {
protected:
    // Now() is expected to read back exactly this ClockStart text, with TimeBias set as well.
    std::string machineIni() const override { return "[Machine]\nTimeBias=-60\nClockStart=2024-03-05 14:03:07\n"; }
    // Sets a file's last write to the given local time.
    void setLocalWriteTime(const std::string& path, const win::SystemTime& local) {
        // The local system time becomes a FileTime first; localToFileTime converts it before it is
        // set as the last write time.
        win::FileTime t = 0;
        ASSERT_TRUE(win::systemTimeToFileTime(local, t));
        ASSERT_TRUE(win::setLastWriteTime(path, win::localToFileTime(t)));
    }
};

TEST_F(Files, NowIsTheMachineClock) { EXPECT_EQ(DateTimeToStr(Now()), "05.03.2024 14:03:07"); }

// h.txt is hidden and b.txt read-only; "sub/x.txt" makes the subdirectory sub next to the files.
TEST_F(Files, FindFirstFiltersByAttributes) {
    for (const char* name : {"b.txt", "A.TXT", "h.txt", "sub/x.txt"})
        testsupport::writeHostFile(driveC() + "/D/" + name, "12345");
    ASSERT_TRUE(win::setFileAttributes("C:\\D\\h.txt", win::ATTR_HIDDEN));
    ASSERT_TRUE(win::setFileAttributes("C:\\D\\b.txt", win::ATTR_READONLY));
    auto found = [](const std::string& mask, int attr) {
        std::vector<std::string> names;
        TSearchRec f;
        // FindFirst and FindNext return 0 for each match, and FindClose is called even when
        // nothing matched.
        for (int rc = FindFirst(mask, attr, f); rc == 0; rc = FindNext(f)) names.push_back(f.Name);
        FindClose(f);
        return names;
    };
    // Mask 39 admits the hidden file but no directory entries; faAnyFile adds ".", ".." and sub; 0
    // drops hidden files and directories; faDirectory adds directories but still no hidden file.
    EXPECT_EQ(found("C:\\D\\*.*", 39), (std::vector<std::string>{"A.TXT", "b.txt", "h.txt"}));
    EXPECT_EQ(found("C:\\D\\*.*", faAnyFile), (std::vector<std::string>{".", "..", "A.TXT", "b.txt", "h.txt", "sub"}));
    EXPECT_EQ(found("C:\\D\\*.*", 0), (std::vector<std::string>{"A.TXT", "b.txt"}));  // read-only never filters
    EXPECT_EQ(found("C:\\D\\*.*", faDirectory), (std::vector<std::string>{".", "..", "A.TXT", "b.txt", "sub"}));
    TSearchRec f;
    EXPECT_NE(FindFirst("C:\\D\\*.dat", faAnyFile, f), 0);
    FindClose(f);
}

TEST_F(Files, SearchRecordHoldsSizeAttributesAndLocalDosTime) {
    testsupport::writeHostFile(driveC() + "/m.pak", "12345");
    ASSERT_TRUE(win::setFileAttributes("C:\\m.pak", win::ATTR_ARCHIVE));
    setLocalWriteTime("C:\\m.pak", {2024, 3, 5, 14, 3, 7, 0});
    TSearchRec f;
    // An uppercase mask finds the lowercase host file, and Name reports the host's spelling.
    ASSERT_EQ(FindFirst("C:\\M.PAK", faAnyFile, f), 0);
    EXPECT_EQ(f.Name, "m.pak");
    EXPECT_EQ(f.Size, 5u);
    EXPECT_EQ(f.Attr & faArchive, faArchive);
    // The year counts from 1980: 44<<9 | 96 | 5 = 22629. The time gives 28672 | 96 | 3 = 28771,
    // and the date fills the high 16 bits of Time.
    const int date = (2024 - 1980) << 9 | 3 << 5 | 5;
    const int time = 14 << 11 | 3 << 5 | 3;  // seconds in 2 s steps: 7 s gives 3
    EXPECT_EQ(f.Time, date << 16 | time);
    FindClose(f);
}

// Each missing level is created, and a trailing backslash is allowed. The call is true when the
// directory already exists and false when a level is a file, the drive is unknown, or the path is
// empty. A relative path resolves against the current directory and leaves it unchanged.
TEST_F(Files, ForceDirectoriesMakesEveryLevel) {
    EXPECT_TRUE(ForceDirectories("C:\\A\\B\\C\\"));
    EXPECT_TRUE(DirectoryExists("C:\\A\\B\\C"));
    EXPECT_TRUE(ForceDirectories("C:\\A\\B"));  // already there
    testsupport::writeHostFile(driveC() + "/F", "file");
    EXPECT_FALSE(ForceDirectories("C:\\F\\G"));
    EXPECT_FALSE(DirectoryExists("C:\\F\\G"));
    EXPECT_FALSE(ForceDirectories("Q:\\X"));  // no such drive
    EXPECT_FALSE(ForceDirectories(""));
    ASSERT_TRUE(SetCurrentDir("C:\\A"));
    EXPECT_TRUE(ForceDirectories("R\\S"));
    EXPECT_TRUE(DirectoryExists("C:\\A\\R\\S"));
    EXPECT_EQ(GetCurrentDir(), "C:\\A");
}

}  // namespace
