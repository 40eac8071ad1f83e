/*
 * Connects the split-volume joiner to the platform layer: LayerFiles opens .SPL volumes as
 * LayerVolume readers, creates outputs as LayerOutput writers, stamps each joined member with its
 * DOS date, time and attributes, and reports reading, writing and failures on the console.
 * AssembleSplitVolumes hands a LayerFiles to SplJoinVolumes, which drives these calls.
 * SplResultLine turns failure codes into console lines, and SplitCopyProgress moves the
 * preparation form's copy bar.
 */
#include "SplitJoin.h"

#include "Console.h"
#include "Ulzw.h"
#include "Win.h"
#include "fPrepare.h"

namespace {

class LayerVolume : public SplVolume {
public:
    // m_file is declared before m_size, so it is already moved in when its size is read; the size
    // is taken once, at open.
    explicit LayerVolume(std::unique_ptr<win::File> file) : m_file(std::move(file)), m_size(m_file->size()) {}
    ~LayerVolume() override { m_file->close(); }
    std::size_t read(uint8_t* buffer, std::size_t count) override {
        const std::size_t got = m_file->read(buffer, count);
        m_position += got;
        return got;
    }
    // Compares the bytes read so far against the size taken at open, so an empty file counts as
    // exhausted at once.
    bool exhausted() override { return m_position >= m_size; }

private:
    std::unique_ptr<win::File> m_file;
    uint64_t m_size;
    uint64_t m_position = 0;
};

class LayerOutput : public SplOutput {
public:
    explicit LayerOutput(std::unique_ptr<win::File> file) : m_file(std::move(file)) {}
    // A short write counts as a failure.
    bool write(const uint8_t* bytes, std::size_t count) override { return m_file->write(bytes, count) == count; }
    bool close() override { return m_file->close(); }

private:
    std::unique_ptr<win::File> m_file;
};

class LayerFiles : public SplFiles {
public:
    std::unique_ptr<SplVolume> openVolume(const std::string& path) override {
        auto file = win::openFile(path, win::OpenMode::Read);
        if (!file) return nullptr;
        return std::make_unique<LayerVolume>(std::move(file));
    }
    bool volumeExists(const std::string& path) override { return win::fileExists(path); }
    std::unique_ptr<SplOutput> createOutput(const std::string& path) override {
        // A read-only file left by an earlier join (or an earlier member of
        // the same name) is replaced, not a reason to fail.
        if (win::fileExists(path)) win::setFileAttributes(path, win::ATTR_NORMAL);
        auto file = win::openFile(path, win::OpenMode::Create);
        if (!file) return nullptr;
        return std::make_unique<LayerOutput>(std::move(file));
    }
    void deleteOutput(const std::string& path) override { win::deleteFile(path); }
    void stampOutput(const std::string& path, const SplMemberHeader& header) override {
        win::FileTime local = 0;
        // The DOS date and time are local time and are converted to a UTC file time; if they
        // cannot be decoded, the write time is left alone but the attributes are still set.
        if (win::dosDateTimeToFileTime(header.m_nDate, header.m_nTime, local))
            win::setLastWriteTime(path, win::localToFileTime(local));
        win::setFileAttributes(path, header.m_nAttributes);
    }
    bool isPlainFileName(const std::string& name) override { return LzwIsPlainFileName(name); }
    void reading(const std::string& volumePath) override { win::console::writeOutput("Lese: " + volumePath + "\n"); }
    void writing(const std::string& outputPath) override {
        win::console::writeOutput("Schreibe: " + outputPath + "\n");
    }
    void failing(SplResult result) override { win::console::writeOutput(SplResultLine(result) + "\n"); }
};

}  // namespace

SplResult AssembleSplitVolumes(const std::string& sourceDir, const std::string& destinationDir,
                               const ProgressCallback& progress) {
    LayerFiles files;
    return SplJoinVolumes(files, sourceDir, destinationDir, progress);
}

std::string SplResultLine(SplResult result) {
    switch (result) {
        case kSplFirstVolumeMissing: return "DISK01.SPL nicht gefunden, Abbruch";
        case kSplHeaderNotRead: return "Header in .SPL-Datei nicht gelesen, Abbruch";
        case kSplHeaderCorrupt: return "Header in .SPL-Datei korrupt, Abbruch";
        case kSplCannotCreate: return "Zieldatei konnte nicht angelegt werden, Abbruch";
        case kSplVolumeMissing: return "Es fehlt mindestens eine .SPL-Datei, Abbruch";
        case kSplWriteFailed: return "Fehler beim Schreiben in Zieldatei, Abbruch";
        case kSplReadFailed: return "Fehler beim Lesen der .SPL-Datei, Abbruch";
        // Codes without a text, success among them, give an empty line, so failing then prints
        // only a newline.
        default: return "";
    }
}

void SplitCopyProgress(int percent) {
    // The percentage goes straight into the bar's position, and the repaint shows it at once while
    // the join is still running.
    frmPrepare->pbCopy->SetPosition(percent);
    frmPrepare->pbCopy->Repaint();
}
