// Member sizes and the space calculation: GroupUnpackedSize with headers
// read once, the clamped 32-bit totals, and CalcRequiredSpace over the
// checked setup types with its notice page.
#include "pages_fixture.h"

#include "LzwPacker.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace pagestest {
namespace {

constexpr uint32_t kMax = 0xFFFFFFFFu;

// Member files of the setup directory C:\CD\ hold only their headers: the
// sizes are read from there and nothing else.
class Sizes : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Matches the host folder driveC()+"/CD/" where members() writes, so the sizes are read
        // from those header files.
        frmInstall->m_sSetupDir = "C:\\CD\\";
    }

    // A group's member list, its member files written with the given sizes.
    std::unique_ptr<TStringList> members(const std::vector<uint32_t>& sizes) {
        auto list = std::make_unique<TStringList>(true);
        for (uint32_t size : sizes) {
            char name[16];
            // The counter only grows within one test, so cases in a loop never reuse a file name;
            // %06d gives names such as LZ000001.
            std::snprintf(name, sizeof name, "LZ%06d", ++m_members);
            testsupport::writeHostFile(driveC() + "/CD/" + name + ".PAK",
                                       LzwHeaderText(LzwMakeHeader("DATEI.DAT", size, 0, 0x20)));
            // The entry starts with an empty header; HeadersAreReadOnceAndKeptOnTheEntries shows
            // GroupUnpackedSize filling it from the file.
            list->AddObject(std::string(name) + ".PAK000000", new TMemberHeaderObject(LzwMemberHeader{}));
        }
        return list;
    }

private:
    int m_members = 0;
};

// largestBefore seeds m_nBytesLargestGroup; in every row largestAfter is the larger of it and
// total.
struct SizeCase {
    const char* what;
    std::vector<uint32_t> sizes;
    uint32_t largestBefore;
    uint32_t total;
    uint32_t largestAfter;
};

TEST_F(Sizes, GroupUnpackedSizeAddsWhatEachMemberUnpacksTo) {
    // Worked numbers: {1000, 0, 200} gives 1200 + 3 × 65536 = 197808, so a zero-size member still
    // adds 65536. 3000000000 + 65536 = 3000065536 is above 2^31 and still raises the largest. Two
    // members of 4294000000 pass 2^32, and a single kMax overflows on its 65536; both give kMax.
    const SizeCase cases[] = {
        {"three members", {1000, 0, 200}, 0, 197808, 197808},
        {"a larger group seen before", {1000, 0, 200}, 500000, 197808, 500000},
        {"an empty group", {}, 7, 0, 7},
        {"above 2 GiB still raises the largest", {3000000000u}, 100, 3000065536u, 3000065536u},
        {"clamped above 4 GiB", {4294000000u, 4294000000u}, 0, kMax, kMax},
        {"clamped at one member", {kMax}, 0, kMax, kMax},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset before each call so the case shows whether the group total raises the value or
        // leaves it.
        frmInstall->m_nBytesLargestGroup = c.largestBefore;
        auto list = members(c.sizes);
        EXPECT_EQ(GroupUnpackedSize(*frmInstall, *list), c.total);
        EXPECT_EQ(frmInstall->m_nBytesLargestGroup, c.largestAfter);
    }
}

TEST_F(Sizes, HeadersAreReadOnceAndKeptOnTheEntries) {
    auto list = members({1000, 200});
    // 1000 + 200 + 2 × 65536 = 132272.
    ASSERT_EQ(GroupUnpackedSize(*frmInstall, *list), 132272u);
    // With the files gone a second read is impossible, so an equal total proves the headers were
    // kept on the entries.
    std::filesystem::remove_all(driveC() + "/CD");

    EXPECT_EQ(GroupUnpackedSize(*frmInstall, *list), 132272u) << "the files are gone; the headers stayed";
    // Objects(1) is the second member, written with size 200.
    const LzwMemberHeader& kept = static_cast<TMemberHeaderObject*>(list->Objects(1))->Value;
    EXPECT_EQ(std::string(kept.m_sSign.data()), "OWN_LZW");
    EXPECT_EQ(kept.m_nSize, 200u);
}

struct GroupSpec {
    const char* token;
    const char* mask;
    std::vector<uint32_t> sizes;
};

struct CalcCase {
    const char* what;
    std::vector<GroupSpec> groups;
    std::vector<int> checked;  // of the types Standard (0) and Komplett (1)
    // Expected values of the four totals after CalcRequiredSpace.
    uint32_t program, windows, network, largest;
};

class Calculation : public Sizes {
protected:
    // Each GroupSpec becomes one entry at the same index in three parallel lists: the member list,
    // its directory token and its type mask. Both types are then shown on the type page in order,
    // each with its index as a TIntObject, and the items listed in c.checked are ticked.
    void setUpCase(const CalcCase& c) {
        frmInstall->m_pclFileGroups = std::make_unique<TStringList>(true);
        frmInstall->m_pclGroupFixPaths = std::make_unique<TStringList>();
        frmInstall->m_pclGroupTypeSelect = std::make_unique<TStringList>();
        for (const GroupSpec& g : c.groups) {
            // release() hands the member list over as the entry's object.
            frmInstall->m_pclFileGroups->AddObject("Gruppe", members(g.sizes).release());
            frmInstall->m_pclGroupFixPaths->Add(g.token);
            frmInstall->m_pclGroupTypeSelect->Add(g.mask);
        }
        // Stale values from an earlier pass, so each case shows that CalcRequiredSpace overwrites
        // all four totals, down to 0 in the last row.
        setTypes({"Standard", "Komplett"}, {"", ""}, "11");
        TCheckListBox& list = *frmTypSelect->clbTypSelect;
        list.Items->Clear();
        frmTypSelect->m_pclShownTypes->Clear();
        for (int t = 0; t < 2; ++t) {
            list.Items->Add(frmInstall->m_pclTypeNames->Strings(t));
            frmTypSelect->m_pclShownTypes->AddObject(frmInstall->m_pclTypeNames->Strings(t), new TIntObject(t));
        }
        for (int item : c.checked) list.SetChecked(item, true);
        // Totals of an earlier pass through the type page.
        frmInstall->m_nBytesProgram = frmInstall->m_nBytesWindows = frmInstall->m_nBytesNetwork =
            frmInstall->m_nBytesLargestGroup = 12345;
    }
};

TEST_F(Calculation, EachTotalTakesTheFirstGroupOfItsKind) {
    // Worked numbers: 1000 → 66536 and 5000 → 70536. With types 0 and 1 checked, only the "10"
    // group counts. An empty first program group gives way to the next program-kind group. SETUP
    // groups enter no total and not the largest, since 9000 would give 74536. A mask "1" has no
    // character for type 1, so every total is 0.
    const CalcCase cases[] = {
        {"one program group", {{"<PROGRAM_DIR>", "1", {1000}}}, {0}, 66536, 0, 0, 66536},
        {"two checked types: the first one's group",
         {{"<PROGRAM_DIR>", "10", {1000}}, {"<PROGRAM_DIR>", "01", {5000}}},
         {0, 1},
         66536,
         0,
         0,
         66536},
        {"the second type alone",
         {{"<PROGRAM_DIR>", "10", {1000}}, {"<PROGRAM_DIR>", "01", {5000}}},
         {1},
         70536,
         0,
         0,
         70536},
        {"Windows, then System",
         {{"<WINDOWS_DIR>", "1", {1000}}, {"<SYSTEM_DIR>", "1", {5000}}},
         {0},
         0,
         66536,
         0,
         66536},
        {"System, then Windows",
         {{"<SYSTEM_DIR>", "1", {5000}}, {"<WINDOWS_DRIVE>", "1", {1000}}},
         {0},
         0,
         70536,
         0,
         70536},
        {"an empty group leaves room",
         {{"<PROGRAM_DIR>", "1", {}}, {"<PROGRAM_DRIVE>", "1", {1000}}},
         {0},
         66536,
         0,
         0,
         66536},
        {"every kind; setup groups count nowhere",
         {{"<SETUP_DIR>", "1", {9000}},
          {"<PROGRAM_DIR>", "1", {1000}},
          {"<NETWORK_DIR>", "1", {5000}},
          {"<windows_dir>", "1", {300}}},
         {0},
         66536,
         65836,
         70536,
         70536},
        {"a mask too short for the type", {{"<PROGRAM_DIR>", "1", {1000}}}, {1}, 0, 0, 0, 0},
    };
    for (const CalcCase& c : cases) {
        SCOPED_TRACE(c.what);
        setUpCase(c);
        useScript("");

        frmInstall->CalcRequiredSpace();

        EXPECT_EQ(frmInstall->m_nBytesProgram, c.program);
        EXPECT_EQ(frmInstall->m_nBytesWindows, c.windows);
        EXPECT_EQ(frmInstall->m_nBytesNetwork, c.network);
        EXPECT_EQ(frmInstall->m_nBytesLargestGroup, c.largest);
        // Every row ticks at least one type; the last ticked one becomes the selected type on both
        // forms.
        const int last = c.checked.back();
        EXPECT_EQ(frmInstall->m_nSelectedType, last);
        EXPECT_EQ(frmTypSelect->m_nCurrentType, last);
        EXPECT_EQ(frmInstall->m_sSelectedTypeName, last == 0 ? "Standard" : "Komplett");
    }
}

// Each line must begin with an integer, or stoi throws; the text after the first space is kept. A
// line without a space keeps all of it, because npos + 1 wraps to 0.
std::vector<std::pair<int, std::string>> NumberedLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::pair<int, std::string>> lines;
    for (std::string line; std::getline(in, line);)
        lines.emplace_back(std::stoi(line), line.substr(line.find(' ') + 1));
    return lines;
}

// Prefix match on the text; 0 means not found, which the EXPECT_GT(show, 0) check below catches.
int NumberOf(const std::vector<std::pair<int, std::string>>& lines, const std::string& text) {
    for (const auto& [number, line] : lines)
        if (line.starts_with(text)) return number;
    return 0;
}

TEST_F(Calculation, NoticePageStaysForASecond) {
    // One program group with type 0 ticked; the expected totals are not checked here.
    setUpCase({"", {{"<PROGRAM_DIR>", "1", {1000}}}, {0}, 0, 0, 0, 0});
    useScript("");
    // Unsigned tick difference, so the check holds across a counter wrap.
    const uint32_t before = win::tickCount();

    frmInstall->CalcRequiredSpace();

    EXPECT_GE(win::tickCount() - before, 1000u);
    const auto shown = NumberedLines(transcriptFile());
    const auto journal = NumberedLines(testsupport::readHostFile(machineDir + "/journal.log"));
    // Numbers from the transcript and the journal are compared with each other, so show < sleep <
    // hide checks that the page stays open across the one-second wait.
    const int show = NumberOf(shown, "show frmCalcSpace \"Demo Setup 2.0\" modeless");
    const int wait = NumberOf(journal, "sleep 1000");
    const int hide = NumberOf(shown, "hide frmCalcSpace");
    EXPECT_GT(show, 0);
    EXPECT_GT(wait, show);
    EXPECT_GT(hide, wait);
    EXPECT_FALSE(frmCalcSpace->Visible());
}

}  // namespace
}  // namespace pagestest
