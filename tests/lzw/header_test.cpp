// The member header: its byte layout, what makes it valid, and the two
// routines that fill it from a member or from a file on disk.
#include <gtest/gtest.h>

#include "LzwPacker.h"
#include "MachineFixture.h"
#include "Ulzw.h"
#include "Win.h"

namespace {

// Value-initialized header: a failed parse or read must leave the record equal to this, with every
// field cleared.
const LzwMemberHeader kZero{};

// The size 0x01020304 has four different bytes, so a wrong byte order shows up; the seconds are
// even, so the DOS time keeps them exactly.
LzwMemberHeader sampleHeader() {
    return LzwMakeHeader("README.TXT", 0x01020304, LzwDosDateTime(2024, 3, 5, 14, 3, 6), 0x21);
}

// Layout checked: the signature with its zero eighth byte at 0, the size at 8, the date-time at 12
// to 15, the attributes at 16 and the name from 20. The count from offset 30 finds 254 zero bytes:
// the name's terminator and everything up to byte 283. Parsing the bytes must then give the header
// back.
TEST(HeaderLayout, FieldsAreLittleEndianAtTheirOffsets) {
    const LzwHeaderBytes bytes = LzwSerializeHeader(sampleHeader());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("OWN_LZW\0", 8));
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "\x04\x03\x02\x01");
    const uint32_t dateTime = LzwDosDateTime(2024, 3, 5, 14, 3, 6);
    EXPECT_EQ(bytes[12], uint8_t(dateTime));
    EXPECT_EQ(bytes[15], uint8_t(dateTime >> 24));
    EXPECT_EQ(bytes[16], 0x21);
    EXPECT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 31), std::string("README.TXT\0", 11));
    EXPECT_EQ(std::count(bytes.begin() + 30, bytes.end(), 0), 284 - 30);

    LzwMemberHeader parsed;
    ASSERT_TRUE(LzwParseHeader(bytes.data(), bytes.size(), parsed));
    EXPECT_EQ(parsed, sampleHeader());
}

TEST(HeaderLayout, DosDateAndTimeAsTheFileSystemKeepsThem) {
    // Date in the high word, time in the low word, seconds in 2 s steps.
    EXPECT_EQ(LzwDosDateTime(1980, 1, 1, 0, 0, 0), 0x00210000u);
    // Worked out: 2024 is 44 years after 1980, month 3, day 5; 14:03:07 stores 7 s as 3, because 2
    // s steps lose the odd second. For 1980-01-01 the high word is 0 << 9 | 1 << 5 | 1 = 0x21.
    EXPECT_EQ(LzwDosDateTime(2024, 3, 5, 14, 3, 7), uint32_t((44 << 9 | 3 << 5 | 5) << 16 | (14 << 11 | 3 << 5 | 3)));
}

struct HeaderCase {
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// Overwrites the 260-byte name field at offset 20 with the name padded by zero bytes; a name of
// 260 characters leaves no zero in the field, and the name must be at most 260 characters long.
std::string withName(std::string name) {
    std::string bytes = LzwHeaderText(sampleHeader());
    bytes.replace(20, 260, name.append(260 - name.size(), '\0'));
    return bytes;
}

class HeaderValidity : public ::testing::TestWithParam<HeaderCase> {};

// The record starts as sampleHeader, so an invalid case that returns false without clearing the
// record fails the comparison with kZero.
TEST_P(HeaderValidity, InvalidLeavesTheRecordZero) {
    const HeaderCase& c = GetParam();
    LzwMemberHeader header = sampleHeader();
    EXPECT_EQ(LzwParseHeader(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), header), c.valid);
    if (!c.valid) {
        EXPECT_EQ(header, kZero);
    }
}

// Seven bytes pass because the missing eighth byte is read as zero; 259 name characters still
// leave one zero byte in the field, while 260 leave none.
INSTANTIATE_TEST_SUITE_P(
    Signatures, HeaderValidity,
    ::testing::Values(HeaderCase{"Valid", LzwHeaderText(sampleHeader()), true},
                      HeaderCase{"LowerCaseSignature", "own_lzw" + LzwHeaderText(sampleHeader()).substr(7), false},
                      HeaderCase{"EighthByteNotZero", "OWN_LZWX" + LzwHeaderText(sampleHeader()).substr(8), false},
                      HeaderCase{"OtherLetter", "OWN_LZX" + LzwHeaderText(sampleHeader()).substr(7), false},
                      HeaderCase{"EmptyFile", "", false}, HeaderCase{"SevenBytesReadAsIfZeroFollowed", "OWN_LZW", true},
                      HeaderCase{"NameFillsTheWholeField", withName(std::string(260, 'N')), false},
                      HeaderCase{"LongestName", withName(std::string(259, 'N')), true}),
    [](const auto& test) { return std::string(test.param.name); });

// The archive tool reports such a member instead of passing over it.
TEST(HeaderValidity, NameWithoutZeroIsTheWholeField) {
    // LzwClassifyHeader tells an unending name apart from a non-member and, unlike LzwParseHeader,
    // fills every field, with the name as all 260 bytes; the non-member text then clears the same
    // record to kZero.
    const std::string bytes = withName(std::string(260, 'N'));
    LzwMemberHeader header;
    EXPECT_EQ(LzwClassifyHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header),
              LzwHeaderKind::UnendingName);
    LzwMemberHeader expected = sampleHeader();
    expected.m_sFileName = std::string(260, 'N');
    EXPECT_EQ(header, expected);
    const std::string text = "no member";
    EXPECT_EQ(LzwClassifyHeader(reinterpret_cast<const uint8_t*>(text.data()), text.size(), header),
              LzwHeaderKind::NoMember);
    EXPECT_EQ(header, kZero);
}

// A buffer cut at 8 bytes keeps only the signature; cut at 25, it holds the size, date-time,
// attributes and the first 25 - 20 = 5 name bytes, hence READM.
TEST(HeaderValidity, ShortFileHasZeroFieldsForWhatIsMissing) {
    const std::string full = LzwHeaderText(sampleHeader());
    LzwMemberHeader header;
    ASSERT_TRUE(LzwParseHeader(reinterpret_cast<const uint8_t*>(full.data()), 8, header));
    EXPECT_EQ(header.m_nSize, 0u);
    EXPECT_EQ(header.m_sFileName, "");

    ASSERT_TRUE(LzwParseHeader(reinterpret_cast<const uint8_t*>(full.data()), 25, header));
    EXPECT_EQ(header.m_nSize, 0x01020304u);
    EXPECT_EQ(header.m_nAttributes, 0x21u);
    EXPECT_EQ(header.m_sFileName, "READM");
}

// ------------------------------------------------------------ on the machine

class HeaderFiles : public testsupport::MachineTest {
protected:
    // UTC = local + bias: local time is one hour ahead.
    std::string machineIni() const override { return "[Machine]\nTimeBias=-60\n"; }
};

// The payload after the header does not change what is read.
TEST_F(HeaderFiles, ReadHeaderOfAMember) {
    testsupport::writeHostFile(driveC() + "/SETUP/INST.ALL", LzwPackMember(sampleHeader(), "payload"));
    LzwMemberHeader header;
    ASSERT_TRUE(LzwReadHeader("C:\\SETUP\\INST.ALL", header));
    EXPECT_EQ(header, sampleHeader());
}

// Nine bytes: the signature plus the size's low byte 7; the size's other bytes and the date-time
// are read as zero.
TEST_F(HeaderFiles, ReadHeaderOfAShortFile) {
    testsupport::writeHostFile(driveC() + "/SHORT.PAK", std::string("OWN_LZW\0\x07", 9));
    LzwMemberHeader header;
    ASSERT_TRUE(LzwReadHeader("C:\\SHORT.PAK", header));
    EXPECT_EQ(header.m_nSize, 7u);
    EXPECT_EQ(header.m_nDateTime, 0u);
}

// Both a missing file and a lowercase signature return false and clear a record that held
// sampleHeader.
TEST_F(HeaderFiles, ReadHeaderFailures) {
    testsupport::writeHostFile(driveC() + "/LOWER.PAK", "own_lzw" + LzwHeaderText(sampleHeader()).substr(7));
    for (const char* path : {"C:\\MISSING.PAK", "C:\\LOWER.PAK"}) {
        LzwMemberHeader header = sampleHeader();
        EXPECT_FALSE(LzwReadHeader(path, header)) << path;
        EXPECT_EQ(header, kZero) << path;
    }
}

// The file's UTC time 13:03:06 with a bias of -60 comes out as local 14:03:06 in the header. The
// lookup ignores case and accepts forward slashes, and the stored name is the last part of the
// given path as spelled there, not as on disk.
TEST_F(HeaderFiles, HeaderFromFileDescribesTheFile) {
    testsupport::writeHostFile(driveC() + "/DATA/mixed.txt", std::string(1234, 'x'));
    win::FileTime utc = 0;
    ASSERT_TRUE(win::systemTimeToFileTime({2024, 3, 5, 13, 3, 6, 0}, utc));
    ASSERT_TRUE(win::setLastWriteTime("C:\\DATA\\mixed.txt", utc));
    ASSERT_TRUE(win::setFileAttributes("C:\\DATA\\mixed.txt", win::ATTR_READONLY | win::ATTR_ARCHIVE));

    LzwMemberHeader header;
    ASSERT_TRUE(LzwHeaderFromFile("C:\\Data\\MiXed.Txt", header));
    EXPECT_EQ(std::string(header.m_sSign.data(), 8), std::string("OWN_LZW\0", 8));
    EXPECT_EQ(header.m_nSize, 1234u);
    EXPECT_EQ(header.m_nDateTime, LzwDosDateTime(2024, 3, 5, 14, 3, 6));
    EXPECT_EQ(header.m_nAttributes, uint32_t(win::ATTR_READONLY | win::ATTR_ARCHIVE));
    EXPECT_EQ(header.m_sFileName, "MiXed.Txt");

    ASSERT_TRUE(LzwHeaderFromFile("C:/DATA/mixed.TXT", header));
    EXPECT_EQ(header.m_sFileName, "mixed.TXT");
}

// A missing file gives false and clears a filled record, as LzwReadHeader does.
TEST_F(HeaderFiles, HeaderFromMissingFileIsZero) {
    LzwMemberHeader header = sampleHeader();
    EXPECT_FALSE(LzwHeaderFromFile("C:\\DATA\\NOTHERE.TXT", header));
    EXPECT_EQ(header, kZero);
}

}  // namespace
