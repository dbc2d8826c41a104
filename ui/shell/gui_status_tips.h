// The tips a window's status bar shows while the pointer rests on a tool
// button or another control that has one: Qt takes a tip down when its
// control is told that the pointer left, and no control is told while a
// menu that dropped down or a modal window holds the pointer. Here a tip
// whose control the pointer is no longer over gives way to what the bar
// shows otherwise (the main window's working folder, a window's own texts)
// once the pointer comes back to one of the program's windows, or a menu
// or modal window goes.
#pragma once

// Watches every window of the program (once; later calls do nothing).
void gui_status_tips_install();
