/*
 * Joins split volumes back into files. SplJoinVolumes builds a Join, which opens DISK01.SPL,
 * DISK02.SPL and so on in turn and reads them as one stream of members. Each member is a 288-byte
 * header, parsed by SplParseHeader, followed by that many data bytes, which are copied into a file
 * in the destination directory. A member's data may run on into the next volume, but its header
 * must lie whole within one volume. The Join keeps the open volume, its number and the bytes read
 * from it; every open resets that count, so progress restarts with each volume.
 */
#include "SplitJoinCore.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kLengthOffset = 12;
constexpr std::size_t kAttributesOffset = 16;
constexpr std::size_t kTimeOffset = 20;
constexpr std::size_t kDateOffset = 22;
constexpr std::size_t kNameOffset = 24;

// The second byte is promoted to int before the shift, so no bits are lost before the cast.
uint16_t LittleEndian16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

uint32_t LittleEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Example: "C:\src\\" becomes "C:\src", and "\" becomes "", which gives a volume path of
// "\DISK01.SPL".
std::string WithoutTrailingBackslashes(std::string directory) {
    while (!directory.empty() && directory.back() == '\\') directory.pop_back();
    return directory;
}

enum class Opened { Yes, Missing, Unreadable };

// One call of SplJoinVolumes: the current volume, its number and the bytes
// read from it so far.
class Join {
public:
    Join(SplFiles& files, const std::string& sourceDir, const std::string& destinationDir,
         const ProgressCallback& progress)
        : m_files(files),
          m_sourceDir(WithoutTrailingBackslashes(sourceDir)),
          m_destinationDir(WithoutTrailingBackslashes(destinationDir)),
          m_progress(progress) {}

    SplResult run() {
        // A first volume that exists but cannot be opened is reported as missing too, and no
        // progress is sent for this failure.
        if (open(1) != Opened::Yes) {
            m_files.failing(kSplFirstVolumeMissing);
            return kSplFirstVolumeMissing;
        }
        report(0);
        m_files.reading(m_volumePath);
        for (;;) {
            // This check sits at the top of the loop, so a volume that ends just after a member
            // passes on to the next one, and an empty volume is skipped.
            if (m_volume->exhausted()) {
                const Opened next = open(m_number + 1);
                // A missing volume after the first ends the join with success. m_number is then
                // the missing volume's number, e.g. 4 for DISK01 to DISK03.
                if (next == Opened::Missing) break;
                if (next == Opened::Unreadable) return fail(kSplReadFailed);
                m_files.reading(m_volumePath);
            }
            const SplResult result = member();
            if (result < 0) return fail(result);
        }
        report(100);
        return m_number;
    }

private:
    Opened open(int number) {
        // The previous volume is released before the next is opened, and m_count restarts so that
        // percent() counts bytes of this volume only.
        m_volume.reset();
        m_number = number;
        m_volumePath = SplVolumePath(m_sourceDir, number);
        m_count = 0;
        // A path too long for the 263-character limit counts as missing, so the join ends there as
        // if the volume did not exist.
        if (m_volumePath.size() > kSplMaxPath) return Opened::Missing;
        m_volume = m_files.openVolume(m_volumePath);
        if (m_volume) return Opened::Yes;
        return m_files.volumeExists(m_volumePath) ? Opened::Unreadable : Opened::Missing;
    }

    SplResult member() {
        uint8_t bytes[kSplHeaderSize];
        // The header must come from the current volume alone. A header cut off by a volume's end
        // fails here, with no attempt to read on into the next volume.
        if (m_volume->read(bytes, sizeof bytes) < sizeof bytes) return kSplHeaderNotRead;
        m_count += sizeof bytes;
        report(percent());
        SplMemberHeader header;
        // A name that is no plain file name would lead out of the destination
        // directory.
        if (!SplParseHeader(bytes, header) || !m_files.isPlainFileName(header.m_sFileName)) return kSplHeaderCorrupt;
        // The name passed isPlainFileName above, so joining it onto the destination keeps the file
        // inside that directory.
        const std::string path = m_destinationDir + "\\" + header.m_sFileName;
        std::unique_ptr<SplOutput> output;
        if (path.size() <= kSplMaxPath) output = m_files.createOutput(path);
        if (!output) return kSplCannotCreate;
        m_files.writing(path);
        // A length of 0 or less is an empty file.
        SplResult result = copy(*output, std::max<int32_t>(header.m_nLength, 0));
        // A failed close turns only a success into a write error; an earlier copy error is kept.
        if (!output->close() && result == 0) result = kSplWriteFailed;
        // The output is released before it is deleted or stamped.
        output.reset();
        if (result < 0) {
            m_files.deleteOutput(path);
            return result;
        }
        m_files.stampOutput(path, header);
        return 0;
    }

    // The member's data, read on across volume ends.
    SplResult copy(SplOutput& output, int32_t length) {
        // Example: a length of 20000 is read as chunks of 8192, 8192 and 3616 bytes. A short read
        // at a volume's end leaves the rest to the next volume, which is opened at the top of the
        // loop.
        uint64_t remaining = uint64_t(length);
        while (remaining > 0) {
            if (m_volume->exhausted()) {
                const Opened next = open(m_number + 1);
                if (next == Opened::Missing) return kSplVolumeMissing;
                if (next == Opened::Unreadable) return kSplReadFailed;
                m_files.reading(m_volumePath);
            }
            const std::size_t wanted = std::size_t(std::min<uint64_t>(remaining, sizeof m_buffer));
            const std::size_t got = m_volume->read(m_buffer, wanted);
            m_count += got;
            report(percent());
            // Short of the volume's end, a short read would repeat forever.
            if (got < wanted && !m_volume->exhausted()) return kSplReadFailed;
            if (!output.write(m_buffer, got)) return kSplWriteFailed;
            remaining -= got;
        }
        return 0;
    }

    SplResult fail(SplResult result) {
        // The volume is released before the caller hears of the failure; the final 100 follows, as
        // the header requires.
        m_volume.reset();
        m_files.failing(result);
        report(100);
        return result;
    }

    // Example: 10,000,000 bytes read from this volume gives 2. The clamp keeps the value within
    // int.
    int percent() const { return int(std::min<uint64_t>(m_count / kSplBytesPerPercent, INT32_MAX)); }

    void report(int value) const {
        if (m_progress) m_progress(value);
    }

    SplFiles& m_files;
    const std::string m_sourceDir;
    const std::string m_destinationDir;
    // A reference: the callback must outlive the Join, which holds for the temporary built in
    // SplJoinVolumes.
    const ProgressCallback& m_progress;
    std::unique_ptr<SplVolume> m_volume;
    std::string m_volumePath;
    int m_number = 0;
    uint64_t m_count = 0;
    uint8_t m_buffer[kSplChunkSize];
};

}  // namespace

bool SplParseHeader(const uint8_t* bytes, SplMemberHeader& header) {
    // The header is reset first, so on false it holds only default values.
    header = {};
    const uint8_t* name = bytes + kNameOffset;
    const uint8_t* nameEnd = std::find(name, name + kSplNameFieldSize, 0);
    // The signature comparison covers 12 bytes, the text and its terminating zero. The name field
    // runs from offset 24 to 288 and must contain a zero byte.
    if (std::memcmp(bytes, kSplSignature, kSplSignSize) != 0 || nameEnd == name + kSplNameFieldSize) return false;
    std::copy(bytes, bytes + kSplSignSize, header.m_sSign.begin());
    // The length is stored unsigned and read as signed, so values of 0x80000000 and above become
    // negative. member() then copies no data for them.
    header.m_nLength = int32_t(LittleEndian32(bytes + kLengthOffset));
    header.m_nAttributes = LittleEndian32(bytes + kAttributesOffset);
    header.m_nTime = LittleEndian16(bytes + kTimeOffset);
    header.m_nDate = LittleEndian16(bytes + kDateOffset);
    header.m_sFileName.assign(name, nameEnd);
    return true;
}

std::string SplVolumePath(const std::string& directory, int number) {
    const std::string digits = std::to_string(number);
    // The number is padded to two digits: 1 gives "DISK01.SPL", 12 gives "DISK12.SPL", 123 gives
    // "DISK123.SPL".
    return directory + "\\DISK" + (digits.size() < 2 ? "0" : "") + digits + ".SPL";
}

SplResult SplJoinVolumes(SplFiles& files, const std::string& sourceDir, const std::string& destinationDir,
                         const ProgressCallback& progress) {
    return Join(files, sourceDir, destinationDir, progress).run();
}
