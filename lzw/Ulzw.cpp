/*
 * Reads "OWN_LZW" member headers from files, describes an ordinary file as a header, and expands a
 * member into a target file through the codec's decoder. FileSource and FileSink connect the
 * codec's byte source and sink to open files. LzwExpandFile checks the header, seeks past it,
 * decodes, and closes both files. It then deletes the target on any failure, or gives it the
 * member's time and attributes on success. A stack overflow goes to a replaceable handler, after
 * which the process exits with code 3.
 */
#include "Ulzw.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Console.h"
#include "Win.h"

namespace {

const char kStackOverflowText[] = "Fehler beim Entpacken, Abbruch !";

void writeToStandardError(const std::string& text) { win::console::writeError(text + "\n"); }

// LzwStackOverflow calls this; LzwSetStackOverflowHandler replaces it, and a null handler restores
// this default.
LzwStackOverflowHandler stackOverflowHandler = writeToStandardError;

// A member's code stream; a read error ends it for good, so that no byte
// after the gap is taken for the next one.
class FileSource : public LzwByteSource {
public:
    explicit FileSource(win::File& file) : m_file(file) {}
    std::size_t read(uint8_t* buffer, std::size_t count) override {
        if (m_failed) return 0;
        const std::size_t got = m_file.read(buffer, count);
        // Once a read fails, every later call returns 0, which the decoder takes as the end of the
        // source.
        m_failed = m_file.failed();
        return got;
    }

private:
    win::File& m_file;
    bool m_failed = false;
};

class FileSink : public LzwByteSink {
public:
    explicit FileSink(win::File& file) : m_file(file) {}
    // A short write counts as a failure, so the decoder returns WriteFailed.
    bool write(const uint8_t* bytes, std::size_t count) override { return m_file.write(bytes, count) == count; }

private:
    win::File& m_file;
};

uint32_t localDosDateTime(win::FileTime utc) {
    uint16_t date = 0, time = 0;
    win::fileTimeToDosDateTime(win::fileTimeToLocal(utc), date, time);
    // The date goes in the high 16 bits and the time in the low 16, the split that
    // restoreDateAndAttributes undoes.
    return uint32_t(date) << 16 | time;
}

// Failures are ignored: the target keeps the time and attributes it has.
void restoreDateAndAttributes(const std::string& target, const LzwMemberHeader& header) {
    win::FileTime local = 0;
    if (win::dosDateTimeToFileTime(uint16_t(header.m_nDateTime >> 16), uint16_t(header.m_nDateTime), local))
        win::setLastWriteTime(target, win::localToFileTime(local));
    win::setFileAttributes(target, header.m_nAttributes);
}

std::string lastPathComponent(const std::string& path) {
    // Backslash, slash and colon all end a directory or drive part: "C:\dir\a.txt" and "C:a.txt"
    // both give "a.txt".
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Windows opens a device for these, with or without an extension.
bool isDeviceName(const std::string& name) {
    // The part before the first dot, with trailing spaces cut: "nul .txt" gives "NUL".
    std::string base = upperAscii(name.substr(0, name.find('.')));
    base.erase(base.find_last_not_of(' ') + 1);
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices)) return true;
    // COM0..COM9 and LPT0..LPT9, also with the superscript digits 1, 2 and 3.
    const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"));
    return numbered && std::strchr("0123456789\xB9\xB2\xB3", base[3]) != nullptr;
}

// The header at the file's start.
LzwHeaderKind ClassifyOpenMember(win::File& file, LzwMemberHeader& header) {
    header = {};
    LzwHeaderBytes bytes{};
    const std::size_t count = file.read(bytes.data(), bytes.size());
    // A read error makes the file NoMember even if some bytes arrived; a short read is zero-filled
    // by LzwClassifyHeader.
    return file.failed() ? LzwHeaderKind::NoMember : LzwClassifyHeader(bytes.data(), count, header);
}

}  // namespace

LzwHeaderKind LzwClassifyMember(const std::string& path, LzwMemberHeader& header) {
    header = {};
    auto file = win::openFile(path, win::OpenMode::Read);
    if (!file) return LzwHeaderKind::NoMember;
    const LzwHeaderKind kind = ClassifyOpenMember(*file, header);
    file->close();
    return kind;
}

bool LzwReadHeader(const std::string& path, LzwMemberHeader& header) {
    if (LzwClassifyMember(path, header) == LzwHeaderKind::Valid) return true;
    header = {};
    return false;
}

bool LzwHeaderFromFile(const std::string& path, LzwMemberHeader& header) {
    header = {};
    const std::vector<win::FindData> found = win::findFiles(path);
    if (found.empty()) return false;
    const win::FindData& file = found.front();
    std::copy(std::begin(kLzwSignature), std::end(kLzwSignature), header.m_sSign.begin());
    header.m_nSize = uint32_t(file.size);
    header.m_nDateTime = localDosDateTime(file.lastWrite);
    header.m_nAttributes = file.attributes;
    // A name of 260 bytes or more fills the whole field, so the serialized header has no zero byte
    // there and classifies as UnendingName.
    header.m_sFileName = lastPathComponent(path).substr(0, kLzwNameFieldSize);
    return true;
}

bool LzwExpandFile(const std::string& target, const std::string& member, const ProgressCallback& progress) {
    auto in = win::openFile(member, win::OpenMode::Read);
    if (!in) return false;
    LzwMemberHeader header;
    if (ClassifyOpenMember(*in, header) != LzwHeaderKind::Valid) {
        in->close();
        return false;
    }
    auto out = win::openFile(target, win::OpenMode::Create);
    if (!out) {
        in->close();
        return false;
    }
    // This stays Corrupt when the seek past the header fails, so the target is deleted below.
    LzwDecodeResult result = LzwDecodeResult::Corrupt;
    if (in->seek(kLzwHeaderSize)) {
        if (progress) progress(0);
        FileSource source(*in);
        FileSink sink(*out);
        result = LzwDecode(source, sink, header.m_nSize, progress);
    }
    in->close();
    // The target is closed and released before it is deleted or its time is set; a failed close
    // also counts as a failure.
    const bool closed = out->close();
    out.reset();
    // This call does not return, so the partial target is not deleted and the process ends with
    // code 3.
    if (result == LzwDecodeResult::StackOverflow) LzwStackOverflow();
    if (result != LzwDecodeResult::Complete || !closed) {
        win::deleteFile(target);
        return false;
    }
    // The caller's 100 comes only after full success; LzwDecode itself reports at most 99.
    if (progress) progress(100);
    restoreDateAndAttributes(target, header);
    return true;
}

bool LzwIsPlainFileName(const std::string& name) {
    // Names of 260 bytes or more are rejected, and so are names ending in a dot or a space.
    if (name.empty() || name.size() >= kLzwNameFieldSize || name.back() == '.' || name.back() == ' ') return false;
    for (const char c : name)
        if (uint8_t(c) < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    return !isDeviceName(name);
}

void LzwSetStackOverflowHandler(LzwStackOverflowHandler handler) {
    stackOverflowHandler = handler != nullptr ? handler : writeToStandardError;
}

void LzwStackOverflow() {
    stackOverflowHandler(kStackOverflowText);
    win::exitProcess(3);
}
