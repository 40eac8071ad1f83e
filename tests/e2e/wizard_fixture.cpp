/*
 * Builds the setup description and the packed members on the medium for a wizard test, and reads
 * back what a run left behind. putDescription walks the groups in order, packs each member as a
 * numbered .PAK file on the medium, and joins all sections into one description text handed to
 * putSetupDescription. The readers parse the journal and the transcript, whose lines start with a
 * number and a space, into Numbered values. The free helpers then search those values by
 * substring, compare their numbers, or drop the numbers.
 */
#include "wizard_fixture.h"

#include "LzwPacker.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace setuptest {

namespace {

// Keys are built 1-based by the callers, so NumberedKey("Group", 2) yields "Group2".
std::string NumberedKey(const char* word, std::size_t n) { return word + std::to_string(n); }

// Six zero-padded digits, so member 7 is named "LZ000007"; the 16-byte buffer holds "LZ" plus any
// int.
std::string MemberName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "LZ%06d", n);
    return name;
}

// Each line is split at its first space into the number (via stoi) and the rest. A line without a
// space keeps its whole text, because npos + 1 wraps to 0. A line not starting with digits makes
// stoi throw.
std::vector<Numbered> NumberedLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<Numbered> lines;
    for (std::string line; std::getline(in, line);) {
        const std::size_t blank = line.find(' ');
        lines.push_back({std::stoi(line.substr(0, blank)), line.substr(blank + 1)});
    }
    return lines;
}

}  // namespace

Description StandardDescription() {
    Description d;
    d.uninstallKey = "Demo";
    d.groups = {FileGroup{"<PROGRAM_DIR>", "1", {1000}, ""}};
    return d;
}

// Emits the Text, Options and Uninstall sections first, then one section per group, then the type
// sections. The group, path and mask sections share the keys Group1..GroupN, so the N-th entry of
// each refers to the same group.
void WizardTest::putDescription(const Description& d) {
    std::string groups = "[FileGroups]\nCount=" + std::to_string(d.groups.size()) + "\n";
    std::string members, fixPaths = "[FileGroupsFixPath]\n", varPaths = "[FileGroupsVarPath]\n",
                         masks = "[FileGroupsTypeSelect]\n";
    // One counter runs across all groups, so member names are unique on the medium. With sizes
    // {1000} and {300} in two groups, they are LZ000001 and LZ000002.
    int member = 0;
    for (std::size_t g = 1; g <= d.groups.size(); ++g) {
        const FileGroup& group = d.groups[g - 1];
        const std::string key = NumberedKey("Group", g);
        // Group g's members are listed in its own section "Dateien<g>", which this entry names.
        groups += key + "=Dateien" + std::to_string(g) + "\n";
        members += "[Dateien" + std::to_string(g) + "]\n";
        for (uint32_t size : group.memberSizes) {
            const std::string name = MemberName(++member);
            members += name + "=000000\n";
            // The content is size copies of 'x'. The packed header carries the name DATEI<n>.DAT,
            // the unpacked size and a fixed DOS date and time.
            const std::string data(size, 'x');
            putOnMedium(name + ".PAK", LzwPackMember(LzwMakeHeader("DATEI" + std::to_string(member) + ".DAT", size,
                                                                   LzwDosDateTime(2024, 3, 1, 12, 0, 0), 0x20),
                                                     data));
        }
        fixPaths += key + "=" + group.fixPath + "\n";
        varPaths += key + "=" + group.varPath + "\n";
        masks += key + "=" + group.typeMask + "\n";
    }
    // ActiveTypes has one '1' per type, so two types give "ActiveTypes=11".
    std::string types =
        "[Types]\nCount=" + std::to_string(d.types.size()) + "\nActiveTypes=" + std::string(d.types.size(), '1') + "\n";
    std::string help = "[TypeHelpRtf]\n";
    for (std::size_t t = 1; t <= d.types.size(); ++t) {
        types += NumberedKey("Name", t) + "=" + d.types[t - 1] + "\n";
        // Every type gets a help text of the form "Hilfe <name>" under the same index as its name.
        help += NumberedKey("RtfText", t) + "=Hilfe " + d.types[t - 1] + "\n";
    }
    // The executor copies the uninstaller beside the record.
    if (!d.uninstallKey.empty()) putOnMedium("uninstall.exe", "#machine-program\n");
    // textKeys and options are spliced in verbatim, so each must end in its own newline or the
    // next section header runs onto its last line.
    putSetupDescription("[Text]\nHeadTitleText=" + d.title + "\n" + d.textKeys + "[Options]\n" + d.options +
                        "[Uninstall]\nUninstallKey=" + d.uninstallKey + "\n" + groups + members + fixPaths + varPaths +
                        masks + types + help);
}

void WizardTest::putFile(const std::string& windowsPath, const std::string& content) const {
    testsupport::writeHostFile(host(windowsPath), content);
}

void WizardTest::putDeclaredProgram(const std::string& windowsPath, const std::string& words) const {
    putFile(windowsPath, "#machine-program " + words + "\n");
}

// The script saves the file's time into f.time, writes the sed output to f.new, and copies it back
// with cat. cat rewrites the existing file rather than replacing it. The script then restores the
// saved time and removes both helper files.
void WizardTest::putRewritingProgram(const std::string& windowsPath, const std::string& machineFile,
                                     const std::string& sedExpression) const {
    putFile(windowsPath,
            "#!/bin/sh\n"
            "f=\"$SETUP_MACHINE/" +
                machineFile +
                "\"\n"
                "touch -r \"$f\" \"$f.time\"\n"
                "sed '" +
                sedExpression +
                "' \"$f\" > \"$f.new\"\n"
                "cat \"$f.new\" > \"$f\"\n"
                "touch -r \"$f.time\" \"$f\"\n"
                "rm \"$f.new\" \"$f.time\"\n");
    // Without the owner execute bit the host cannot start the script.
    std::filesystem::permissions(host(windowsPath), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
}

void WizardTest::makeDir(const std::string& windowsPath) const {
    std::filesystem::create_directories(host(windowsPath));
}

bool WizardTest::exists(const std::string& windowsPath) const {
    const std::string path = host(windowsPath);
    // A Windows path that maps to an empty host path counts as absent.
    return !path.empty() && std::filesystem::exists(path);
}

std::string WizardTest::lastLogLine(const std::string& logPath) const {
    const std::vector<std::string> log = logTexts(logPath);
    return log.empty() ? "" : log.back();
}

// Prefix match only, so "STATE: Installation" is kept while a line merely containing "STATE:"
// later is not.
std::vector<std::string> WizardTest::stateLines(const std::string& logPath) const {
    std::vector<std::string> states;
    for (const std::string& text : logTexts(logPath))
        if (text.starts_with("STATE: ")) states.push_back(text);
    return states;
}

std::vector<Numbered> WizardTest::journal() const {
    // Journal numbers come from the counter the transcript also uses, so FirstWith on both can
    // order events across them.
    return NumberedLines(testsupport::readHostFile(machineDir + "/journal.log"));
}

std::string WizardTest::registry() const { return testsupport::readHostFile(machineDir + "/registry.reg"); }

std::vector<Numbered> TranscriptLines(const SetupResult& result) { return NumberedLines(result.transcript); }

// Only line feed and carriage return are escaped, so "a\r\nb" becomes a, \r, \n, b as literal
// backslash pairs. Quotes are left unchanged.
std::string Quoted(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// Substring match; the first line in vector order wins, and 0 means no line matched.
int FirstWith(const std::vector<Numbered>& lines, const std::string& text) {
    for (const Numbered& line : lines)
        if (line.text.find(text) != std::string::npos) return line.number;
    return 0;
}

std::vector<std::string> Texts(const std::vector<Numbered>& lines) {
    std::vector<std::string> texts;
    for (const Numbered& line : lines) texts.push_back(line.text);
    return texts;
}

std::vector<std::string> LinesWith(const std::vector<Numbered>& lines, const std::string& text) {
    std::vector<std::string> found;
    for (const Numbered& line : lines)
        if (line.text.find(text) != std::string::npos) found.push_back(line.text);
    return found;
}

// BrowseTo("frmDirSelect", "C:\\Demo\\") yields three script lines: wait for the page, type into
// edDir, click cmdNext.
std::string BrowseTo(const std::string& page, const std::string& dir) {
    return "page " + page + "\ntext edDir " + dir + "\nclick cmdNext\n";
}

}  // namespace setuptest
