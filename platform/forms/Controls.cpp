/*
 * Implements the components and controls: owner trees that delete their members, parent chains
 * that decide font, focus and whether input reaches a control, each control's own key handling,
 * and drive and directory controls that work through the win layer. Ownership (TComponent) and
 * parenting (TControl to TWinControl) are separate links, and each side unlinks itself when
 * destroyed. The directory and drive boxes move the process's current directory and keep what the
 * system reports after the move. Timers join a process-wide list that message loops poll through
 * Earliest and Fire.
 */
#include "Controls.h"

#include "Forms.h"
#include "Text1252.h"
#include "Win.h"

#include <algorithm>
#include <cctype>

namespace {

// Drive letters are upper-cased through the text module, so drive comparisons ignore case.
char upperDrive(char drive) { return static_cast<char>(win::text::upper(static_cast<unsigned char>(drive))); }

std::string joinPath(const std::string& directory, const std::string& name) {
    // Avoids a doubled backslash after a root such as "C:\".
    if (!directory.empty() && directory.back() == '\\') return directory + name;
    return directory + "\\" + name;
}

// The directory itself, else its nearest ancestor that exists; the root at least.
std::string nearestExistingDirectory(std::string path) {
    while (path.size() > 3 && !win::directoryExists(path)) path.erase(std::max<std::size_t>(path.rfind('\\'), 3));
    // Each round cuts the last component, and the max with 3 keeps the root: a missing "C:\a\b"
    // becomes "C:\a", then "C:\".
    return path;
}

// Strips every trailing CR and LF, so an exception built from a system message ends with its text.
std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

}  // namespace

// ------------------------------------------------------------ TComponent
TComponent::TComponent(TComponent* AOwner) : m_owner(AOwner) {
    // Registering with the owner makes the owner's destructor delete this component.
    if (m_owner) m_owner->m_components.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (m_owner) std::erase(m_owner->m_components, this);
}

// Deletes from the back, newest first; each destructor erases its own entry, so the loop runs
// until the vector is empty instead of iterating.
void TComponent::DestroyComponents() {
    while (!m_components.empty()) delete m_components.back();  // each one unlinks itself
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : m_components)
        if (win::text::equalNoCase(c->Name, name)) return c;
    return nullptr;
}

// -------------------------------------------------------------- TControl
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
    // Setting the same parent again keeps the control's place among the children and its tab
    // order.
    if (parent == m_parent) return;
    if (m_parent) std::erase(m_parent->m_controls, this);
    m_parent = parent;
    if (!m_parent) return;
    // An unset TabOrder becomes the count of windowed siblings already there, taken before
    // appending: a parent holding a label and two buttons gives 2. A TabOrder already set is kept.
    if (auto* self = dynamic_cast<TWinControl*>(this); self && self->TabOrder < 0)
        self->TabOrder = static_cast<int>(std::count_if(m_parent->m_controls.begin(), m_parent->m_controls.end(),
                                                        [](TControl* c) { return dynamic_cast<TWinControl*>(c); }));
    m_parent->m_controls.push_back(this);
}

TForm* TControl::ParentForm() {
    // Starts with the control itself, so a form returns itself.
    for (TControl* c = this; c; c = c->m_parent)
        if (auto* form = dynamic_cast<TForm*>(c)) return form;
    return nullptr;
}

// Climbs while ParentFont holds; a control without a parent uses its own Font.
const TFont& TControl::EffectiveFont() const { return ParentFont && m_parent ? m_parent->EffectiveFont() : Font; }

bool TControl::CanTakeInput() const { return InputRefusal().empty(); }

// All visibility checks come before any enabled check, so a hidden control inside a disabled panel
// reports "hidden".
std::string TControl::InputRefusal() const {
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->Visible()) return "hidden";
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->Enabled) return "disabled";
    return "";
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Repaint() { Application->Display().repaint(*this); }

// ----------------------------------------------------------- TWinControl
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Children are not deleted here; clearing their back pointers makes their later
    // SetParent(nullptr) find no parent to erase from.
    for (TControl* c : m_controls) c->m_parent = nullptr;
}

void TWinControl::SetFocus() {
    // Does nothing when hidden, disabled, a container, or not on a form.
    if (!CanFocus()) return;
    if (TForm* form = ParentForm()) form->ActiveControl = this;
}

bool TWinControl::DefaultKey(uint16_t, TShiftState) { return false; }

// ---------------------------------------------------------------- simple
TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    Width = 75;
    Height = 25;
}

void TButton::Click() {
    // The form gets ModalResult before OnClick runs, so a handler can still change the form's
    // ModalResult.
    if (ModalResult != 0)
        if (TForm* form = ParentForm()) form->ModalResult = ModalResult;
    TControl::Click();
}

bool TButton::DefaultKey(uint16_t key, TShiftState) {
    if (key != VK_RETURN && key != VK_SPACE) return false;
    Click();
    return true;
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    Width = 121;
    Height = 25;
    Color = clWindow;
}

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) { Color = clWindow; }

bool TMemo::DefaultKey(uint16_t key, TShiftState) {
    if (key != VK_RETURN) return false;
    // Return is consumed even when read-only; otherwise an empty line is appended at the end.
    if (!ReadOnly) Lines->Add("");
    return true;
}

TRichEdit::TRichEdit(TComponent* AOwner) : TMemo(AOwner) {}

std::string TRichEdit::PlainText() const {
    const std::string text = Lines->Text();
    return forms::rtf::isRtf(text) ? RtfToPlainText(text) : text;
}

// ---------------------------------------------------------- check list
// The items with a check mark each; dropping items drops their marks and
// the box's selection.
class TCheckListBox::ItemList : public TStrings {
public:
    // m_checked runs parallel to m_list: each index of one matches the same index of the other.
    explicit ItemList(TCheckListBox& box) : m_box(box) {}

    int Count() const override { return m_list.Count(); }
    std::string Strings(int index) const override { return m_list.Strings(index); }
    void SetStrings(int index, const std::string& s) override { m_list.SetStrings(index, s); }
    TObject* Objects(int index) const override { return m_list.Objects(index); }
    void SetObjects(int index, TObject* object) override { m_list.SetObjects(index, object); }
    void InsertObject(int index, const std::string& s, TObject* object) override {
        // m_list checks the index and raises first, so a bad index leaves m_checked unchanged; a
        // new item starts unchecked.
        m_list.InsertObject(index, s, object);
        m_checked.insert(m_checked.begin() + index, false);
    }
    void Delete(int index) override {
        m_list.Delete(index);
        m_checked.erase(m_checked.begin() + index);
        // Any deletion clears the selection, even of another item, rather than shifting it.
        m_box.m_itemIndex = -1;
    }
    void Clear() override {
        m_list.Clear();
        m_checked.clear();
        m_box.m_itemIndex = -1;
    }

    bool checked(int index) const {
        CheckIndex(index);
        return m_checked[index];
    }
    void setChecked(int index, bool checked) {
        CheckIndex(index);
        m_checked[index] = checked;
    }

private:
    void CheckIndex(int index) const {
        if (index < 0 || index >= Count()) IndexError(index);
    }

    TCheckListBox& m_box;
    TStringList m_list;
    std::vector<bool> m_checked;
};

TCheckListBox::TCheckListBox(TComponent* AOwner)
    : TWinControl(AOwner), m_items(std::make_unique<ItemList>(*this)), Items(m_items.get()) {
    Color = clWindow;
}

TCheckListBox::~TCheckListBox() = default;

bool TCheckListBox::Checked(int index) const { return m_items->checked(index); }

void TCheckListBox::SetChecked(int index, bool checked) { m_items->setChecked(index, checked); }

void TCheckListBox::SetItemIndex(int index) { m_itemIndex = index >= 0 && index < Items->Count() ? index : -1; }

void TCheckListBox::ClickItem(int index) {
    SetItemIndex(index);
    Click();
}

void TCheckListBox::ClickCheckBox(int index) {
    // Selecting comes first, so OnClick runs before the toggle and OnClickCheck.
    ClickItem(index);
    ToggleCheck(index);
}

void TCheckListBox::ToggleCheck(int index) {
    SetChecked(index, !Checked(index));
    if (OnClickCheck) OnClickCheck(this);
}

bool TCheckListBox::DefaultKey(uint16_t key, TShiftState) {
    if (key == VK_SPACE) {
        // Space is consumed even with no item selected.
        if (m_itemIndex >= 0) ToggleCheck(m_itemIndex);
        return true;
    }
    if (key != VK_UP && key != VK_DOWN) return false;
    const int count = Items->Count();
    // Moves one item and stops at the ends; with nothing selected, Up and Down both land on item
    // 0.
    const int next = std::clamp(m_itemIndex + (key == VK_DOWN ? 1 : -1), 0, count - 1);
    // No click when the list is empty or the move is stopped by an end.
    if (count > 0 && next != m_itemIndex) ClickItem(next);
    return true;
}

// ------------------------------------------------------------ drive box
TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    const std::string current = win::currentDirectory();
    // Without a current directory the drive starts as C.
    m_drive = current.empty() ? 'C' : upperDrive(current[0]);
    Color = clWindow;
}

void TDriveComboBox::SetDrive(char drive) {
    drive = upperDrive(drive);
    // Compared after upper-casing, so "c" while on "C" fires no OnChange.
    if (drive == m_drive) return;
    m_drive = drive;
    if (OnChange) OnChange(this);
}

bool TDriveComboBox::DefaultKey(uint16_t key, TShiftState shift) {
    // Alt with Up or Down is left unhandled.
    if ((key != VK_UP && key != VK_DOWN) || shift.Contains(ssAlt)) return false;
    const std::vector<std::string> items = ItemTexts();
    const auto current = std::find_if(items.begin(), items.end(),
                                      [this](const std::string& text) { return upperDrive(text[0]) == m_drive; });
    const int index = current == items.end() ? -1 : static_cast<int>(current - items.begin());
    // When the present drive is not among the items, index -1 makes both keys choose the first
    // item.
    const int next = std::clamp(index + (key == VK_DOWN ? 1 : -1), 0, static_cast<int>(items.size()) - 1);
    if (next >= 0 && next != index) SetDrive(items[next][0]);
    return true;
}

std::vector<std::string> TDriveComboBox::ItemTexts() const {
    std::vector<std::string> texts;
    const uint32_t drives = win::logicalDrives();
    // Bit i of the mask stands for drive 'A' + i, so bit 2 gives "c:".
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i)) texts.push_back(DriveText(static_cast<char>('A' + i)));
    return texts;
}

std::string TDriveComboBox::DriveText(char drive) {
    const std::string root = {drive, ':', '\\'};
    std::string text = {static_cast<char>(std::tolower(static_cast<unsigned char>(drive))), ':'};
    const uint32_t type = win::driveType(root);
    // Other drive types show only the letter and the drive is not probed.
    if (type != win::DRIVE_TYPE_FIXED && type != win::DRIVE_TYPE_RAMDISK && type != win::DRIVE_TYPE_CDROM) return text;
    // Reading the list must not raise the system's "no disk" box.
    const uint32_t previousMode = win::setErrorMode(win::SEM_FAILCRITICALERRORS);
    win::DiskFree free;
    const bool ready = win::diskFreeSpace(root, free);
    // The earlier mode is restored right after the probe; the label is read only when the probe
    // succeeded.
    win::setErrorMode(previousMode);
    return ready ? text + " [" + win::volumeLabel(root) + "]" : text;
}

// ------------------------------------------------------- directory list
TDirectoryListBox::TDirectoryListBox(TComponent* AOwner)
    : TWinControl(AOwner), m_directory(win::currentDirectory()), m_itemIndex(OpenedEntries() - 1) {
    // The initializer list relies on m_directory being declared before m_itemIndex, since
    // OpenedEntries reads m_directory to select the directory's own entry.
    Color = clWindow;
}

void TDirectoryListBox::SetDirectory(const std::string& directory) {
    if (!win::setCurrentDirectory(directory)) throw EInOutError(withoutLineEnd(win::systemMessage(win::lastError())));
    // Re-read from the system, so a relative path or "\" becomes a full path.
    m_directory = win::currentDirectory();
    m_itemIndex = OpenedEntries() - 1;
    if (OnChange) OnChange(this);
}

int TDirectoryListBox::OpenedEntries() const {
    // The root, plus one when below it, plus each backslash after the root: "C:\a\b" gives 1 + 1 +
    // 1 = 3.
    if (m_directory.size() < 3) return 0;
    return 1 + static_cast<int>(m_directory.size() > 3) +
           static_cast<int>(std::count(m_directory.begin() + 3, m_directory.end(), '\\'));
}

void TDirectoryListBox::SetItemIndex(int index) {
    // Clamped below at 0, also for an empty list; each call lists the directory through Entries.
    m_itemIndex = std::clamp(index, 0, std::max(static_cast<int>(Entries().size()) - 1, 0));
}

void TDirectoryListBox::SetDrive(char drive) {
    if (upperDrive(drive) == upperDrive(Drive())) return;
    // The drive's remembered directory may have gone meanwhile.
    const std::string relative = {drive, ':'};
    // The relative "D:" is resolved by fullPathName; when that fails the drive root is used, and
    // either way the nearest existing ancestor is entered.
    SetDirectory(nearestExistingDirectory(win::fullPathName(relative).value_or(relative + "\\")));
}

void TDirectoryListBox::Update() {
    Repaint();
    if (OnChange) OnChange(this);
}

std::vector<std::string> TDirectoryListBox::Entries() const {
    std::vector<std::string> entries;
    if (m_directory.size() < 3) return entries;
    std::string path = m_directory.substr(0, 3);
    entries.push_back(path);
    for (std::size_t start = 3; start < m_directory.size();) {
        // For "C:\a\b" the chain is "C:\", "C:\a", "C:\a\b".
        const std::size_t end = std::min(m_directory.find('\\', start), m_directory.size());
        path = joinPath(path, m_directory.substr(start, end - start));
        entries.push_back(path);
        start = end + 1;
    }
    // Sub-directories follow in the order findFiles yields them; "." and ".." are skipped.
    for (const win::FindData& found : win::findFiles(joinPath(m_directory, "*.*")))
        if ((found.attributes & win::ATTR_DIRECTORY) && found.name != "." && found.name != "..")
            entries.push_back(joinPath(m_directory, found.name));
    return entries;
}

void TDirectoryListBox::OpenEntry(const std::string& entry) {
    // A drive letter or a leading backslash makes the entry absolute; anything else, such as "..",
    // is joined to the shown directory.
    const bool absolute = (entry.size() >= 2 && entry[1] == ':') || entry.starts_with("\\");
    SetDirectory(absolute ? entry : joinPath(m_directory, entry));
}

bool TDirectoryListBox::DefaultKey(uint16_t key, TShiftState) {
    switch (key) {
        case VK_UP:
        case VK_DOWN: SetItemIndex(m_itemIndex + (key == VK_DOWN ? 1 : -1)); return true;
        case VK_HOME: SetItemIndex(0); return true;
        case VK_END: SetItemIndex(static_cast<int>(Entries().size()) - 1); return true;
        case VK_PRIOR:
        case VK_NEXT: {
            // A page is the rows in sight less one, so one row stays in sight.
            const int page = std::max((Height - 4) / std::max(ItemHeight, 1) - 1, 1);
            // With Height 100 and ItemHeight 16 a page is 96 / 16 - 1 = 5 rows.
            SetItemIndex(m_itemIndex + (key == VK_NEXT ? page : -page));
            return true;
        }
        case VK_RETURN: {
            const std::vector<std::string> entries = Entries();
            // A selection outside the entries reopens the shown directory, which still fires
            // OnChange.
            OpenEntry(m_itemIndex >= 0 && m_itemIndex < static_cast<int>(entries.size()) ? entries[m_itemIndex]
                                                                                         : m_directory);
            return true;
        }
        default: return false;
    }
}

// --------------------------------------------------------- progress bar
TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = false;
    Width = 150;
    Height = 16;
}

void TProgressBar::SetMin(int min) {
    m_min = min;
    // Re-clamps the position; with Min above Max the position becomes Min, since the lower bound
    // is applied last.
    SetPosition(m_position);
}

void TProgressBar::SetMax(int max) {
    m_max = max;
    SetPosition(m_position);
}

void TProgressBar::SetPosition(int position) { m_position = std::max(std::min(position, m_max), m_min); }

// ----------------------------------------------------------- containers
TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { TabStop = false; }

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner) { TabStop = false; }

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {}

// ---------------------------------------------------------------- timers
namespace {

std::vector<TTimer*>& timers() {
    static std::vector<TTimer*> all;  // in creation order
    return all;
}

}  // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    timers().push_back(this);
    // The first interval counts from creation.
    Restart();
}

TTimer::~TTimer() { std::erase(timers(), this); }

void TTimer::SetEnabled(bool enabled) {
    // Disabling leaves m_due stale, which is harmless because Earliest skips disabled timers;
    // enabling restarts the count.
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (enabled) Restart();
}

void TTimer::SetInterval(uint32_t interval) {
    if (interval == m_interval) return;
    m_interval = interval;
    Restart();
}

TTimer* TTimer::Earliest() {
    TTimer* earliest = nullptr;
    for (TTimer* t : timers()) {
        // A zero interval never fires; the strict comparison keeps the earlier-created timer among
        // equal due ticks.
        if (!t->m_enabled || t->m_interval == 0) continue;
        // Ticks wrap after 49 days: compare by signed distance.
        if (!earliest || static_cast<int32_t>(t->m_due - earliest->m_due) < 0) earliest = t;
    }
    return earliest;
}

void TTimer::Fire() {
    // Restarting before the handler measures the next interval from the fire, and lets a handler's
    // own SetEnabled or SetInterval set the new due tick.
    Restart();
    if (OnTimer) OnTimer(this);
}

// The sum may wrap past the 32-bit range; Earliest's signed distance copes with that.
void TTimer::Restart() { m_due = win::tickCount() + m_interval; }
