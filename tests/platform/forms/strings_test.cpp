// String lists: the locale comparison, sorted lists, comma text, line ends
// and file I/O.
#include "Classes.h"
#include "MachineFixture.h"
#include "SysUtils.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Copies the strings out in index order, so a whole list can be compared in one EXPECT_EQ and
// printed whole on failure.
std::vector<std::string> items(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// Reduces any comparison result to -1, 0 or 1, so only its sign is tested: sign(-7) is -1.
int sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(AnsiCompareText, OrdersByLocaleRulesNotBytes) {
    const CompareCase cases[] = {
        {"#FILE#C:\\A.DLL", "#file#c:\\a.dll", 0},  // case never counts
        {"ÄRGER", "ärger", 0},
        {"ab", "a-b", -1},            // hyphen only at level 3
        {"a-b", "ac", -1},            // ... so a-b stays beside ab
        {"Apfel", "Äpfel", -1},       // plain letter before its umlaut
        {"Äpfel", "Apfelsine", -1},   // umlaut weighs as its base first
        {"Äpfel", "Zebra", -1},       // not after z as in bytes
        {"C:\\a\\b", "C:\\a_b", -1},  // symbols by byte value
        {"C:\\a_b", "C:\\ab", -1},    // symbols before letters
        {"{x}", "2", -1},             // symbols before digits
        {"9", "a", -1},               // digits before letters
        {" ", "!", -1},               // the blank is the first symbol
        {"Strasse", "Straße", -1},    // ß is ss, but no duplicate
        {"Straße", "Strast", -1},
        {"Qt-Plugins", "QtPlugins", 1},
        {"QtPlugins.ini", "Qt-Plugins\\q.dll", -1},  // "." before "\" after the hyphen is gone
        {"abc", "ab", 1},                            // a prefix sorts first
        {"", "a", -1},
    };
    for (const auto& c : cases) {
        // Each row is checked both ways round, so a result and its reverse must have opposite
        // signs, and equal strings must give 0 both ways.
        EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.expected) << c.a << " <> " << c.b;
        EXPECT_EQ(sign(AnsiCompareText(c.b, c.a)), -c.expected) << c.b << " <> " << c.a;
    }
}

TEST(TStringList, SortedUninstallRecordOrder) {
    TStringList list;
    list.SetSorted(true);
    // Added one at a time to a sorted list. "#file#...A.DLL" equals "#FILE#...a.dll" without case,
    // so it is dropped as a duplicate. That leaves 11 of the 12 lines.
    for (const char* line :
         {"#UninstallKey#Brim", "#FILE#C:\\Programme\\Brim\\Zebra.txt", "#FILE#C:\\Programme\\Brim\\Qt-Plugins\\q.dll",
          "#MENUEDIR#C:\\Start\\Brim", "#FILE#C:\\Programme\\Brim\\Ärger.txt",
          "### Setup Zeitpunkt: 05.03.2024 14:03:07", "#FILE#C:\\Programme\\Brim\\2.dat",
          "#FILE#C:\\Programme\\Brim\\QtPlugins.ini", "#LINK#C:\\Start\\Brim\\Brim.lnk",
          "#FILE#C:\\Programme\\Brim\\{x}.dat", "#FILE#C:\\Programme\\Brim\\a.dll", "#file#c:\\programme\\brim\\A.DLL"})
        list.Add(line);
    // "###" comes first because '#' is a symbol and symbols come before letters. Inside Brim\,
    // "{x}", "2", "a", "Ärger", "Q..." and "Zebra" follow the symbol, digit, letter and umlaut
    // rules. QtPlugins.ini precedes Qt-Plugins\q.dll because the hyphen counts only after "." and
    // "\" have decided.
    EXPECT_EQ(items(list), (std::vector<std::string>{
                               "### Setup Zeitpunkt: 05.03.2024 14:03:07",
                               "#FILE#C:\\Programme\\Brim\\{x}.dat",
                               "#FILE#C:\\Programme\\Brim\\2.dat",
                               "#FILE#C:\\Programme\\Brim\\a.dll",
                               "#FILE#C:\\Programme\\Brim\\Ärger.txt",
                               "#FILE#C:\\Programme\\Brim\\QtPlugins.ini",
                               "#FILE#C:\\Programme\\Brim\\Qt-Plugins\\q.dll",
                               "#FILE#C:\\Programme\\Brim\\Zebra.txt",
                               "#LINK#C:\\Start\\Brim\\Brim.lnk",
                               "#MENUEDIR#C:\\Start\\Brim",
                               "#UninstallKey#Brim",
                           }));
}

TEST(TStringList, SortedIgnoresDuplicatesWithoutCase) {
    TStringList list;
    list.SetSorted(true);
    // On a sorted list, Add returns the index where the string now stands. "A.DLL" goes before
    // "b.dll" at 0, and "a.dll" equals it without case, so 0 is returned and nothing is added.
    EXPECT_EQ(list.Add("b.dll"), 0);
    EXPECT_EQ(list.Add("A.DLL"), 0);
    EXPECT_EQ(list.Add("a.dll"), 0);  // the index of the entry already there
    EXPECT_EQ(list.Add("B.DLL"), 1);
    EXPECT_EQ(items(list), (std::vector<std::string>{"A.DLL", "b.dll"}));
    // IndexOf also matches without case, so "B.dll" finds "b.dll".
    EXPECT_EQ(list.IndexOf("B.dll"), 1);
    EXPECT_EQ(list.IndexOf("c.dll"), -1);

    // With dupError an equal string raises. With dupAccept it is kept, giving three entries.
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("a.DLL"), EStringListError);
    list.SetDuplicates(dupAccept);
    list.Add("a.DLL");
    EXPECT_EQ(list.Count(), 3);
}

TEST(TStringList, ObjectsMoveWithTheirStrings) {
    // true makes the list own its objects. The five are added unsorted, and SetSorted(true) then
    // sorts them.
    TStringList list(true);
    const char* names[] = {"Zebra", "äpfel", "Apfel", "10", "-x"};
    for (int i = 0; i < 5; ++i) list.AddObject(names[i], new TIntObject(i));
    list.SetSorted(true);
    list.AddObject("Birne", new TIntObject(5));
    // Digits come before letters, so "10" is first. The hyphen weighs nothing at first, so "-x"
    // sorts as "x", between Birne and Zebra.
    ASSERT_EQ(items(list), (std::vector<std::string>{"10", "Apfel", "äpfel", "Birne", "-x", "Zebra"}));
    for (int i = 0; i < list.Count(); ++i) {
        // Each object holds the index of the name it was added with, with 5 standing for Birne.
        // The check shows every string kept its own object through the sort.
        const int original = static_cast<TIntObject*>(list.Objects(i))->Value;
        EXPECT_EQ(list[i], original < 5 ? names[original] : "Birne");
    }
}

TEST(TStringList, UnsortedKeepsOrderAndDuplicates) {
    TStringList list;
    list.Add("b");
    list.Add("a");
    list.Add("B");
    list.Insert(0, "first");
    EXPECT_EQ(items(list), (std::vector<std::string>{"first", "b", "a", "B"}));
    // Finds the first entry equal without case. Once "b" is deleted, the same call finds "B" at 2.
    EXPECT_EQ(list.IndexOf("b"), 1);  // the first equal entry
    list.Delete(1);
    EXPECT_EQ(list.IndexOf("b"), 2);
}

// Counts destructions in a counter shared by the test, so each deletion the list performs can be
// counted.
struct Counted : TObject {
    explicit Counted(int& counter) : deaths(counter) {}
    ~Counted() override { ++deaths; }
    int& deaths;
};

TEST(TStringList, OwningListDeletesItsObjects) {
    int deaths = 0;
    {
        // Deaths trace: Delete(0) frees a (1). SetObjects frees b's object (2). Clear frees the
        // three left (5). Leaving the scope frees e's object (6).
        TStringList list(true);
        for (const char* s : {"a", "b", "c", "d"}) list.AddObject(s, new Counted(deaths));
        list.Delete(0);
        EXPECT_EQ(deaths, 1);
        list.SetObjects(0, new Counted(deaths));  // the replaced one goes
        EXPECT_EQ(deaths, 2);
        list.Clear();
        EXPECT_EQ(deaths, 5);
        list.AddObject("e", new Counted(deaths));
    }
    EXPECT_EQ(deaths, 6);

    // kept lives on the stack and is added twice to a list that does not own it. Neither Clear nor
    // the destructor may delete it, so the count stays 6.
    Counted kept(deaths);
    {
        TStringList list;
        list.AddObject("x", &kept);
        list.Clear();
        list.AddObject("y", &kept);
    }
    EXPECT_EQ(deaths, 6);
}

TEST(TStringList, RefusalsRaiseListErrors) {
    TStringList empty;
    TStringList sorted;
    sorted.SetSorted(true);
    sorted.Add("a");
    // Index errors name the bad index. A sorted list refuses Insert and SetStrings, both of which
    // place a string at a chosen position.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { empty.Objects(0); }, "List index out of bounds (0)"},
        {[&] { empty.Strings(-1); }, "List index out of bounds (-1)"},
        {[&] { sorted.SetObjects(1, nullptr); }, "List index out of bounds (1)"},
        {[&] { empty.Delete(0); }, "List index out of bounds (0)"},
        {[&] { empty.Insert(1, "x"); }, "List index out of bounds (1)"},
        {[&] { sorted.Insert(0, "b"); }, "Operation not allowed on sorted list"},
        {[&] { sorted.SetStrings(0, "b"); }, "Operation not allowed on sorted list"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        try {
            cases[i].first();
            ADD_FAILURE() << "case " << i << " did not raise";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), cases[i].second) << "case " << i;
        }
    }
}

TEST(TStringList, CommaTextSplitsAsTheClassLibrary) {
    // Commas separate, and so do blanks and tabs outside quotes. A trailing comma adds nothing,
    // but "," alone gives one empty item, and blank-only text gives none. Blanks around items are
    // dropped. Double quotes hold commas, a doubled quote inside becomes one, and an unclosed
    // quote runs to the end.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"BIN,Daten", {"BIN", "Daten"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {",", {""}},
        {"\t", {}},
        {"  \t ", {}},
        {"a\tb", {"a", "b"}},
        {"a b", {"a", "b"}},
        {" a , b ", {"a", "b"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open", {"open"}},
    };
    for (const auto& [text, expected] : cases) {
        TStringList list;
        // The "old" entry shows that SetCommaText empties the list first.
        list.Add("old");
        list.SetCommaText(text);
        EXPECT_EQ(items(list), expected) << '"' << text << '"';
    }
}

TEST(TStringList, TextSplitsAtEveryLineEnd) {
    // CRLF, LF and a lone CR each end one line, while LF followed by CR counts as two. A final
    // line end adds no empty line. The text ends at a NUL byte: the explicit length 9 keeps the
    // NUL and the "c\r\nd" after it in the string, yet only a and b come out.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
    };
    for (const auto& [text, expected] : cases) {
        TStringList list;
        list.SetText(text);
        EXPECT_EQ(items(list), expected);
    }
}

TEST(TStringList, NamesAndValues) {
    TStringList list;
    list.SetText("PATH=C:\\BIN\r\nplain\r\nTemp = x=y\r\n");
    EXPECT_EQ(list.Names(0), "PATH");
    EXPECT_EQ(list.Names(1), "");
    EXPECT_EQ(list.Values("path"), "C:\\BIN");
    EXPECT_EQ(list.Values("Temp "), " x=y");
    EXPECT_EQ(list.Values("none"), "");
    // Names match without case. An existing line is rewritten with the name as passed ("Path"),
    // and a new name is appended at the end.
    list.SetValues("Path", "D:\\");
    list.SetValues("New", "1");
    list.SetValues("plain", "");  // no name=value line of that name: nothing deleted
    // An empty value deletes the matching name=value line, so "Temp = x=y" goes.
    list.SetValues("TEMP ", "");
    EXPECT_EQ(list.Text(), "Path=D:\\\r\nplain\r\nNew=1\r\n");
}

class StringListFiles : public testsupport::MachineTest {};

TEST_F(StringListFiles, SaveWritesCrLfAfterEveryLine) {
    TStringList list;
    list.Add("a");
    list.Add("ä");
    list.SaveToFile("C:\\out.txt");
    // Every line is followed by CRLF, the last one included.
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/out.txt"), "a\r\n\xE4\r\n");
    list.Clear();
    // Saving an empty list still creates the file, with nothing in it.
    list.SaveToFile("C:\\out.txt");
    EXPECT_TRUE(win::fileExists("C:\\out.txt"));
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/out.txt"), "");
}

TEST_F(StringListFiles, LoadReplacesContentAndSortedListDropsDuplicates) {
    // The file mixes CRLF, bare LF and no final line end. The second line equals the first without
    // case, so the sorted list keeps only one of them.
    testsupport::writeHostFile(driveC() + "/uninstall.dat", "#FILE#C:\\B.DLL\r\n#file#c:\\b.dll\n#FILE#C:\\A.DLL");
    TStringList list;
    list.SetSorted(true);
    list.Add("#FILE#C:\\OLD.DLL");
    // Loading replaces the earlier OLD.DLL entry.
    list.LoadFromFile("C:\\uninstall.dat");
    EXPECT_EQ(items(list), (std::vector<std::string>{"#FILE#C:\\A.DLL", "#FILE#C:\\B.DLL"}));
}

TEST_F(StringListFiles, FileErrorsRaise) {
    testsupport::writeHostFile(driveC() + "/ro.txt", "x");
    // A read-only file cannot be created anew, so saving over it raises.
    ASSERT_TRUE(win::setFileAttributes("C:\\ro.txt", win::ATTR_READONLY));
    TStringList list;
    list.Add("a");
    try {
        list.LoadFromFile("C:\\missing.txt");
        ADD_FAILURE() << "no EFOpenError";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file C:\\missing.txt");
    }
    EXPECT_EQ(list.Count(), 1);  // left as it was
    try {
        // C:\NODIR does not exist, so the file cannot be created.
        list.SaveToFile("C:\\NODIR\\x.txt");
        ADD_FAILURE() << "no EFCreateError";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file C:\\NODIR\\x.txt");
    }
    EXPECT_THROW(list.SaveToFile("C:\\ro.txt"), EFCreateError);
    // The failed save left the read-only file's content as it was.
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/ro.txt"), "x");
}

}  // namespace
