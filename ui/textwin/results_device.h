// The Results window as the Results stream's device in korva-gui: output
// appears in the text window as it is written, cls clears its ring, and
// set linegap rebuilds its font. The host that shows the Results window
// attaches it once the kernel's Results stream exists.
#pragma once

class TextWindow;

// Makes w the device of the Results stream and fills the Results hooks;
// false when there is no Results stream yet.
bool results_device_attach(TextWindow *w);
// Gives the Results stream back to the terminal device and clears the hooks.
void results_device_detach();
// The attached window, or null.
TextWindow *results_text_window();
