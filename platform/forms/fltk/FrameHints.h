// What a window asks the window manager to draw and to let the user do,
// through the Motif hints an X window carries; set after the toolkit has
// set its own, once the window is shown.
#pragma once

class Fl_Window;
class TForm;

namespace forms::fltk {

// A form's border and border icons as its design gives them: a single
// border without icons is a title bar alone.
void askFrameOf(Fl_Window& window, const TForm& form);
// A message box: a title bar, no minimise or maximise, and the close
// function only when Escape answers the box.
void askBoxFrame(Fl_Window& window, bool closes);

}  // namespace forms::fltk
