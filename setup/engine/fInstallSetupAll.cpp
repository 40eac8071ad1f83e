// Unit fInstall: reading the setup description "SETUP.ALL" into the main form.
#include "FatalEnd.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "Tools.h"
#include "Win.h"
#include "fInstall.h"

namespace {

// Builds the counted keys of a section, e.g. Numbered("Group", 3) gives "Group3".
std::string Numbered(const char* word, int n) { return word + IntToStr(n); }

// Member name (characters 1 to 8), ".PAK", then the flags (characters 10 to
// 15), wherever the "=" stands.
std::string PakEntry(const std::string& line) { return Copy(line, 1, 8) + ".PAK" + Copy(line, 10, 6); }

// Rewrites every line of a group's section into a member file name with its flags and gives each a
// value-initialized header object. The header's zero first sign byte later tells GroupUnpackedSize
// to read the real header from the archive file.
std::unique_ptr<TStringList> ReadMembers(const TIniFile& ini, const std::string& section) {
    auto members = std::make_unique<TStringList>(true);
    ini.ReadWholeSectionValues(section, members.get());
    for (int i = 0; i < members->Count(); ++i) {
        members->SetStrings(i, PakEntry(members->Strings(i)));
        members->SetObjects(i, new TMemberHeaderObject(LzwMemberHeader{}));
    }
    return members;
}

// Ends the run through FatalEnd, so a text that does not decode is never added. The decoder's
// error goes only into the detail line.
[[noreturn]] void BadHelpText(int type, const std::string& conversionError, const std::string& logFile) {
    const std::string text = "Fehlerhafter Hilfetext in SETUP.ALL: RtfText" + IntToStr(type) + ", Abbruch !";
    FatalEnd(text, logFile, {text + " " + conversionError});
}

// Each counted entry needs a line of its own at least, so a larger count
// cannot be meant, and reading that many keys would hold up the start-up
// for ever.
int ReadCount(const TIniFile& ini, int lines, const std::string& section, const std::string& logFile) {
    // A missing Count reads as 0, so the section contributes no entries. A negative count makes
    // the caller's loops run zero times.
    const int count = ini.ReadInteger(section, "Count", 0);
    if (count > lines) {
        const std::string text = "Ungültiger Eintrag in SETUP.ALL: [" + section + "] Count, Abbruch !";
        FatalEnd(text, logFile, {text});
    }
    return count;
}

// A missing file gives 0 lines, and then any Count above 0 is fatal.
int LineCount(const std::string& fileName) {
    TStringList lines;
    if (FileExists(fileName)) lines.LoadFromFile(fileName);
    return lines.Count();
}

}  // namespace

// NOLINTNEXTLINE(readability-function-size)
void TfrmInstall::ReadSetupDescription(const std::string& fileName) {
    const TIniFile ini(fileName);
    // Counted once and used as the upper bound for every ReadCount call below.
    const int lines = LineCount(fileName);

    m_sSplashFile = ini.ReadString("Graphic", "SplashFile", "");
    m_sHeadTitleText = ini.ReadString("Text", "HeadTitleText", "Installation");
    m_sFormTitleText = ini.ReadString("Text", "FormTitleText", "Installation");
    m_sStartMenuText = ini.ReadString("Text", "StartMenuText", "Neue Installation");
    m_sInstallDirText = ini.ReadString("Text", "InstallDirText", "");
    m_sKillSubDirsText = ini.ReadString("Text", "KillSubDirsText", "");
    // Appends rather than assigns, so m_sStartMenuDir must already hold the base folder, and a
    // second call would append the text twice.
    m_sStartMenuDir += NormalizePath(m_sStartMenuText, false);

    m_sPrgStart = ini.ReadString("Options", "PrgStart", "");
    m_sPrgStop = ini.ReadString("Options", "PrgStop", "");
    m_sPrgReboot = ini.ReadString("Options", "PrgReboot", "");
    m_bShowLicence = ini.ReadString("Options", "Licence", "") == "1";
    m_bWinRestart = ini.ReadString("Options", "WinRestart", "") == "1";

    m_sUninstallKey = ini.ReadString("Uninstall", "UninstallKey", "");
    m_nUnFileCount = ReadCount(ini, lines, "Uninstall", LogFile());
    m_nGroupCount = ReadCount(ini, lines, "FileGroups", LogFile());

    m_pclFileGroups = std::make_unique<TStringList>(true);
    m_pclGroupFixPaths = std::make_unique<TStringList>();
    m_pclGroupFixPathsRaw = std::make_unique<TStringList>();
    m_pclGroupVarPaths = std::make_unique<TStringList>();
    m_pclGroupTypeSelect = std::make_unique<TStringList>();
    m_pclUnFiles = std::make_unique<TStringList>();
    // Groups are numbered from 1 in the file but stored from 0. Each pass adds exactly one entry
    // to all five group lists, so index g-1 means the same group in every one of them.
    for (int g = 1; g <= m_nGroupCount; ++g) {
        const std::string key = Numbered("Group", g);
        const std::string section = ini.ReadString("FileGroups", key, "");
        // The section name is the entry's string. The members list becomes its object, with
        // ownership released into m_pclFileGroups.
        m_pclFileGroups->AddObject(section, ReadMembers(ini, section).release());
        const std::string fixPath = ini.ReadString("FileGroupsFixPath", key, "<PROGRAM_DIR>");
        m_pclGroupFixPathsRaw->Add(fixPath);
        // Only a token starting with "<" is kept as the fix path; a plain path such as "D:\App"
        // becomes "<PROGRAM_DIR>" here. It stays in the raw list for ProposeProgramDir.
        m_pclGroupFixPaths->Add(Copy(fixPath, 1, 1) == "<" ? fixPath : "<PROGRAM_DIR>");
        m_pclGroupVarPaths->Add(ini.ReadString("FileGroupsVarPath", key, ""));
        // A mask of '0'/'1' characters, one per type, read by GroupBelongsToType.
        m_pclGroupTypeSelect->Add(ini.ReadString("FileGroupsTypeSelect", key, ""));
    }

    m_nTypeCount = ReadCount(ini, lines, "Types", LogFile());
    m_sActiveTypes = ini.ReadString("Types", "ActiveTypes", "");
    m_pclTypeNames = std::make_unique<TStringList>(true);
    m_pclTypeHelpRtf = std::make_unique<TStringList>(true);
    for (int t = 1; t <= m_nTypeCount; ++t) {
        // The object carries the 0-based type index t-1, so the index travels with the name into
        // any list the name is copied to.
        m_pclTypeNames->AddObject(ini.ReadString("Types", Numbered("Name", t), ""), new TIntObject(t - 1));
        // Escapes in the help text are decoded here, and a decoding failure ends the run.
        const DecodedText help = DecodeEscapes(ini.ReadString("TypeHelpRtf", Numbered("RtfText", t), ""));
        if (!help.ok) BadHelpText(t, help.error, LogFile());
        m_pclTypeHelpRtf->AddObject(help.text, new TIntObject(t - 1));
    }

    for (int u = 1; u <= m_nUnFileCount; ++u) m_pclUnFiles->Add(ini.ReadString("Uninstall", Numbered("UnFile", u), ""));

    m_pclIconTexts = std::make_unique<TStringList>();
    // Every line of the IconText section is stored as it stands.
    ini.ReadWholeSectionValues("IconText", m_pclIconTexts.get());

    // The captions are set only after the description has been read, so they show its texts or the
    // defaults above.
    Caption = m_sHeadTitleText;
    lblHead->Caption = m_sFormTitleText;
    Log("SETUP.ALL wurde eingelesen");
}
