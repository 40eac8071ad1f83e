// The fixture packer against the decoder core: identical bytes back for
// random and structured inputs, with and without clear codes and padding.
#include <gtest/gtest.h>

#include <random>

#include "LzwPacker.h"
#include "LzwTestSupport.h"

namespace {

// Draws each byte uniformly from 0 to alphabet - 1; a small alphabet such as 4 gives data with
// many repeats but no structure, and each seed gives its own fixed data.
std::string randomBytes(std::size_t size, unsigned seed, int alphabet = 256) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, alphabet - 1);
    std::string data(size, '\0');
    for (char& c : data) c = char(byte(random));
    return data;
}

// Joins words drawn with seed 7 until the size is reached, then cuts, so the last word may be
// partial; the same words recur throughout the data.
std::string textLike(std::size_t size) {
    static const char* const kWords[] = {"Setup ", "Datei ",        "wird ",        "kopiert", ", ",      "der ",
                                         "die ",   "Installation ", "Verzeichnis ", "\r\n",    "Fehler ", "OK. "};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < size) text += kWords[random() % std::size(kWords)];
    text.resize(size);
    return text;
}

// Runs of 1 to 5000 copies of one byte, with the byte changing from run to run, drawn with seed
// 11.
std::string runs(std::size_t size) {
    std::mt19937 random(11);
    std::string data;
    while (data.size() < size) data += std::string(1 + random() % 5000, char(random()));
    data.resize(size);
    return data;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string data;
    for (std::size_t i = 0; i < times; ++i) data += piece;
    return data;
}

// Every byte value from 0 to 255 in order, repeated the given number of times; 40 repeats give
// 10240 bytes.
std::string everyByteValue(std::size_t repeats) {
    std::string data;
    for (std::size_t r = 0; r < repeats; ++r)
        for (int v = 0; v < 256; ++v) data += char(v);
    return data;
}

struct Input {
    const char* name;
    std::string data;
};

// Built once, on first use; cases hold an index into this list, so large inputs such as
// RandomLarge, 3 << 20 = 3 MiB, are not copied into each test parameter.
const std::vector<Input>& inputs() {
    static const std::vector<Input> all = {
        {"Empty", ""},
        {"OneByte", "x"},
        {"TwoBytes", "xy"},
        {"Alternating", repeated("ab", 2500)},
        {"LongRun", std::string(200000, '\0')},
        {"Runs", runs(300000)},
        {"EveryByteValue", everyByteValue(40)},
        {"Text", textLike(200000)},
        {"FourSymbols", randomBytes(100000, 3, 4)},
        {"Random", randomBytes(100000, 5)},
        {"RandomLarge", randomBytes(3 << 20, 9)},
    };
    return all;
}

// One case: an index into inputs(), a full-dictionary policy and a pad byte count.
struct RoundTrip {
    std::size_t input;
    LzwFullDictionary whenFull;
    int padBytes;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << inputs()[c.input].name; }

// Names the policy in the generated test names; a value outside the three gives an empty string.
const char* whenFullName(LzwFullDictionary whenFull) {
    switch (whenFull) {
        case LzwFullDictionary::Continue: return "Continue";
        case LzwFullDictionary::Clear: return "Clear";
        case LzwFullDictionary::ClearWhenWorse: return "ClearWhenWorse";
    }
    return "";
}

class PackerRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The decoder gets the original size and must report Complete; the bytes are compared with
// EXPECT_TRUE, so a mismatch prints only the decoded length.
TEST_P(PackerRoundTrip, GivesIdenticalBytes) {
    const Input& input = inputs()[GetParam().input];
    const LzwPackOptions options{GetParam().whenFull, GetParam().padBytes};
    const std::string stream = LzwPackStream(input.data, options);
    const auto decoded = lzwtest::decode(stream, uint32_t(input.data.size()));
    ASSERT_EQ(decoded.result, LzwDecodeResult::Complete);
    EXPECT_TRUE(decoded.bytes == input.data) << "differs, " << decoded.bytes.size() << " bytes";
}

// Every input with each of the three policies and 0 or 2 pad bytes: 11 x 3 x 2 = 66 cases, with
// names like TextClearPad2.
std::vector<RoundTrip> allRoundTrips() {
    std::vector<RoundTrip> all;
    for (std::size_t i = 0; i < inputs().size(); ++i)
        for (const auto whenFull :
             {LzwFullDictionary::Continue, LzwFullDictionary::Clear, LzwFullDictionary::ClearWhenWorse})
            for (const int pad : {0, 2}) all.push_back({i, whenFull, pad});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Inputs, PackerRoundTrip, ::testing::ValuesIn(allRoundTrips()), [](const auto& test) {
    return std::string(inputs()[test.param.input].name) + whenFullName(test.param.whenFull) + "Pad" +
           std::to_string(test.param.padBytes);
});

// Text must pack to less than half its size, and 100000 copies of one byte to less than 1000
// bytes.
TEST(Packer, CompressesStructuredInput) {
    const std::string text = textLike(100000);
    EXPECT_LT(LzwPackStream(text).size(), text.size() / 2);
    EXPECT_LT(LzwPackStream(std::string(100000, 'a')).size(), 1000u);
}

// 2000 random bytes give equal streams under Clear and Continue, while 20000 random bytes give
// different ones.
TEST(Packer, ClearCodeChangesTheStreamOnlyOnceTheDictionaryIsFull) {
    const std::string small = randomBytes(2000, 1);
    EXPECT_EQ(LzwPackStream(small, {LzwFullDictionary::Clear, 2}),
              LzwPackStream(small, {LzwFullDictionary::Continue, 2}));
    const std::string large = randomBytes(20000, 1);
    EXPECT_NE(LzwPackStream(large, {LzwFullDictionary::Clear, 2}),
              LzwPackStream(large, {LzwFullDictionary::Continue, 2}));
}

// Only sizes are compared; on the runs input, ClearWhenWorse must pack to less than a fifth of
// what Continue produces.
TEST(Packer, ClearWhenWorseKeepsAGoodDictionaryAndDropsAStaleOne) {
    // Text keeps its words: the full dictionary goes on serving it.
    const std::string text = textLike(300000);
    EXPECT_LT(LzwPackStream(text, {LzwFullDictionary::ClearWhenWorse, 2}).size(),
              LzwPackStream(text, {LzwFullDictionary::Clear, 2}).size());
    // Runs of ever new bytes: a dictionary full of old runs is no help.
    const std::string data = runs(300000);
    EXPECT_LT(LzwPackStream(data, {LzwFullDictionary::ClearWhenWorse, 2}).size(),
              LzwPackStream(data, {LzwFullDictionary::Continue, 2}).size() / 5);
}

TEST(Packer, PadBytesFollowTheEndCode) {
    // 'A' and the end code: 18 bits in three bytes, then the padding.
    EXPECT_EQ(LzwPackStream("A", {LzwFullDictionary::Continue, 0}), lzwtest::streamOf({'A', 257}, 0));
    EXPECT_EQ(LzwPackStream("A", {LzwFullDictionary::Continue, 2}), lzwtest::streamOf({'A', 257}, 2));
    // Empty input: the end code alone takes 9 bits, which fill two bytes, and 2 pad bytes make 4.
    EXPECT_EQ(LzwPackStream("", {LzwFullDictionary::Continue, 2}).size(), 4u);
}

// Feeding the stream in chunks of 1, 2 and 5 bytes splits codes across chunk boundaries; 65537
// gives large chunks, and the 16-symbol data must decode the same every time.
TEST(Packer, DecodesWhateverTheSourceChunks) {
    const std::string data = randomBytes(50000, 13, 16);
    const std::string stream = LzwPackStream(data);
    for (const std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(65537)}) {
        const auto decoded = lzwtest::decode(stream, uint32_t(data.size()), chunk);
        ASSERT_EQ(decoded.result, LzwDecodeResult::Complete) << chunk;
        EXPECT_TRUE(decoded.bytes == data) << chunk;
    }
}

}  // namespace
