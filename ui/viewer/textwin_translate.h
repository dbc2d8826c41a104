// The text windows as the translators reach them in korva-gui: a window
// source (@Results, @Viewer) reads the Results window or a Viewer page,
// and the printer translators print through the text windows' printing.
#pragma once

// Fills the translators' window hooks.
void textwin_translate_install();
