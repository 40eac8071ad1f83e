// LzwExpandFile on the emulated machine: bytes, date, time and attributes of
// the target, the progress protocol, and no target left by a failure.
#include <gtest/gtest.h>

#include <random>

#include "LzwPacker.h"
#include "LzwTestSupport.h"
#include "MachineFixture.h"
#include "Ulzw.h"
#include "Win.h"

using lzwtest::streamOf;

namespace {

// Even seconds, because the DOS time keeps seconds in 2 s steps, so the trip through the target's
// last write time can give this exact value back; ExpandRoundTrip compares targetDosDateTime()
// with it unchanged.
const uint32_t kDate = LzwDosDateTime(2023, 11, 30, 23, 59, 58);

class Expand : public testsupport::MachineTest {
protected:
    // A time bias of -60 minutes makes UTC and local time differ by one hour, so a target date
    // written without converting between local time and UTC would not come back as kDate.
    std::string machineIni() const override { return "[Machine]\nTimeBias=-60\n"; }

    // Puts a member file on drive C: and returns its Windows path.
    std::string putMember(const std::string& bytes) {
        // Writes through the host side of drive C:, then hands back the machine's own path for the
        // same file; every call overwrites the same FILE.PAK.
        testsupport::writeHostFile(driveC() + "/MEDIUM/FILE.PAK", bytes);
        return "C:\\MEDIUM\\FILE.PAK";
    }
    // Packs data behind a header named FILE.TXT whose size is the data's length; attributes, date
    // and packer options default to archive, kDate and the packer's defaults.
    std::string member(const std::string& data, uint32_t attributes = win::ATTR_ARCHIVE, uint32_t dateTime = kDate,
                       const LzwPackOptions& options = {}) {
        return putMember(
            LzwPackMember(LzwMakeHeader("FILE.TXT", uint32_t(data.size()), dateTime, attributes), data, options));
    }
    // Host path of kTarget: the test reads the bytes and plants older files here without going
    // through the machine.
    std::string targetHost() const { return driveC() + "/OUT/FILE.TXT"; }
    bool targetExists() const { return win::fileExists(kTarget); }

    // Converts the target's UTC last write time to local time, then to DOS date and time, with the
    // date in the high word as LzwDosDateTime packs it; any failed step gives 0, which differs
    // from kDate.
    uint32_t targetDosDateTime() const {
        win::FileTime utc = 0;
        uint16_t date = 0, time = 0;
        if (!win::getLastWriteTime(kTarget, utc) || !win::fileTimeToDosDateTime(win::fileTimeToLocal(utc), date, time))
            return 0;
        return uint32_t(date) << 16 | time;
    }

    // Every test expands into C:\OUT, so a missing directory stops the test here instead of
    // showing up as an expand failure.
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(win::createDirectory("C:\\OUT"));
    }

    static constexpr const char* kTarget = "C:\\OUT\\FILE.TXT";
};

// The fixed seed gives the same bytes on every call, so a shorter call's result is a prefix of a
// longer one's; each char keeps the low byte of a 32-bit draw.
std::string randomBytes(std::size_t size) {
    std::mt19937 random(42);
    std::string data(size, '\0');
    for (char& c : data) c = char(random());
    return data;
}

// One expand case: the bytes to pack, the attributes the header carries, and the packer options,
// which are the full-dictionary policy and then the pad byte count.
struct FileRoundTrip {
    const char* name;
    std::string data;
    uint32_t attributes;
    LzwPackOptions options;
};

// Prints only the case name, where gtest would otherwise print the data, up to 1 MiB here.
void PrintTo(const FileRoundTrip& c, std::ostream* os) { *os << c.name; }

class ExpandRoundTrip : public Expand, public ::testing::WithParamInterface<FileRoundTrip> {};

// The bytes are compared with EXPECT_TRUE on ==, so a mismatch of large data is not printed; the
// attributes must come back exactly as the header gave them.
TEST_P(ExpandRoundTrip, TargetHasTheBytesDateAndAttributes) {
    const FileRoundTrip& c = GetParam();
    ASSERT_TRUE(LzwExpandFile(kTarget, member(c.data, c.attributes, kDate, c.options)));
    EXPECT_TRUE(testsupport::readHostFile(targetHost()) == c.data);
    EXPECT_EQ(targetDosDateTime(), kDate);
    EXPECT_EQ(win::getFileAttributes(kTarget), c.attributes);
}

// The cases are an empty member, read-only text, large random data under the Clear and
// ClearWhenWorse policies, and a 1 MiB run of one byte under Continue, with pad counts of 0, 1 and
// 2 across them.
INSTANTIATE_TEST_SUITE_P(
    Members, ExpandRoundTrip,
    ::testing::Values(
        FileRoundTrip{"Empty", "", win::ATTR_ARCHIVE, {}},
        FileRoundTrip{"Text", "Zeile 1\r\nZeile 2\r\n", win::ATTR_READONLY | win::ATTR_ARCHIVE, {}},
        FileRoundTrip{
            "Random", randomBytes(300000), win::ATTR_HIDDEN | win::ATTR_SYSTEM, {LzwFullDictionary::ClearWhenWorse, 2}},
        FileRoundTrip{"RandomWithoutPadding", randomBytes(70000), win::ATTR_ARCHIVE, {LzwFullDictionary::Clear, 0}},
        FileRoundTrip{"Run", std::string(1 << 20, 'z'), win::ATTR_ARCHIVE, {LzwFullDictionary::Continue, 1}}),
    [](const auto& test) { return std::string(test.param.name); });

// Even with no bytes to write, the callback sees exactly 0 and then 100.
TEST_F(Expand, EmptyMemberReportsZeroAndHundred) {
    std::vector<int> seen;
    ASSERT_TRUE(LzwExpandFile(kTarget, member(""), [&](int percent) { seen.push_back(percent); }));
    EXPECT_EQ(seen, (std::vector<int>{0, 100}));
    EXPECT_EQ(testsupport::readHostFile(targetHost()), "");
}

// Expects 85 calls: 0, then each of 1 to 83 once and in order, then 100, with nothing between 83
// and 100; 83 is 250 / 3 rounded down, matching the steps of three in the name.
TEST_F(Expand, SizeOf250StepsByThreeUpTo83) {
    std::vector<int> seen;
    ASSERT_TRUE(LzwExpandFile(kTarget, member(randomBytes(250)), [&](int percent) { seen.push_back(percent); }));
    std::vector<int> expected = {0};
    for (int i = 1; i <= 83; ++i) expected.push_back(i);
    expected.push_back(100);
    EXPECT_EQ(seen, expected);
}

// A date-time of 0 is below 0x00210000, the DOS value of 1980-01-01, so it is no valid date; the
// expand still succeeds, and the test checks the bytes and attributes but not the date.
TEST_F(Expand, InvalidDosDateIsIgnored) {
    ASSERT_TRUE(LzwExpandFile(kTarget, member("abc", win::ATTR_READONLY, 0)));
    EXPECT_EQ(testsupport::readHostFile(targetHost()), "abc");
    EXPECT_EQ(win::getFileAttributes(kTarget), uint32_t(win::ATTR_READONLY));
}

// ------------------------------------------------------------ failures

struct CorruptCase {
    const char* name;
    // Raw code stream placed right after the header text: streamOf builds arbitrary code
    // sequences, and some cases use a real packed stream that is cut or too short.
    std::string stream;
    // The header's size, the count of bytes the stream must yield.
    uint32_t size;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptMember : public Expand, public ::testing::WithParamInterface<CorruptCase> {};

// An older file is planted at the target first: after a failed expand no target may exist, not
// even that one, and the progress callback must never have reported 100.
TEST_P(CorruptMember, GivesFalseAndNoTarget) {
    const CorruptCase& c = GetParam();
    testsupport::writeHostFile(targetHost(), "an older file");
    std::vector<int> seen;
    const std::string path =
        putMember(LzwHeaderText(LzwMakeHeader("FILE.TXT", c.size, kDate, win::ATTR_READONLY)) + c.stream);
    EXPECT_FALSE(LzwExpandFile(kTarget, path, [&](int percent) { seen.push_back(percent); }));
    EXPECT_FALSE(targetExists());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 100), 0);
}

// Each streamOf list ends in 257, the end code, as in Packer.PadBytesFollowTheEndCode. The "short"
// stream yields 5 bytes against a size of 6, and the cut stream stops after 3000 of its bytes. The
// last case has a header with size 0 and no stream at all, not even an end code.
INSTANTIATE_TEST_SUITE_P(Streams, CorruptMember,
                         ::testing::Values(CorruptCase{"FirstCodeNamesAnEntry", streamOf({300, 257}), 2},
                                           CorruptCase{"FirstCodeAfterClearIsClear", streamOf({'A', 256, 256, 257}), 2},
                                           CorruptCase{"CodeAboveTheNextFreeEntry", streamOf({'A', 'B', 260, 257}), 5},
                                           CorruptCase{"EndCodeBeforeTheSize", LzwPackStream("short"), 6},
                                           CorruptCase{"StreamEndsInsideACode",
                                                       LzwPackStream(randomBytes(5000)).substr(0, 3000), 5000},
                                           CorruptCase{"NoStreamAfterTheHeader", "", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// Eight bytes make a header that LzwReadHeader accepts, with zero fields for the rest, yet the
// expand fails because no stream follows.
TEST_F(Expand, ShortHeaderFileHasNoStream) {
    const std::string path = putMember(std::string("OWN_LZW\0", 8));
    LzwMemberHeader header;
    ASSERT_TRUE(LzwReadHeader(path, header));
    EXPECT_FALSE(LzwExpandFile(kTarget, path));
    EXPECT_FALSE(targetExists());
}

// Unlike a corrupt stream, an invalid header leaves the planted target untouched. The two variants
// change the signature's case and its eighth byte, and a missing member file fails without
// creating its target.
TEST_F(Expand, InvalidHeaderCreatesNothing) {
    testsupport::writeHostFile(targetHost(), "kept");
    const std::string valid = LzwPackMember(LzwMakeHeader("FILE.TXT", 1, kDate, 0), "x");
    for (const std::string& bytes : {"own_lzw" + valid.substr(7), "OWN_LZW!" + valid.substr(8)}) {
        EXPECT_FALSE(LzwExpandFile(kTarget, putMember(bytes)));
        EXPECT_EQ(testsupport::readHostFile(targetHost()), "kept");
    }
    EXPECT_FALSE(LzwExpandFile("C:\\OUT\\OTHER.TXT", "C:\\MEDIUM\\MISSING.PAK"));
    EXPECT_FALSE(win::fileExists("C:\\OUT\\OTHER.TXT"));
}

// C:\NODIR is never created, so the target cannot be made and nothing is left behind.
TEST_F(Expand, TargetThatCannotBeCreated) {
    EXPECT_FALSE(LzwExpandFile("C:\\NODIR\\FILE.TXT", member("abc")));
    EXPECT_FALSE(win::fileExists("C:\\NODIR\\FILE.TXT"));
}

TEST_F(Expand, FailedWriteLeavesNoTarget) {
    // The machine settings set a disk-full fault, with its limit, on the target; the expand must
    // fail and the target must not remain.
    setMachineIni("[Faults]\nC:\\OUT\\FILE.TXT=disk-full\n[FaultLimits]\nC:\\OUT\\FILE.TXT=1000\n");
    EXPECT_FALSE(LzwExpandFile(kTarget, member(randomBytes(200000))));
    EXPECT_FALSE(targetExists());
}

// The member is written before the read-error fault is set; the failed read makes the expand
// return false and leaves no target.
TEST_F(Expand, ReadErrorInTheMemberIsCorrupt) {
    const std::string path = member(randomBytes(200000));
    setMachineIni("[Faults]\nC:\\MEDIUM\\FILE.PAK=read-error\n[FaultLimits]\nC:\\MEDIUM\\FILE.PAK=100000\n");
    EXPECT_FALSE(LzwExpandFile(kTarget, path));
    EXPECT_FALSE(targetExists());
}

// ------------------------------------------------------------ stack overflow

TEST_F(Expand, StackOverflowByDefaultWritesTheTextAndExitsWith3) {
    // A death test: the default reaction writes this text to stderr, which EXPECT_EXIT matches,
    // and exits with code 3.
    EXPECT_EXIT(LzwStackOverflow(), ::testing::ExitedWithCode(3), "Fehler beim Entpacken, Abbruch !");
}

// The prefix appears in stderr only if this handler ran in place of the default output.
void reportOverflow(const std::string& text) { std::fputs(("handler: " + text).c_str(), stderr); }

// The handler is installed before EXPECT_EXIT, so the child process has it; after the handler
// returns, the exit code is still 3. It is cleared afterwards so it does not stay installed for
// later tests.
TEST_F(Expand, StackOverflowCallsTheInstalledHandler) {
    LzwSetStackOverflowHandler(reportOverflow);
    EXPECT_EXIT(LzwStackOverflow(), ::testing::ExitedWithCode(3), "handler: Fehler beim Entpacken, Abbruch !");
    LzwSetStackOverflowHandler(nullptr);
}

}  // namespace
