/*
 * Connects the forms model to FLTK windows on an X display. Each model event (form shown, form
 * hidden, modal ended, box opened or closed) creates, syncs, shows or hides a FormWindow or
 * BoxWindow, and is then passed on to the scripted user when there is one. Window callbacks post
 * actions into m_input, and waitForInput and processMessages run them, syncing every shown window
 * after each one. For a person, holdInput holds X input that arrives while actions are pending,
 * and giveBackInput returns it to the X queue once they have run; putOnScreen discards input sent
 * before a new window was drawn. With a scripted user the script decides every wait, and posted
 * input is discarded.
 */
#include "FltkDisplay.h"

#include "BoxWindow.h"
#include "CreateDisplay.h"
#include "Console.h"
#include "FormWindow.h"
#include "Machine.h"
#include "Pictures.h"
#include "Win.h"
#include "picture/PictureFiles.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace forms::fltk {

namespace {

// The toolkit has waited already: only the machine's clock moves.
void advanceClock(uint32_t milliseconds) {
    // A zero wait leaves the clock alone; otherwise the caller's virtual-time setting is saved and
    // restored around the sleep, so it survives the call.
    if (milliseconds == 0) return;
    const bool virtualTime = win::machine::virtualTime();
    win::machine::setVirtualTime(true);
    win::sleep(milliseconds);
    win::machine::setVirtualTime(virtualTime);
}

}  // namespace

// When the display cannot be opened, the reason goes to the error console and win::exitProcess(2)
// is called before the return.
std::unique_ptr<DisplayBackEnd> createDisplay(std::unique_ptr<DisplayBackEnd> scriptedUser) {
    // A person lives on the real clock: a sleep takes its time, as the waits do.
    if (!scriptedUser) win::machine::setVirtualTime(false);
    std::string problem;
    std::unique_ptr<FltkDisplay> display = FltkDisplay::open(std::move(scriptedUser), problem);
    if (!display) {
        win::console::writeError(problem + "\n");
        win::exitProcess(2);
    }
    return display;
}

// DISPLAY is checked here even though XOpenDisplay(nullptr) reads it too, so an unset variable
// gets its own message naming the alternatives.
std::unique_ptr<FltkDisplay> FltkDisplay::open(std::unique_ptr<DisplayBackEnd> scriptedUser, std::string& problem) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        problem =
            "no display for the windows: DISPLAY is not set (run under xvfb-run, or give SETUP_SCRIPT for "
            "the headless scripted user)";
        return nullptr;
    }
    // An X connection the toolkit already holds (fl_display set) is reused; otherwise one is
    // opened and handed to FLTK through fl_open_display.
    if (!fl_display) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            problem = std::string("cannot open the display \"") + name + "\" for the windows";
            return nullptr;
        }
        fl_open_display(display);
    }
    // The default widget background becomes the button-face colour before any window is made.
    Fl::background(kButtonFace[0], kButtonFace[1], kButtonFace[2]);
    return std::unique_ptr<FltkDisplay>(new FltkDisplay(std::move(scriptedUser), pictureFolderFromEnvironment()));
}

// The predicate given to PostedInput says, for a form target, whether this display has a window
// for it and that window is shown; any target not in m_windows yields false.
FltkDisplay::FltkDisplay(std::unique_ptr<DisplayBackEnd> scriptedUser, std::string pictureFolder)
    : m_user(std::move(scriptedUser)),
      m_input([this](const void* form) {
          const auto found = m_windows.find(static_cast<const TForm*>(form));
          return found != m_windows.end() && found->second->shown();
      }),
      m_pictureFolder(std::move(pictureFolder)) {
    // The input-holding system handler is installed only for a person, and the destructor removes
    // it under the same condition.
    if (!m_user) Fl::add_system_handler(&FltkDisplay::holdInput, this);
}

FltkDisplay::~FltkDisplay() {
    if (!m_user) Fl::remove_system_handler(&FltkDisplay::holdInput);
    // Boxes go before form windows, while every other member still exists; FormWindow's destructor
    // disarms its FormWatch, so no forget call comes back into this display.
    m_boxes.clear();
    m_windows.clear();
}

// ------------------------------------------------------------- windows
FormWindow& FltkDisplay::windowFor(TForm& form) {
    // operator[] inserts an empty slot for a new form, which is then filled, so each form gets one
    // window that is reused on later shows.
    std::unique_ptr<FormWindow>& window = m_windows[&form];
    if (!window) window = std::make_unique<FormWindow>(*this, form);
    return *window;
}

void FltkDisplay::forget(const TForm& form) {
    // The form leaves the modal stack before its window is destroyed.
    m_input.leaveModal(&form);
    m_windows.erase(&form);
}

void FltkDisplay::syncWindows() {
    // Hidden windows are skipped; they catch up when next shown, because formShown syncs before
    // showing.
    for (auto& [form, window] : m_windows)
        if (window->shown()) window->sync();
    Fl::flush();
}

void FltkDisplay::formShown(TForm& form, bool modal) {
    FormWindow& window = windowFor(form);
    // The steps run in order: modal entry, sync, show, picture, then the script is told. The
    // picture therefore shows the synced page.
    if (modal) m_input.enterModal(&form);
    window.sync();
    putOnScreen(window, [&] { window.showAs(modal); });
    takePicture(window, form.Name);
    if (m_user) m_user->formShown(form, modal);
}

void FltkDisplay::hideWindowOf(const TForm& form) {
    const auto found = m_windows.find(&form);
    if (found != m_windows.end()) found->second->hideWindow();
}

void FltkDisplay::formHidden(TForm& form) {
    hideWindowOf(form);
    if (m_user) m_user->formHidden(form);
}

void FltkDisplay::modalEnded(TForm& form, int result) {
    m_input.leaveModal(&form);
    hideWindowOf(form);
    if (m_user) m_user->modalEnded(form, result);
}

void FltkDisplay::boxOpened(BoxRequest& box) {
    // Boxes stack in m_boxes with the innermost at the back, which is what boxWindow returns.
    m_boxes.emplace_back(&box, std::make_unique<BoxWindow>(*this, box));
    m_input.enterModal(&box);
    BoxWindow& window = *m_boxes.back().second;
    putOnScreen(window, [&] { window.showModal(); });
    takePicture(window, box.SimpleDialog ? "message" : "box");
    if (m_user) m_user->boxOpened(box);
}

void FltkDisplay::boxClosed(BoxRequest& box) {
    m_input.leaveModal(&box);
    // A box is removed by identity wherever it sits in the stack, not only from the back.
    std::erase_if(m_boxes, [&](const auto& open) { return open.first == &box; });
    Fl::flush();
    if (m_user) m_user->boxClosed(box);
}

void FltkDisplay::repaint(TControl& control) {
    TForm* form = control.ParentForm();
    // A control without a parent form, or whose form has no shown window, is skipped; only that
    // one window is synced.
    const auto found = form ? m_windows.find(form) : m_windows.end();
    if (found == m_windows.end() || !found->second->shown()) return;
    found->second->sync();
    Fl::flush();  // draws without taking any input
}

void FltkDisplay::beep() {
    fl_beep();
    if (m_user) m_user->beep();
}

// ---------------------------------------------------------------- input
void FltkDisplay::post(const void* target, std::function<void()> action) { m_input.post(target, std::move(action)); }

// After each action that runs, all shown windows are synced, so the screen follows every action.
bool FltkDisplay::runPosted() {
    if (!m_input.runNext()) return false;
    syncWindows();
    return true;
}

// For a person, a pending action is run if there is one and the call returns. Otherwise held input
// goes back to X, the wait lasts until input is posted or the timer is due, and at most one action
// then runs.
void FltkDisplay::waitForInput(TForm* form, BoxRequest* box, std::optional<uint32_t> timerDue) {
    syncWindows();
    if (m_user) {
        // Fl::check handles pending events without blocking, and anything they posted is then
        // dropped.
        Fl::check();
        m_input.clear();  // the script is the only user
        m_user->waitForInput(form, box, timerDue);
        syncWindows();
        return;
    }
    if (runPosted()) return;
    giveBackInput();
    waitForUser(timerDue);
    runPosted();
}

namespace {

// Only key, button and pointer-motion events count as user input; expose, focus and configure
// events always pass through.
bool IsUserInput(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify: return true;
        default: return false;
    }
}

// The XPointer passed to XCheckIfEvent carries the X window id to match.
Bool IsInputFor(Display*, XEvent* event, XPointer window) {
    return IsUserInput(*event) && event->xany.window == reinterpret_cast<Window>(window);
}

// A null result means no FLTK window has that id.
bool IsShownWindow(Window xid) {
    Fl_Window* window = fl_find(xid);
    return window && window->shown() && window->visible();
}

}  // namespace

// Input that reaches a window before the window is drawn was made on what
// the screen showed before it, a page that may be gone: it is dropped, as
// is what the server sent before it had drawn the window.
void FltkDisplay::putOnScreen(Fl_Window& window, const std::function<void()>& show) {
    if (m_user) return show();
    // While show() runs, m_showing makes holdInput swallow user input for this window, including
    // input the toolkit handles inside show itself.
    m_showing = &window;
    show();
    m_showing = nullptr;
    // XSync waits until the server has handled every request, so the events it sent before the
    // window was drawn are already queued, and the loop removes all of them.
    XSync(fl_display, False);
    XEvent dropped;
    while (XCheckIfEvent(fl_display, &dropped, IsInputFor, reinterpret_cast<XPointer>(fl_xid(&window)))) {
    }
}

// A toolkit menu (it grabs the input) takes its input as it comes: it runs
// inside the toolkit's event handling, where no posted action runs.
int FltkDisplay::holdInput(void* event, void* display) {
    FltkDisplay& self = *static_cast<FltkDisplay*>(display);
    const XEvent& xevent = *static_cast<const XEvent*>(event);
    if (!IsUserInput(xevent)) return 0;
    if (self.m_showing && self.m_showing->shown() && xevent.xany.window == fl_xid(self.m_showing)) return 1;
    // During a menu grab, or when nothing is pending and nothing is held, the event goes to the
    // toolkit as usual. Holding continues while anything is held, so later input cannot overtake
    // earlier input.
    if (Fl::grab() || (self.m_input.empty() && self.m_heldInput.empty())) return 0;
    self.m_heldInput.push_back(xevent);
    return 1;
}

// Back in front of the queue, the last first, so they come in their order;
// input for a window no longer shown by now goes with the window.
void FltkDisplay::giveBackInput() {
    // Input is given back only once every posted action has run.
    if (!m_input.empty()) return;
    for (auto held = m_heldInput.rbegin(); held != m_heldInput.rend(); ++held)
        if (IsShownWindow(held->xany.window)) XPutBackEvent(fl_display, &*held);
    m_heldInput.clear();
}

// The deadline is kept here, not as a toolkit timeout: the toolkit runs an
// expired timeout first and then waits for an event without any limit.
void FltkDisplay::waitForUser(std::optional<uint32_t> timerDue) {
    using Clock = std::chrono::steady_clock;
    if (!timerDue) {
        while (m_input.empty()) Fl::wait(1e20);
        return;
    }
    // The unsigned difference is cast to signed, so a due time already passed goes negative and is
    // clamped: due 1000 at tick 1200 gives 0, due 1500 at tick 1200 gives 300 ms.
    const int32_t ahead = std::max<int32_t>(static_cast<int32_t>(*timerDue - win::tickCount()), 0);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(ahead);
    for (auto now = start; m_input.empty() && now < deadline; now = Clock::now())
        Fl::wait(std::chrono::duration<double>(deadline - now).count());
    // When nothing is ahead the loop never runs, so Fl::check still handles pending events once.
    if (ahead == 0) Fl::check();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The clock moves by the real time waited, capped at ahead: 305 ms waited with 300 ahead moves
    // it 300, and an early return on input moves it less.
    advanceClock(static_cast<uint32_t>(std::min<long long>(waited, ahead)));
}

// Held input goes back and pending events are handled without waiting. A person's posted actions
// then run until none can; a script's are dropped.
void FltkDisplay::processMessages() {
    giveBackInput();
    Fl::check();
    if (m_user) {
        m_input.clear();
        return;
    }
    while (runPosted()) {
    }
}

// ------------------------------------------------------- what is shown
Fl_Window* FltkDisplay::windowOf(const TForm& form) const {
    // The result is null for a form never shown or already forgotten.
    const auto found = m_windows.find(&form);
    return found == m_windows.end() ? nullptr : found->second.get();
}

Fl_Widget* FltkDisplay::widgetOf(const TControl& control) const {
    // Windows are searched in map order, and the first one that has a widget for the control wins.
    for (const auto& [form, window] : m_windows)
        if (Fl_Widget* widget = window->widgetOf(control)) return widget;
    return nullptr;
}

Fl_Window* FltkDisplay::boxWindow() const { return m_boxes.empty() ? nullptr : m_boxes.back().second.get(); }

void FltkDisplay::takePicture(Fl_Window& window, const std::string& name) {
    // An empty folder turns pictures off, and a path is recorded only when its file was written.
    if (m_pictureFolder.empty()) return;
    const std::string path = nextPicturePath(m_pictureFolder, name);
    if (win::writeWholeFile(path, encodePng(capture(window)))) m_pictures.push_back(path);
}

}  // namespace forms::fltk
