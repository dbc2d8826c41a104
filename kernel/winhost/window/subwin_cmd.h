// window manage: closing, raising, printing and renaming windows and the
// named window-preference sets (it calls the winmanage_ routines). This
// build's terminal host lacks the handler, and it answers as the window
// layer does while it lacks one: 199 ("unrecognized command").
#pragma once

int subwin();
