// Fuzzes the member header parser and the decoder core.  Input: the size
// limit (4 bytes, little-endian), then a code stream.  Beyond the sanitizers'
// checks: never more bytes than the limit, the limit exactly when complete,
// progress 1, 2, 3 ... up to 99 at most, and no string that outgrows the
// decode stack (the code checks make it impossible).
#include <cstdint>
#include <cstdlib>

#include "LzwCodec.h"

namespace {

// Hands out the stream in pieces of a size taken from the input, so that
// codes straddle the reader's refills.
class Source : public LzwByteSource {
public:
    Source(const uint8_t* data, std::size_t size, std::size_t piece) : m_data(data), m_size(size), m_piece(piece) {}
    std::size_t read(uint8_t* buffer, std::size_t count) override {
        std::size_t n = m_size - m_position;
        if (n > count) n = count;
        if (n > m_piece) n = m_piece;
        for (std::size_t i = 0; i < n; ++i) buffer[i] = m_data[m_position + i];
        m_position += n;
        return n;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_piece;
    std::size_t m_position = 0;
};

class CountingSink : public LzwByteSink {
public:
    bool write(const uint8_t* bytes, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) m_checksum += bytes[i];
        written += count;
        return true;
    }
    uint64_t written = 0;

private:
    uint32_t m_checksum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LzwMemberHeader header;
    if (LzwParseHeader(data, size, header) && header.m_sFileName.size() >= kLzwNameFieldSize) std::abort();
    if (size < 4) return 0;

    const uint32_t limit =
        uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    Source source(data + 4, size - 4, 1 + size % 61);
    CountingSink sink;
    int lastPercent = 0;
    const ProgressCallback progress = [&](int percent) {
        if (percent != lastPercent + 1 || percent > 99) std::abort();
        lastPercent = percent;
    };
    const LzwDecodeResult result = LzwDecode(source, sink, limit, progress);
    if (sink.written > limit) std::abort();
    if (result == LzwDecodeResult::Complete && sink.written != limit) std::abort();
    if (result == LzwDecodeResult::StackOverflow || result == LzwDecodeResult::WriteFailed) std::abort();
    return 0;
}
