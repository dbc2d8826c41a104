// What the terminal host registers with the layers below it at start-up:
// its part of the Break poll, its keyboard for the Results stream's pauses,
// its status bar, its list of recent files, where the font layer's messages
// go, the redraw Kavu asks for, its pieces of start-up and shutdown, its
// message box, and the services the kernel asks of its host (the console
// and document lines, the keyboard ring, the batch log, the Command window
// and the open documents).
#pragma once

void winhost_register();
