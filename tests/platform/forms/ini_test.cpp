// TIniFile on the profile rules, against files on the emulated drive C:.
#include "Classes.h"
#include "IniFiles.h"
#include "MachineFixture.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the strings out in index order, so a whole list can be compared in one EXPECT_EQ and
// printed whole on failure.
std::vector<std::string> items(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// The fixture gives each test a fresh emulated machine. ini reaches C:\TEST.INI through the
// profile path, while writeIni and iniText reach the same file through its host path under
// driveC(). That lets a test set up and inspect the file around the class under test.
class IniFile : public testsupport::MachineTest {
protected:
    TIniFile ini{"C:\\TEST.INI"};
    void writeIni(const std::string& text) { testsupport::writeHostFile(driveC() + "/TEST.INI", text); }
    std::string iniText() { return testsupport::readHostFile(driveC() + "/TEST.INI"); }
};

TEST_F(IniFile, ReadStringFollowsTheProfileRules) {
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    };
    // Each row is one rule. Blanks around a value go. One matching pair of double or single quotes
    // is removed, but a lone quote stays. An empty value beats the default. A missing key or
    // section gives "d". Section and key match without case, even with bare LF line ends. Of two
    // equal keys, the first wins.
    const Case cases[] = {
        {"[S]\r\nk= x \r\n", "S", "k", "x"},
        {"[S]\r\nk=\"x\"\r\n", "S", "k", "x"},
        {"[S]\r\nk='x'\r\n", "S", "k", "x"},
        {"[S]\r\nk=\"x\r\n", "S", "k", "\"x"},
        {"[S]\r\nk=\r\n", "S", "k", ""},  // present but empty: not the default
        {"[S]\r\nother=1\r\n", "S", "k", "d"},
        {"[T]\r\nk=1\r\n", "S", "k", "d"},
        {"[setup]\nTITLE=Brim Demo\n", "Setup", "Title", "Brim Demo"},
        {"[S]\r\nk=first\r\nk=second\r\n", "S", "k", "first"},
    };
    for (const auto& c : cases) {
        writeIni(c.file);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "d"), c.expected) << c.file;
    }
    // A file that does not exist reads like an empty one: the default comes back and nothing is
    // raised.
    EXPECT_EQ(TIniFile("C:\\NONE.INI").ReadString("S", "k", "d"), "d");
}

TEST_F(IniFile, LongValuesAreCutAt2047Characters) {
    writeIni("[S]\r\nk=" + std::string(3000, 'v') + "\r\n");
    // Of the 3000 characters only the first 2047 come back.
    EXPECT_EQ(ini.ReadString("S", "k", ""), std::string(2047, 'v'));
}

TEST_F(IniFile, ReadIntegerTakesDecimalAndHex) {
    // Hex takes a 0x or 0X prefix, and blanks and a sign are allowed. Anything that is not a whole
    // number gives the default 7: letters, an empty value, trailing text, or a bare 0x.
    const std::pair<const char*, int> cases[] = {
        {"0x03", 3}, {"0X1f", 31}, {"3", 3}, {" 12 ", 12}, {"-2", -2}, {"x", 7}, {"", 7}, {"12abc", 7}, {"0x", 7},
    };
    for (const auto& [value, expected] : cases) {
        writeIni(std::string("[S]\r\nk=") + value + "\r\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", 7), expected) << '"' << value << '"';
    }
    EXPECT_EQ(ini.ReadInteger("S", "missing", 7), 7);
}

TEST_F(IniFile, SectionsAndKeysInFileOrder) {
    writeIni("[Groups]\r\nzeta=1\r\nAlpha = 2\r\nzeta=3\r\n[IconText]\r\nx=y\r\n[Types]\r\n");
    TStringList list;
    // The "old" entry shows that ReadSection empties the list before filling it.
    list.Add("old");
    ini.ReadSection("Groups", &list);
    // A repeated key is listed each time it occurs, and the blank after "Alpha" is dropped.
    EXPECT_EQ(items(list), (std::vector<std::string>{"zeta", "Alpha", "zeta"}));
    ini.ReadSections(&list);
    EXPECT_EQ(items(list), (std::vector<std::string>{"Groups", "IconText", "Types"}));
    ini.ReadSection("Missing", &list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(IniFile, ReadSectionValuesReReadsEachKey) {
    writeIni("[G]\r\nLZ000001 = 123456\r\nA=\"q\"\r\nLZ000001=999\r\n");
    TStringList list;
    ini.ReadSectionValues("G", &list);
    // Each listed key is looked up again by name. So both LZ000001 lines show the first value,
    // 123456, and the quotes around q are stripped as in ReadString.
    EXPECT_EQ(items(list), (std::vector<std::string>{"LZ000001=123456", "A=q", "LZ000001=123456"}));
}

TEST_F(IniFile, ReadSectionStopsWhereTheBufferEnds) {
    std::string text = "[G]\r\n";
    // The names run from K100000 to K102099.
    for (int i = 0; i < 2100; ++i) text += "K" + std::to_string(100000 + i) + "=1\r\n";  // 7-character names
    writeIni(text);
    TStringList list;
    ini.ReadSection("G", &list);
    // 2047 names of 7 characters and their zeros fill 16376 of 16384; the
    // next one would not fit whole.
    ASSERT_EQ(list.Count(), 2047);
    // The 2047th name is at index 2046: 100000 + 2046 = 102046.
    EXPECT_EQ(list[2046], "K102046");
}

TEST_F(IniFile, WriteStringCreatesAndReplaces) {
    ini.WriteString("Net", "Server", "brim01");
    EXPECT_EQ(iniText(), "[Net]\r\nServer=brim01\r\n");
    // Section and key match without case, so this replaces brim01. The file keeps the spellings
    // written first, [Net] and Server.
    ini.WriteString("NET", "server", "brim02");
    // A section name may hold a drive path and "#". It is a new section, so it is appended after
    // [Net].
    ini.WriteString("D:\\Prog\\DEMO.INI#Net", "Port", "8080");
    EXPECT_EQ(ini.ReadString("net", "SERVER", ""), "brim02");
    EXPECT_EQ(ini.ReadString("D:\\Prog\\DEMO.INI#Net", "Port", ""), "8080");
    // The host file is compared only after UpdateFile, so the text checked contains both later
    // writes.
    ini.UpdateFile();
    EXPECT_EQ(iniText(), "[Net]\r\nServer=brim02\r\n[D:\\Prog\\DEMO.INI#Net]\r\nPort=8080\r\n");
}

TEST_F(IniFile, FailedWriteRaises) {
    // C:\NODIR does not exist on the emulated drive, so the file cannot be created there.
    TIniFile bad("C:\\NODIR\\X.INI");
    try {
        bad.WriteString("S", "k", "v");
        ADD_FAILURE() << "no EIniFileException";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to C:\\NODIR\\X.INI");
    }
}

}  // namespace
