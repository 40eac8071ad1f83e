/*
 * Runs the forms layer's nested message loops. Run, ShowModal and RunBox each loop on
 * HandleMessage, which delivers one posted key, else fires one due timer, else asks the display
 * back end to wait for input in the innermost modal window. ModalScope pushes and pops the modal
 * stack that ModalForm and WaitForInput read to find that window. Every unit of work goes through
 * Dispatch, which shows an escaping Exception in a message box and then moves a modal form's focus
 * off controls that can no longer take it. Forms route keys along their tab sequence, and
 * keybd_event turns synthesised key events into posted keys.
 */
#include "Forms.h"

#include "Text1252.h"
#include "Win.h"
#include "headless/ScriptedUser.h"
#ifdef _WIN32
#include "win32/CreateDisplay.h"
namespace native = forms::win32;
#else
#include "fltk/CreateDisplay.h"
namespace native = forms::fltk;
#endif

#include <algorithm>
#include <cstdlib>

// The back end is not created here; Display creates it lazily on first use.
TApplication* Application = new TApplication;

std::unique_ptr<forms::DisplayBackEnd> forms::createDisplayBackEnd() {
    const char* script = std::getenv("SETUP_SCRIPT");
    const char* ui = std::getenv("SETUP_UI");
    const bool scripted = script && *script;
    // With a non-empty SETUP_SCRIPT and SETUP_UI unset or naming another back end, the scripted
    // user is the whole display; otherwise the native display is built, driven by the script when
    // there is one and by a person when not.
    if (scripted && !(ui && std::string(ui) == native::kUiName)) return headless::ScriptedUser::fromEnvironment();
    return native::createDisplay(scripted ? headless::ScriptedUser::fromEnvironment() : nullptr);
}

// Keeps a modal window on the application's stack for as long as it is open.
class TApplication::ModalScope {
public:
    // Push on construction and pop on destruction keep the stack balanced even when the guarded
    // loop leaves through an exception.
    ModalScope(TApplication& application, ModalWindow window) : m_application(application) {
        m_application.m_modalStack.push_back(window);
    }
    ~ModalScope() { m_application.m_modalStack.pop_back(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    TApplication& m_application;
};

// ------------------------------------------------------------------ TForm
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) { TControl::SetVisible(false); }

TForm::~TForm() {
    // Only a form owned by the application unregisters, so a destroyed main form leaves MainForm
    // null rather than dangling.
    if (auto* application = dynamic_cast<TApplication*>(Owner())) application->RemoveForm(this);
}

void TForm::SetVisible(bool visible) {
    // Returning early stops OnShow from firing for an already visible form and keeps repeated
    // hides from reaching the back end.
    if (visible == Visible()) return;
    TControl::SetVisible(visible);
    if (!visible) {
        Application->Display().formHidden(*this);
        return;
    }
    // OnShow runs before focus is settled and before the back end is told, so a handler may set
    // ActiveControl or change controls first.
    if (OnShow) OnShow(this);
    EnsureFocus();
    Application->Display().formShown(*this, m_modal);
}

int TForm::ShowModal() {
    // Because the form is visible during its modal show, this check also stops ShowModal from
    // being re-entered for the same form.
    if (Visible() || !Enabled) throw EInvalidOperation("Cannot make a visible window modal");
    TApplication::ModalScope scope(*Application, {this, nullptr});
    m_modal = true;
    try {
        Show();
        ModalResult = mrNone;
        for (;;) {
            if (!Application->Terminated()) Application->HandleMessage();
            // After Terminate no message is handled and the result is forced to mrCancel, so every
            // nested modal loop can unwind.
            if (Application->Terminated()) ModalResult = mrCancel;
            if (ModalResult == mrNone) continue;
            TCloseAction action = caHide;
            if (OnClose) OnClose(this, action);
            // Any action other than caNone ends the loop; caNone resets ModalResult and keeps
            // looping, unless the application is terminating.
            if (action != caNone || Application->Terminated()) break;
            ModalResult = mrNone;
        }
    } catch (...) {
        // On an exception the form is hidden through the override, so the back end hears
        // formHidden rather than modalEnded before the exception leaves.
        m_modal = false;
        Hide();
        throw;
    }
    m_modal = false;
    TControl::SetVisible(false);  // no OnClose again, no plain hide in the transcript
    Application->Display().modalEnded(*this, ModalResult);
    return ModalResult;
}

void TForm::Close() {
    // In a modal show, closing only sets the result; the ShowModal loop then runs OnClose and
    // hides the form, so OnClose runs once.
    if (m_modal) {
        ModalResult = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

namespace {

// Depth-first order: each windowed child is followed by its own descendants before the next
// sibling. Non-windowed controls are skipped, and stable_sort keeps the insertion order among
// equal TabOrder values. Example: A (TabOrder 1, holding A1) and B (TabOrder 0) give B, A, A1.
void appendTabSequence(const TWinControl& parent, std::vector<TWinControl*>& sequence) {
    std::vector<TWinControl*> children;
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(parent.Controls(i))) children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
    for (TWinControl* child : children) {
        sequence.push_back(child);
        appendTabSequence(*child, sequence);
    }
}

// The key of a caption's "&" mnemonic ("&&" is a plain "&"), 0 when none.
uint16_t mnemonicKey(const std::string& caption) {
    // Stopping one short of the end means a trailing "&" yields no key; "&&" skips both
    // characters, so "Save && E&xit" yields the key for 'x'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return win::text::upper(static_cast<unsigned char>(caption[i + 1]));
        ++i;
    }
    return 0;
}

}  // namespace

std::vector<TWinControl*> TForm::TabSequence() const {
    std::vector<TWinControl*> sequence;
    appendTabSequence(*this, sequence);
    return sequence;
}

TWinControl* TForm::FindNextControl(TWinControl* current, bool forward) const {
    const std::vector<TWinControl*> sequence = TabSequence();
    const int count = static_cast<int>(sequence.size());
    const auto found = std::find(sequence.begin(), sequence.end(), current);
    // A current control that is null or outside the sequence starts just before index 0 going
    // forward or just after count-1 going back.
    const int start = found != sequence.end() ? static_cast<int>(found - sequence.begin()) : (forward ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        // The double modulo keeps the index non-negative: with count 3, start 0 and going back,
        // (-1 % 3 + 3) % 3 = 2. An empty sequence never enters the loop.
        const int index = ((start + (forward ? step : -step)) % count + count) % count;
        TWinControl* candidate = sequence[index];
        if (candidate != current && candidate->TabStop && candidate->CanFocus()) return candidate;
    }
    return nullptr;
}

void TForm::KeepFocusReachable() {
    // Only a visible form moves its focus, and the result is nullptr when no control can take it.
    if (Visible() && ActiveControl && !ActiveControl->CanFocus()) ActiveControl = FindNextControl(ActiveControl, true);
}

void TForm::EnsureFocus() {
    // A chosen ActiveControl that can still focus is kept; otherwise the first focusable tab stop
    // is chosen, or nullptr.
    if (ActiveControl && ActiveControl->CanFocus()) return;
    ActiveControl = FindNextControl(nullptr, true);
}

TButton* TForm::FindButton(const std::function<bool(const TButton&)>& wanted) const {
    // Buttons are searched in tab order, so if two buttons match, the first in that order wins.
    for (TWinControl* control : TabSequence())
        if (auto* button = dynamic_cast<TButton*>(control); button && button->CanTakeInput() && wanted(*button))
            return button;
    return nullptr;
}

bool TForm::ClickMnemonic(uint16_t key) {
    TButton* button = FindButton([key](const TButton& b) { return mnemonicKey(b.Caption) == key; });
    if (!button) return false;
    button->Click();
    return true;
}

void TForm::DispatchKey(uint16_t key, TShiftState shift) {
    // A handler consumes the key by setting it to 0; the form's preview sees it before the focused
    // control does.
    if (KeyPreview && OnKeyDown) {
        OnKeyDown(this, key, shift);
        if (key == 0) return;
    }
    // A focused control that can no longer take focus counts as no focus, so neither its OnKeyDown
    // nor its DefaultKey sees the key.
    TWinControl* focused = ActiveControl && ActiveControl->CanFocus() ? ActiveControl : nullptr;
    if (focused && focused->OnKeyDown) {
        focused->OnKeyDown(focused, key, shift);
        if (key == 0) return;
    }
    if (focused && focused->DefaultKey(key, shift)) return;
    switch (key) {
        case VK_TAB:
            // Shift reverses the direction, and when no candidate is found the focus stays where
            // it is.
            if (TWinControl* next = FindNextControl(ActiveControl, !shift.Contains(ssShift))) ActiveControl = next;
            return;
        case VK_RETURN:
            if (TButton* button = FindButton([](const TButton& b) { return b.Default; })) button->Click();
            return;
        case VK_ESCAPE:
            if (TButton* button = FindButton([](const TButton& b) { return b.Cancel; })) button->Click();
            return;
        default:
            // Ctrl+letter is no accelerator, whatever has the focus.
            if (shift.Contains(ssCtrl)) return;
            // Plain letters act as mnemonics only while a button has the focus, so typing into
            // other controls is not taken as an accelerator.
            if (shift.Contains(ssAlt) || dynamic_cast<TButton*>(focused)) ClickMnemonic(key);
    }
}

// ----------------------------------------------------------- TApplication
TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

// The forms go first: they reach back to the application while they go.
TApplication::~TApplication() { DestroyComponents(); }

// Only forces the lazy creation of the display back end.
void TApplication::Initialize() { Display(); }

void TApplication::AddForm(TForm* form) {
    // The first form added while no main form is set becomes the main form.
    if (!m_mainForm) m_mainForm = form;
}

void TApplication::RemoveForm(TForm* form) {
    if (m_mainForm == form) m_mainForm = nullptr;
}

void TApplication::Run() {
    // Run returns only once Terminate has been called.
    if (m_mainForm) m_mainForm->Show();
    while (!m_terminated) HandleMessage();
}

void TApplication::ProcessMessages() {
    // Pending back-end input is handled first, then every posted key, including keys that handlers
    // post meanwhile.
    Dispatch([this] { Display().processMessages(); });
    while (DeliverPostedKey()) {
    }
    // A fired timer is due again only after its interval: each fires once here.
    const uint32_t now = win::tickCount();
    while (FireTimerDueBy(now)) {
    }
}

void TApplication::HandleMessage() {
    // One unit of work per call, in fixed priority, so all queued keys are delivered before the
    // user's next action.
    if (DeliverPostedKey()) return;
    if (FireTimerDueBy(win::tickCount())) return;
    Dispatch([this] { WaitForInput(); });
}

bool TApplication::DeliverPostedKey() {
    if (m_postedKeys.empty()) return false;
    const PostedKey posted = m_postedKeys.front();
    // The key is popped before dispatch, so a handler that posts keys or re-enters the loop sees
    // the queue without it.
    m_postedKeys.pop_front();
    TForm* target = ModalForm();
    // With no modal form, keys go to the main form only while it is visible; a key without a
    // target is still consumed.
    if (!target && m_mainForm && m_mainForm->Visible()) target = m_mainForm;
    if (target) Dispatch([&] { target->DispatchKey(posted.key, posted.shift); });
    return true;
}

bool TApplication::FireTimerDueBy(uint32_t tick) {
    TTimer* timer = TTimer::Earliest();
    // The signed difference keeps the test right across tick wraparound: due 5 at tick 0xFFFFFFFE
    // gives 7 > 0, so the timer is not yet due.
    if (!timer || static_cast<int32_t>(timer->DueTick() - tick) > 0) return false;
    Dispatch([timer] { timer->Fire(); });
    return true;
}

void TApplication::Dispatch(const std::function<void()>& step) {
    try {
        // Only Exception-derived throws are caught. The focus check below runs after every step,
        // failed ones included.
        step();
    } catch (const Exception& e) {
        ShowException(e);
    }
    if (TForm* form = ModalForm()) form->KeepFocusReachable();
}

void TApplication::WaitForInput() {
    // The back end receives the innermost form or box, with the other one null, or both null in
    // the main loop.
    const ModalWindow innermost = m_modalStack.empty() ? ModalWindow{nullptr, nullptr} : m_modalStack.back();
    std::optional<uint32_t> timerDue;
    if (TTimer* timer = TTimer::Earliest()) timerDue = timer->DueTick();
    Display().waitForInput(innermost.form, innermost.box, timerDue);
}

TForm* TApplication::ModalForm() const {
    // Box entries are skipped, so a message box open over a modal form still reports that form.
    for (auto it = m_modalStack.rbegin(); it != m_modalStack.rend(); ++it)
        if (it->form) return it->form;
    return nullptr;
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
    forms::BoxRequest box{text, caption, flags};
    return RunBox(box);
}

void TApplication::ShowSimpleDialog(const std::string& text) {
    forms::BoxRequest box{text, Title, MB_OK, true};
    RunBox(box);
}

int TApplication::RunBox(forms::BoxRequest& box) {
    ModalScope scope(*this, {nullptr, &box});
    Display().boxOpened(box);
    while (box.Result == 0) HandleMessage();
    Display().boxClosed(box);
    return box.Result;
}

void TApplication::ShowException(const Exception& e) {
    std::string message = e.Message();
    // "Disk full" becomes "Disk full.", and an empty message becomes ".".
    if (message.empty() || message.back() != '.') message += '.';
    MessageBox(message, Title, MB_OK | MB_ICONHAND);
}

std::string TApplication::ExeName() const { return win::moduleFileName(); }

void TApplication::PostKey(uint16_t key, TShiftState shift) { m_postedKeys.push_back({key, shift}); }

forms::DisplayBackEnd& TApplication::Display() {
    if (!m_display) m_display = forms::createDisplayBackEnd();
    return *m_display;
}

void TApplication::SetDisplay(std::unique_ptr<forms::DisplayBackEnd> display) { m_display = std::move(display); }

// --------------------------------------------------------------- helpers
void ShowMessage(const std::string& text) { Application->ShowSimpleDialog(text); }

void keybd_event(uint8_t vk, uint8_t, uint32_t flags, uintptr_t) {
    // Static, so a modifier stays held across calls until its key-up arrives.
    static TShiftState held;
    const bool released = (flags & KEYEVENTF_KEYUP) != 0;
    TShiftStateItem modifier;
    switch (vk) {
        case VK_SHIFT: modifier = ssShift; break;
        case VK_CONTROL: modifier = ssCtrl; break;
        case VK_MENU: modifier = ssAlt; break;
        default:
            // Only presses of non-modifier keys are posted; their releases are dropped.
            if (!released) Application->PostKey(vk, held);
            return;
    }
    if (released)
        held >> modifier;
    else
        held << modifier;
}

namespace forms {

std::vector<int> BoxButtons(const BoxRequest& box) {
    if (box.SimpleDialog) return {IDOK};
    // The low four bits of the style choose the button set; an unknown value falls back to OK
    // alone.
    switch (box.Style & 0xF) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

}  // namespace forms
