// install_bench: a whole installation by `setup` against ncompress's
// uncompress expanding the same files, measured in the same run.
//
//   install_bench --setup PATH [--files 500,2000,5000x20K,20000x100] [--runs 3] [--work DIR] [--keep]
//                 [--over 500] [--over-disk DIR] [--wine SETUP.EXE]
//
// A medium is n files of about a size: "n" alone is n files of about 200 KB,
// "nxS" n files of about S bytes (a K after S: thousands).  For each size and
// the largest count N of that size it makes N files of mixed content (text,
// machine code, tables of records, already compressed data), packs each with
// the fixture packer into a member and with `compress` into a ".Z" file.  For
// each medium the first n members make one file group without shortcuts,
// installed headless by the scripted user on a fresh machine folder (type
// page, directory page, confirmation, executor); `compress -d` then expands
// the same n ".Z" files in place, all in one process.  Both are timed as
// whole processes, in turn, best of the runs, by processor time (user and
// system): on a shared machine it hardly depends on what else runs, where
// wall time does; wall time is held to the same goal.  The goal is the
// installation within 1.5 times uncompress's time (3 times for files under
// 1 KB, where opening, closing and naming a file outweigh its decoding), with
// the time per file not growing with the count.
//
// Then the first 500 (--over) members of about 200 KB are installed once more
// over an earlier installation of them, where every file replaced reaches the
// disk before its rename: its wall time, in the work folder and, with
// --over-disk, in a folder on a disk, where the flushes cost what they cost.
// With --wine, setup.exe installs them under Wine (in the prefix WINEPREFIX
// names), against an installer made by NSIS of the same files, in wall time,
// with the waits the installation is specified to make beside it.
#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LzwPacker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ the files

// Words of two to four syllables, a few of them frequent, as in prose.
class Words {
public:
    Words() {
        static const char* const kSyllables[] = {"in",  "stal", "la",    "ti",  "on",  "da",   "tei",  "ver",  "zeich",
                                                 "nis", "pro",  "gramm", "sys", "tem", "be",   "nut",  "zer",  "re",
                                                 "gis", "try",  "wert",  "feh", "ler", "lauf", "werk", "kon",  "fi",
                                                 "gu",  "ra",   "ser",   "vi",  "ce",  "mo",   "dul",  "text", "an"};
        std::mt19937 random(7);
        for (int i = 0; i < 3000; ++i) {
            std::string word;
            for (int n = 2 + int(random() % 3); n > 0; --n) word += kSyllables[random() % std::size(kSyllables)];
            m_words.push_back(word);
        }
    }
    const std::string& pick(std::mt19937& random) const {
        std::geometric_distribution<int> rank(0.01);
        return m_words[std::size_t(rank(random)) % m_words.size()];
    }

private:
    std::vector<std::string> m_words;
};

void appendText(std::string& out, std::size_t size, std::mt19937& random) {
    static const Words words;
    const std::size_t end = out.size() + size;
    std::size_t line = 0;
    while (out.size() < end) {
        const std::string& word = words.pick(random);
        out += word;
        line += word.size() + 1;
        if (line > 64 + random() % 16) {
            out += ".\r\n";
            line = 0;
        } else {
            out += ' ';
        }
    }
    out.resize(end);
}

// Instructions from a small pool, some with a four-byte operand.
void appendCode(std::string& out, std::size_t size, std::mt19937& random) {
    static const std::vector<std::string> pool = [] {
        std::mt19937 r(8);
        std::vector<std::string> instructions(200);
        for (std::string& i : instructions)
            for (int n = 1 + int(r() % 4); n > 0; --n) i += char(r());
        return instructions;
    }();
    std::geometric_distribution<int> rank(0.04);
    const std::size_t end = out.size() + size;
    while (out.size() < end) {
        out += pool[std::size_t(rank(random)) % pool.size()];
        if (random() % 4 == 0) {
            const uint32_t operand = 0x00401000u + random() % 0x20000u;
            for (int k = 0; k < 4; ++k) out += char(operand >> (8 * k));
        }
    }
    out.resize(end);
}

// 32-byte records: a running number, a small value, a name padded with zeros.
void appendTable(std::string& out, std::size_t size, std::mt19937& random) {
    static const Words words;
    const std::size_t end = out.size() + size;
    for (uint32_t number = random() % 1000; out.size() < end; ++number) {
        std::string record(32, '\0');
        for (int k = 0; k < 4; ++k) record[k] = char(number >> (8 * k));
        record[4] = char(random() % 8);
        const std::string& name = words.pick(random);
        record.replace(8, std::min<std::size_t>(name.size(), 24), name, 0, 24);
        out += record;
    }
    out.resize(end);
}

// Pictures and other data that were compressed already.
void appendNoise(std::string& out, std::size_t size, std::mt19937& random) {
    for (std::size_t i = 0; i < size; ++i) out += char(random() >> 8);
}

// File `number` of about `about` bytes (within a tenth) in blocks of 4 to
// 48 KiB.
std::string fileContent(int number, std::size_t about) {
    std::mt19937 random(uint32_t(number) * 2654435761u);
    const std::size_t size = about - about / 10 + random() % (about / 5 + 1);
    std::string data;
    data.reserve(size);
    while (data.size() < size) {
        const std::size_t block = std::min<std::size_t>(size - data.size(), 4096 + random() % (44 * 1024));
        const uint32_t kind = random() % 10;
        if (kind < 3)
            appendText(data, block, random);
        else if (kind < 6)
            appendCode(data, block, random);
        else if (kind < 8)
            appendTable(data, block, random);
        else
            appendNoise(data, block, random);
    }
    return data;
}

// ------------------------------------------------------------ processes

void writeFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct Timing {
    double wall = 0;
    double cpu = 0;  // user and system
};

struct Command {
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=value, added to this process's
    fs::path cwd;
};

// Runs the command with standard output and error into `log`; throws when it
// does not end with exit code 0.
Timing run(const Command& command, const fs::path& log) {
    std::vector<char*> argv, envp;
    for (const std::string& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (const std::string& e : command.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!command.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.cwd.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + command.args[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command.args[0] + " failed, see " + log.string());
    Timing t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return t;
}

// ------------------------------------------------------------ the media

std::string memberName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "LZ%06d", number);
    return name;
}

std::string storedName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "D%07d.DAT", number);
    return name;
}

struct Inputs {
    fs::path members;  // LZnnnnnn.PAK
    fs::path packed;   // Dnnnnnnn.DAT.Z
    std::vector<uintmax_t> sizes;
};

// `count` files of about `about` bytes, packed both ways; `compress` packs
// them all in one process.
Inputs makeInputs(const fs::path& work, std::size_t about, int count) {
    const fs::path dir = work / ("inputs-" + std::to_string(about));
    Inputs in{dir / "members", dir / "packed", {}};
    fs::create_directories(in.members);
    fs::create_directories(in.packed);
    const uint32_t date = LzwDosDateTime(2024, 3, 1, 12, 0, 0);
    Command compress{{"compress", "-f"}, {}, in.packed};  // -f: also a file that grows
    for (int n = 1; n <= count; ++n) {
        const std::string data = fileContent(n, about);
        in.sizes.push_back(data.size());
        writeFile(in.members / (memberName(n) + ".PAK"),
                  LzwPackMember(LzwMakeHeader(storedName(n), uint32_t(data.size()), date, 0x20), data,
                                {LzwFullDictionary::ClearWhenWorse, 2}));
        writeFile(in.packed / storedName(n), data);
        compress.args.push_back(storedName(n));
    }
    run(compress, dir / "compress.log");
    return in;
}

// The medium of the first `count` members: hard links, the description, the
// product's uninstaller.
fs::path makeMedium(const fs::path& work, const Inputs& in, int count) {
    const fs::path medium = work / "medium";
    fs::remove_all(medium);
    fs::create_directories(medium);
    std::string members;
    for (int n = 1; n <= count; ++n) {
        const std::string name = memberName(n) + ".PAK";
        fs::create_hard_link(in.members / name, medium / name);
        members += memberName(n) + "=000000\n";
    }
    // The description's lines end with CR LF, as on a real medium.
    std::string description =
        "[Text]\nHeadTitleText=Bench\n[Options]\n[Uninstall]\nUninstallKey=Bench\n"
        "[FileGroups]\nCount=1\nGroup1=Dateien\n[Dateien]\n" +
        members +
        "[FileGroupsFixPath]\nGroup1=<PROGRAM_DIR>\n[FileGroupsVarPath]\nGroup1=\n"
        "[FileGroupsTypeSelect]\nGroup1=1\n[Types]\nCount=1\nActiveTypes=1\nName1=Standard\n"
        "[TypeHelpRtf]\nRtfText1=Alles\n";
    for (std::size_t at = description.find('\n'); at != std::string::npos; at = description.find('\n', at + 2))
        description.insert(at, 1, '\r');
    writeFile(medium / "INST.ALL", LzwPackMember(LzwMakeHeader("SETUP.ALL", uint32_t(description.size()),
                                                               LzwDosDateTime(2024, 3, 1, 12, 0, 0), 0x20),
                                                 description));
    writeFile(medium / "uninstall.exe", "#machine-program\n");
    return medium;
}

const char* const kScript =
    "page frmTypSelect\ncheck clbTypSelect 0\nclick cmdNext\n"
    "page frmDirSelect\ntext edDir C:\\Bench\\\nclick cmdNext\n"
    "page frmConfirm\nclick cmdNext\npage frmExecInstall\n";

// A fresh machine: drive C: with room for everything, the medium as the CD in E:.
fs::path freshMachine(const fs::path& work, const fs::path& medium) {
    const fs::path machine = work / "machine";
    fs::remove_all(machine);
    fs::create_directories(machine / "drives/C/WINNT/system32");
    fs::create_directories(machine / "drives/C/TEMP");
    writeFile(machine / "machine.ini",
              "[Machine]\nWindowsDir=C:\\WINNT\nSystemDir=C:\\WINNT\\system32\nTempDir=C:\\TEMP\\\n"
              "ProgramPath=E:\\SETUP.EXE\nClockStart=2024-03-05 14:03:07\n"
              "[Drive C]\nType=fixed\nFolder=drives/C\nFree=8,512,4194304,8388608\n"
              "[Drive E]\nType=cdrom\nFolder=" +
                  medium.string() + "\n");
    writeFile(machine / "user.script", kScript);
    return machine;
}

// Every file arrived with its size.
void checkFiles(const fs::path& dir, const Inputs& in, int count, const std::string& who) {
    for (int n = 1; n <= count; ++n) {
        std::error_code ec;
        if (fs::file_size(dir / storedName(n), ec) != in.sizes[std::size_t(n - 1)] || ec)
            throw std::runtime_error(who + ": " + storedName(n) + " is missing or has another size");
    }
}

Timing runSetup(const fs::path& setup, const fs::path& machine) {
    return run({{setup.string()},
                {"SETUP_MACHINE=" + machine.string(), "SETUP_SCRIPT=" + (machine / "user.script").string(),
                 "SETUP_TRANSCRIPT=" + (machine / "transcript.txt").string()},
                {}},
               machine.parent_path() / "setup.log");
}

Timing installOnce(const fs::path& setup, const fs::path& work, const fs::path& medium, const Inputs& in, int count) {
    const fs::path machine = freshMachine(work, medium);
    const Timing t = runSetup(setup, machine);
    checkFiles(machine / "drives/C/Bench", in, count, "setup");
    fs::remove_all(machine);  // the next run, of either program, starts without it
    return t;
}

// The same installation again over the first one: every member replaces its
// earlier copy, which is flushed to the disk before its rename.  Only the
// second run is timed.
Timing installOver(const fs::path& setup, const fs::path& work, const fs::path& medium, const Inputs& in, int count) {
    const fs::path machine = freshMachine(work, medium);
    runSetup(setup, machine);
    std::string update = kScript;
    update.insert(update.find("page frmConfirm"), "box Yes aktualisiert\n");
    writeFile(machine / "user.script", update);
    const Timing t = runSetup(setup, machine);
    checkFiles(machine / "drives/C/Bench", in, count, "setup over an earlier installation");
    fs::remove_all(machine);
    return t;
}

Timing uncompressOnce(const fs::path& work, const Inputs& in, int count) {
    const fs::path dir = work / "uncompressed";
    fs::create_directories(dir);
    Command command{{"compress", "-d", "-f"}, {}, dir};
    for (int n = 1; n <= count; ++n) {
        const std::string name = storedName(n) + ".Z";
        fs::create_hard_link(in.packed / name, dir / name);
        command.args.push_back(name);
    }
    const Timing t = run(command, work / "uncompress.log");
    checkFiles(dir, in, count, "uncompress");
    fs::remove_all(dir);
    return t;
}

Timing best(const Timing& a, const Timing& b) { return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)}; }

// ------------------------------------------------------------ the table

// The kind of file system that holds the folder: on an ext4 without journal,
// making a file costs more the more files were deleted in the last minute,
// and the installation deletes its work file once per member.
std::string fileSystemOf(const fs::path& folder) {
    struct statfs st {};
    if (::statfs(folder.c_str(), &st) != 0) return "?";
    switch (st.f_type) {
        case TMPFS_MAGIC: return "tmpfs";
        case EXT4_SUPER_MAGIC: return "ext2/3/4";
        case BTRFS_SUPER_MAGIC: return "btrfs";
        case XFS_SUPER_MAGIC: return "xfs";
        default: return "type " + std::to_string(st.f_type);
    }
}

// n files of about a size.
struct Medium {
    int count = 0;
    std::size_t about = 0;  // bytes
};

constexpr std::size_t kUsualSize = 200000;

struct Options {
    fs::path setup;
    fs::path windowsSetup;  // setup.exe, compared under Wine with an installer made by NSIS
    std::vector<Medium> media = {{500, kUsualSize}, {2000, kUsualSize}, {5000, 20000}, {20000, 100}};
    int runs = 3;
    fs::path work = fs::temp_directory_path() / "install-bench";
    bool keep = false;      // the work folder stays: the inputs and the media
    int overCount = 500;    // members of the installation over an earlier one
    fs::path overDiskWork;  // a folder on a disk for it too ("" = none)
};

// Setup's time over uncompress's, at most; a tiny file costs its making and
// naming more than its decoding.
double goalRatio(std::size_t about) { return about < 1000 ? 3.0 : 1.5; }
// Linear growth: the time per file at the largest count of a size at most
// this many times the one at the smallest.
constexpr double kLinearSlack = 1.2;

struct Row {
    Medium medium;
    double megabytes = 0;
    Timing setup, uncompress;
};

std::string sizeText(std::size_t about) {
    return about >= 1000 ? std::to_string(about / 1000) + " KB" : std::to_string(about) + " B";
}

void printRows(const std::vector<Row>& rows) {
    std::printf("%6s %7s %6s %8s %9s %8s %9s %6s %8s %8s %6s %5s\n", "files", "about", "MB", "setup", "ms/file",
                "uncompr.", "ms/file", "ratio", "setup", "uncompr.", "ratio", "goal");
    std::printf("%6s %7s %6s %8s %9s %8s %9s %6s %8s %8s %6s %5s\n", "", "", "", "cpu", "cpu", "cpu", "cpu", "cpu",
                "wall", "wall", "wall", "");
    for (const Row& row : rows) {
        const int n = row.medium.count;
        std::printf("%6d %7s %6.1f %8.3f %9.3f %8.3f %9.3f %6.2f %8.3f %8.3f %6.2f %5.1f\n", n,
                    sizeText(row.medium.about).c_str(), row.megabytes, row.setup.cpu, 1000 * row.setup.cpu / n,
                    row.uncompress.cpu, 1000 * row.uncompress.cpu / n, row.setup.cpu / row.uncompress.cpu,
                    row.setup.wall, row.uncompress.wall, row.setup.wall / row.uncompress.wall,
                    goalRatio(row.medium.about));
    }
}

// Whether setup's time per file grows at most by the slack from the fewest
// to the most files of each size; prints each comparison.
bool growsLinearly(const std::vector<Row>& rows) {
    std::map<std::size_t, std::pair<const Row*, const Row*>> ends;  // the fewest and the most files
    for (const Row& row : rows) {
        auto& [first, last] = ends.try_emplace(row.medium.about, &row, &row).first->second;
        if (row.medium.count < first->medium.count) first = &row;
        if (row.medium.count > last->medium.count) last = &row;
    }
    bool linear = true;
    for (const auto& [about, end] : ends) {
        const auto& [first, last] = end;
        if (first->medium.count == last->medium.count) continue;
        const double growth = (last->setup.cpu / last->medium.count) / (first->setup.cpu / first->medium.count);
        linear = linear && growth <= kLinearSlack;
        std::printf("setup's time per file at %d files of %s over the one at %d: %.2f (linear: at most %.2f)\n",
                    last->medium.count, sizeText(about).c_str(), first->medium.count, growth, kLinearSlack);
    }
    return linear;
}

// ------------------------------------------------------------ under Wine

// The path under which Wine's drive Z: shows a host path.
std::string onDriveZ(const fs::path& host) {
    std::string path = "Z:" + host.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The milliseconds setup waited for, as the emulated machine's journal of
// an installation tells ("sleep N" lines): the same waits in either build.
long waitsOf(const fs::path& machine) {
    std::ifstream journal(machine / "journal.log");
    long total = 0;
    for (std::string line; std::getline(journal, line);)
        if (const std::size_t at = line.find(" sleep "); at != std::string::npos)
            total += std::stol(line.substr(at + 7));
    return total;
}

// An installer made by NSIS of the medium's files: the same names, zlib,
// silent, for 64-bit Windows as setup.exe.
fs::path makeNsisInstaller(const fs::path& work, int count) {
    const fs::path dir = work / "nsis";
    fs::create_directories(dir / "files");
    for (int n = 1; n <= count; ++n) writeFile(dir / "files" / storedName(n), fileContent(n, kUsualSize));
    writeFile(dir / "bench.nsi",
              "Unicode true\nTarget amd64-unicode\nSetCompressor zlib\nName \"Bench\"\nOutFile \"bench.exe\"\n"
              "RequestExecutionLevel user\nSilentInstall silent\nInstallDir \"C:\\BenchNsis\"\n"
              "Section\nSetOutPath \"$INSTDIR\"\nFile \"files\\*.DAT\"\nSectionEnd\n");
    run({{"makensis", "-V1", "bench.nsi"}, {}, dir}, dir / "makensis.log");
    return dir / "bench.exe";
}

struct WineRun {
    int count = 0;  // 0: not measured
    Timing setup{1e300, 1e300}, nsis{1e300, 1e300};
    double waits = 0;  // seconds
};

// setup.exe from the medium in drive E: (a CD drive of the prefix that
// WINEPREFIX names) against the NSIS installer, in turn, under one server.
WineRun measureOnWine(const Options& options, const Inputs& in, int count) {
    const char* prefixName = std::getenv("WINEPREFIX");
    if (!prefixName) throw std::runtime_error("--wine needs WINEPREFIX");
    const fs::path prefix = prefixName, driveC = prefix / "drive_c";
    WineRun result{count};
    const fs::path medium = makeMedium(options.work, in, count);
    fs::copy_file(options.windowsSetup, medium / "SETUP.EXE");
    const fs::path machine = freshMachine(options.work, medium);
    runSetup(options.setup, machine);
    result.waits = double(waitsOf(machine)) / 1000;
    fs::remove_all(machine);
    const fs::path installer = makeNsisInstaller(options.work, count);
    fs::remove(prefix / "dosdevices/e:");
    fs::create_directory_symlink(medium, prefix / "dosdevices/e:");
    fs::create_directories(driveC / "TEMP");
    writeFile(options.work / "user.script", kScript);
    const Command setup{{"wine", "E:\\SETUP.EXE"},
                        {"SETUP_SCRIPT=" + onDriveZ(options.work / "user.script"),
                         "SETUP_TRANSCRIPT=" + onDriveZ(options.work / "transcript.txt")},
                        medium};
    const Command nsis{{"wine", installer.string(), "/S", "/D=C:\\BenchNsis"}, {}, options.work};
    // One server for all runs, and Wine's own programs started before the
    // first run is timed.
    run({{"wineserver", "-p"}, {}, {}}, options.work / "wineserver.log");
    run({{"wine", "cmd", "/c", "exit"}, {}, {}}, options.work / "wineserver.log");
    for (int r = 0; r < options.runs; ++r) {
        for (const char* folder : {"Bench", "BenchNsis", "windows/Uninstal"}) fs::remove_all(driveC / folder);
        result.setup = best(result.setup, run(setup, options.work / "setup-exe.log"));
        checkFiles(driveC / "Bench", in, count, "setup.exe");
        result.nsis = best(result.nsis, run(nsis, options.work / "nsis.log"));
        checkFiles(driveC / "BenchNsis", in, count, "the NSIS installer");
    }
    run({{"wineserver", "-k"}, {}, {}}, options.work / "wineserver.log");
    return result;
}

void printWine(const WineRun& w, int runCount) {
    std::printf(
        "\nUnder Wine, %d members of about 200 KB, silent, best of %d runs, wall time: setup.exe %.3f s,\n"
        "an installer made by NSIS (zlib) of the same files %.3f s: ratio %.2f; setup's specified waits\n"
        "(the wizard's and the progress's, from the emulated machine's journal) %.3f s of it, ratio\n"
        "without them %.2f\n",
        w.count, runCount, w.setup.wall, w.nsis.wall, w.setup.wall / w.nsis.wall, w.waits,
        (w.setup.wall - w.waits) / w.nsis.wall);
}

// The installation over an earlier one, in the work folder and on a disk.
struct OverRun {
    fs::path folder;
    std::string fileSystem;
    Timing fastest{1e300, 1e300};
};

std::vector<OverRun> measureOver(const Options& options, const Inputs& in, int count) {
    const fs::path medium = makeMedium(options.work, in, count);
    std::vector<OverRun> runs;
    for (const fs::path& folder : {options.work, options.overDiskWork}) {
        if (folder.empty()) continue;
        fs::create_directories(folder);
        OverRun over{folder, fileSystemOf(folder)};
        for (int r = 0; r < options.runs; ++r)
            over.fastest = best(over.fastest, installOver(options.setup, folder, medium, in, count));
        runs.push_back(over);
    }
    return runs;
}

void printOver(const std::vector<OverRun>& runs, int count, int runCount) {
    std::printf(
        "\nInstallation of %d members over an earlier installation of them (every member replaced whole,\n"
        "its content flushed before the rename), best of %d runs:\n",
        count, runCount);
    for (const OverRun& over : runs)
        std::printf("  %-10s %8.3f s wall (%6.3f ms/file), %8.3f s processor time, in %s\n", over.fileSystem.c_str(),
                    over.fastest.wall, 1000 * over.fastest.wall / count, over.fastest.cpu, over.folder.c_str());
}

// NOLINTNEXTLINE(readability-function-size)
int runBench(const Options& options) {
    fs::remove_all(options.work);
    fs::create_directories(options.work);
    std::map<std::size_t, int> largest;  // by size
    for (const Medium& m : options.media) largest[m.about] = std::max(largest[m.about], m.count);
    std::map<std::size_t, Inputs> inputs;
    for (const auto& [about, count] : largest) inputs.emplace(about, makeInputs(options.work, about, count));

    std::vector<Row> rows;
    for (const Medium& m : options.media) {
        const Inputs& in = inputs.at(m.about);
        Row row{m, 0, {1e300, 1e300}, {1e300, 1e300}};
        for (int n = 0; n < m.count; ++n) row.megabytes += double(in.sizes[std::size_t(n)]) / 1e6;
        const fs::path medium = makeMedium(options.work, in, m.count);
        for (int r = 0; r < options.runs; ++r) {
            row.setup = best(row.setup, installOnce(options.setup, options.work, medium, in, m.count));
            row.uncompress = best(row.uncompress, uncompressOnce(options.work, in, m.count));
        }
        rows.push_back(row);
    }
    const std::string fileSystem = fileSystemOf(options.work);
    // Over an earlier installation: members of about 200 KB, when there are.
    const int overCount = largest.count(kUsualSize) ? std::min(options.overCount, largest[kUsualSize]) : 0;
    const std::vector<OverRun> overRuns =
        overCount ? measureOver(options, inputs.at(kUsualSize), overCount) : std::vector<OverRun>{};
    const WineRun onWine = options.windowsSetup.empty() || !overCount
                               ? WineRun{}
                               : measureOnWine(options, inputs.at(kUsualSize), overCount);
    if (!options.keep) fs::remove_all(options.work);

    std::printf(
        "Installation of n members of about a size (one file group) by setup with the scripted user,\n"
        "against compress -d (ncompress's uncompress) on the same n files in one process;\n"
        "seconds of processor time (user + system) and of wall time, best of %d runs;\n"
        "work folder %s (file system %s)\n",
        options.runs, options.work.c_str(), fileSystem.c_str());
    printRows(rows);
    bool within = true;
    for (const Row& row : rows) {
        const double goal = goalRatio(row.medium.about);
        within = within && row.setup.cpu <= goal * row.uncompress.cpu && row.setup.wall <= goal * row.uncompress.wall;
    }
    const bool linear = growsLinearly(rows);
    std::printf(
        "goal (installation within the row's goal times uncompress's time, in processor and in wall time, "
        "on every row: %s; growing linearly: %s): %s\n",
        within ? "yes" : "no", linear ? "yes" : "no", within && linear ? "met" : "NOT met");
    if (overCount) printOver(overRuns, overCount, options.runs);
    if (onWine.count) printWine(onWine, options.runs);
    return 0;
}

// "n" (n files of about 200 KB) or "nxS" (of about S bytes, "20K" = 20,000).
Medium parseMedium(const std::string& item) {
    Medium m{std::max(1, std::stoi(item)), kUsualSize};
    const std::size_t x = item.find('x');
    if (x != std::string::npos) {
        std::size_t end = 0;
        m.about = std::stoul(item.substr(x + 1), &end);
        if (item.substr(x + 1 + end) == "K") m.about *= 1000;
        m.about = std::max<std::size_t>(m.about, 1);
    }
    return m;
}

[[noreturn]] void usage() {
    std::cerr << "usage: install_bench --setup PATH [--files 500,2000,5000x20K,20000x100] [--runs N] [--work DIR] "
                 "[--keep]\n"
                 "                     [--over N] [--over-disk DIR] [--wine SETUP.EXE]\n";
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (args[i] == "--keep") {
            options.keep = true;
            --i;
            continue;
        }
        if (i + 1 >= args.size()) usage();
        const std::string& value = args[i + 1];
        if (args[i] == "--setup") {
            options.setup = fs::absolute(value);
        } else if (args[i] == "--files") {
            options.media.clear();
            std::istringstream list(value);
            for (std::string item; std::getline(list, item, ',');) options.media.push_back(parseMedium(item));
        } else if (args[i] == "--runs") {
            options.runs = std::max(1, std::stoi(value));
        } else if (args[i] == "--work") {
            options.work = fs::absolute(value);
        } else if (args[i] == "--over") {
            options.overCount = std::max(1, std::stoi(value));
        } else if (args[i] == "--wine") {
            options.windowsSetup = fs::absolute(value);
        } else if (args[i] == "--over-disk") {
            options.overDiskWork = fs::absolute(value);
        } else {
            usage();
        }
    }
    if (options.setup.empty() || options.media.empty()) usage();
    try {
        return runBench(options);
    } catch (const std::exception& e) {
        std::cerr << "install_bench: " << e.what() << "\n";
        return 1;
    }
}
