/*
 * Sets the _MOTIF_WM_HINTS property on a shown X window, telling the window manager which frame
 * decorations to draw and which window functions to allow. askFrameOf derives both bit sets from a
 * form's BorderStyle and BorderIcons, and askBoxFrame derives them from whether the box closes.
 * Both hand the bits to setHints, which does nothing for a window not shown yet.
 */
#include "FrameHints.h"

#include "Forms.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace forms::fltk {

namespace {

// The fields and bits of the Motif window-manager hints.
constexpr unsigned long kHintFunctions = 1, kHintDecorations = 2, kFunctionResize = 2, kFunctionMove = 4,
                        kFunctionMinimize = 8, kFunctionMaximize = 16, kFunctionClose = 32, kDecorBorder = 2,
                        kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
                        kDecorMaximize = 64;

void setHints(Fl_Window& window, unsigned long functions, unsigned long decorations) {
    if (!window.shown()) return;
    // The property holds five longs: a flags word saying the functions and decorations fields are
    // valid, then those two fields, then two zeros.
    long hints[5] = {static_cast<long>(kHintFunctions | kHintDecorations), static_cast<long>(functions),
                     static_cast<long>(decorations), 0, 0};
    const Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    // Format-32 property data is passed as an array of long, as Xlib expects, and replaces any
    // earlier hints.
    XChangeProperty(fl_display, fl_xid(&window), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    // XFlush sends the change now instead of at the next event wait.
    XFlush(fl_display);
}

}  // namespace

void askFrameOf(Fl_Window& window, const TForm& form) {
    // A borderless form gets no decorations, and moving is its only function.
    if (form.BorderStyle == bsNone) return setHints(window, kFunctionMove, 0);
    unsigned long functions = kFunctionMove, decorations = kDecorBorder | kDecorTitle;
    if (form.BorderStyle == bsSizeable) {
        functions |= kFunctionResize;
        decorations |= kDecorResizeHandle;
    }
    // Close, minimise and maximise come only with the system menu. For example, a single border
    // with system menu and minimise gives functions 4+32+8=44 and decorations 2+8+16+32=58.
    if (form.BorderIcons.Contains(biSystemMenu)) {
        functions |= kFunctionClose;
        decorations |= kDecorMenu;
        if (form.BorderIcons.Contains(biMinimize)) {
            functions |= kFunctionMinimize;
            decorations |= kDecorMinimize;
        }
        if (form.BorderIcons.Contains(biMaximize)) {
            functions |= kFunctionMaximize;
            decorations |= kDecorMaximize;
        }
    }
    setHints(window, functions, decorations);
}

void askBoxFrame(Fl_Window& window, bool closes) {
    // A box always shows a border, a title and a menu; the close function is added only when
    // closes is true.
    setHints(window, kFunctionMove | (closes ? kFunctionClose : 0), kDecorBorder | kDecorTitle | kDecorMenu);
}

}  // namespace forms::fltk
