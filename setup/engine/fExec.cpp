/*
 * Drives the modal executor page and keeps the uninstall record for the run. CreateDesign places a
 * label, two progress bars and a one-shot timer. FormShow creates a fresh sorted record, loads any
 * existing uninstall.dat into it and arms the timer. The timer tick removes the product's services
 * and runs ExecuteInstallation; meanwhile the members add lines through AddUninstallLine and the
 * decoder moves the per-file bar through UnpackProgress. FormClose copies the uninstaller, adds
 * the #UNFILE# lines, saves the record, and registers the uninstaller only when both the copy and
 * the save succeeded.
 */
#include "fExec.h"

#include "CServiceMgr.h"
#include "Dialogs.h"
#include "Registry.h"
#include "SysUtils.h"
#include "Tools.h"
#include "Win.h"
#include "fInstall.h"

// UnpackProgress reaches pbFile through this pointer without testing it, so it must point at the
// shown page whenever the decoder runs.
TfrmExecInstall* frmExecInstall = nullptr;
// Null until the first FormShow, and AddUninstallLine drops every line while it is null; each
// FormShow replaces it, which discards the lines of an earlier show.
std::unique_ptr<TStringList> pclUninstallList;

namespace {

// Starts at -1, so the first call, even with 0, updates the bar. It is never reset, so a value
// equal to the last one shown is skipped, even when the two come from different files.
int nLastUnpackPercent = -1;
// Whether the record loaded by FormShow could be read (or did not exist).
bool bRecordReadable = true;

// Ends in a backslash, so the product's key name is appended to it directly.
const char* const kUninstallRegKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The directory that holds the record and the uninstaller copies.
std::string UninstallDir() { return GetWindowsDir() + "\\Uninstal\\" + frmInstall->m_sUninstallKey; }

// The first "unins<N>.exe" of the directory that does not exist yet.
std::string FreeUninstallerName(const std::string& dir) {
    // Counts up from 0 with no limit (unins0.exe, unins1.exe, ...), so the copies from earlier
    // runs are kept and this run takes the first free number.
    for (int n = 0;; ++n) {
        const std::string name = dir + "\\unins" + IntToStr(n) + ".exe";
        if (!FileExists(name)) return name;
    }
}

bool RegisterUninstaller(const std::string& uninstaller) {
    TRegistry registry(KEY_ALL_ACCESS);
    try {
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // Opened with the create flag; false when the key can neither be opened nor created, and
        // any exception from the writes also gives false.
        if (!registry.OpenKey(kUninstallRegKey + frmInstall->m_sUninstallKey, true)) return false;
        registry.WriteString("DisplayName", frmInstall->m_sUninstallKey);
        registry.WriteString("UninstallString", CommandLineOf(uninstaller) + " -u");
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

TfrmExecInstall::TfrmExecInstall(TComponent* AOwner) : TWizardPage(AOwner, "frmExecInstall") { CreateDesign(); }

void TfrmExecInstall::CreateDesign() {
    Label1 = PlaceLabel(this, "Label1", 204, 176, "Installation läuft...", PageFont("Verdana", 13));

    // Both bar panels share size and look; only name, top and caption differ. With tops 208 and
    // 248 and a height of 33, the panels are 7 pixels apart.
    const auto placeBarPanel = [this](const std::string& name, int top, const std::string& caption) {
        auto* panel = PlaceControl<TPanel>(this, name, 204, top, 435, 33);
        panel->Caption = caption;
        panel->Alignment = taLeftJustify;
        panel->BevelInner = bvLowered;
        panel->BevelOuter = bvLowered;
        panel->SetFont(PageFont("Verdana", 12, {}));
        return panel;
    };
    const auto placeBar = [](TPanel* panel, const std::string& name) {
        // Placed 70 pixels in, to the right of the caption; with width 357 the bar ends at 427, 8
        // pixels short of the 435-wide panel.
        auto* bar = PlaceControl<TProgressBar>(panel, name, 70, 8, 357, 16);
        bar->Smooth = true;
        bar->Step = 1;
        return bar;
    };
    Panel1 = placeBarPanel("Panel1", 208, " Gesamt:");
    pbAll = placeBar(Panel1, "pbAll");
    Panel2 = placeBarPanel("Panel2", 248, " Datei:");
    pbFile = placeBar(Panel2, "pbFile");

    tmrStart = new TTimer(this);
    tmrStart->Name = "tmrStart";
    // Left disabled here; FormShow enables it, so the installation starts from the message loop
    // after the page is shown and not inside the show event.
    tmrStart->SetInterval(1);
    tmrStart->SetEnabled(false);
    tmrStart->OnTimer = [this](TObject* sender) { tmrStartTimer(sender); };

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

void TfrmExecInstall::FormShow(TObject*) {
    ShowFrameTexts();
    // Painted before the record is read and the timer is armed, so the page is visible before the
    // installation blocks it.
    Repaint();
    pclUninstallList = std::make_unique<TStringList>();
    // Sorted, so Add places each line by its text; the saved record follows the list's order, not
    // the order of addition.
    pclUninstallList->SetSorted(true);
    const std::string record = UninstallDir() + "\\uninstall.dat";
    // A missing record counts as readable, as on a first install. A record that exists but fails
    // to load clears the flag, and FormClose then declines to save over it.
    bRecordReadable = !FileExists(record) || LoadUninstallData(*pclUninstallList, record);
    tmrStart->SetEnabled(true);
}

void TfrmExecInstall::tmrStartTimer(TObject*) {
    // Disabled first: the installation processes messages, and a second tick
    // would start a second installation inside the first.
    tmrStart->SetEnabled(false);
    RemoveProductServices();
    // 1 when ExecuteInstallation succeeds and 3 when it returns false; setting ModalResult ends
    // the page's modal state.
    ModalResult = ExecuteInstallation() ? 1 : 3;
}

void TfrmExecInstall::FormClose(TObject*, TCloseAction&) {
    // Without an uninstall key nothing is written: no directory, no uninstaller and no record.
    if (frmInstall->m_sUninstallKey.empty()) return;
    const std::string dir = UninstallDir();
    // The result of ForceDirectories is not used; DirectoryExists decides.
    ForceDirectories(dir);
    if (!DirectoryExists(dir)) {
        ShowMessage("Das Uninstall-Verzeichnis konnte nicht erzeugt werden !");
        return;
    }
    // Without its uninstaller the record still holds this run's lines;
    // only the registry entry, which would point at a missing program, is
    // left out.
    const std::string uninstaller = FreeUninstallerName(dir);
    // m_sSetupDir is joined without a separator, so it must end in a backslash.
    const bool copied = win::copyFile(frmInstall->m_sSetupDir + "uninstall.exe", uninstaller, true);
    if (!copied) ShowMessage(uninstaller + " konnte nicht kopiert werden !");
    const TStringList* unFiles = frmInstall->m_pclUnFiles.get();
    // Bounded by both m_nUnFileCount and the list's size, and skipped when the list is null, so a
    // count larger than the list adds only the lines the list has.
    for (int n = 0; unFiles && n < frmInstall->m_nUnFileCount && n < unFiles->Count(); ++n)
        AddUninstallLine("#UNFILE#" + unFiles->Strings(n));
    // A record that could not be read holds the earlier runs: it is not
    // replaced by this run's lines alone.  An uninstaller without its record
    // would find nothing to remove.
    const char* failure = !bRecordReadable
                              ? "uninstall.dat konnte nicht gelesen werden, Uninstall-Daten nicht gespeichert !"
                          : !SaveUninstallData(*pclUninstallList, dir + "\\uninstall.dat")
                              ? "uninstall.dat konnte nicht gespeichert werden !"
                              : nullptr;
    if (failure) {
        // The fresh uninstaller copy is removed again, so no uninstaller is left without a record
        // to read.
        if (copied) win::deleteFile(uninstaller);
        ShowMessage(failure);
        return;
    }
    // Registered only when the copy exists and the record was saved; a failed registration leaves
    // both files in place.
    if (copied && !RegisterUninstaller(uninstaller)) ShowMessage("Konnte Uninstaller nicht in Registry eintragen !");
}

void AddUninstallLine(const std::string& text) {
    // Lines added before the first FormShow are dropped.
    if (!pclUninstallList) return;
    try {
        pclUninstallList->Add(text);
    } catch (const Exception&) {
    }
}

// Each value moves the bar. Only multiples of 5 also repaint and pump messages, and of those only
// the even ones (multiples of 10) sleep 1 ms. For example, 20 does all three steps, 15 skips the
// sleep, and 7 only moves the bar.
void UnpackProgress(int percent) {
    if (percent == nLastUnpackPercent) return;
    nLastUnpackPercent = percent;
    TProgressBar* bar = frmExecInstall->pbFile;
    bar->SetPosition(percent);
    bar->Update();
    if (percent % 5 != 0) return;
    bar->Repaint();
    // Pumping messages keeps the page responsive during long files. tmrStartTimer disables its
    // timer before the installation starts so that this pumping cannot start a second run.
    Application->ProcessMessages();
    if (percent % 2 == 0) win::sleep(1);
}

// Any Exception thrown by LoadFromFile becomes false; callers treat that as an unreadable record.
bool LoadUninstallData(TStringList& list, const std::string& file) {
    try {
        list.LoadFromFile(file);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool SaveUninstallData(const TStringList& list, const std::string& file) { return SaveListReplacing(list, file); }
