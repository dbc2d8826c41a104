// The customisation of the main window's bars (command 35001): a sheet that
// lists the menus' commands by category (each top menu's caption without
// "&", then "All Commands" and "New Menu") and puts chosen commands on the
// standard toolbar, with an options page. After the sheet the menus are
// rebuilt; in batch mode the request is refused with error 8002.
// The sheet itself (also the other frames') is ui/services/customize_sheet.h.
#pragma once
#include "ui/services/customize_sheet.h"

class CMainFrame;

// Sizes the toolbar's icons by the option, scaled to the screen.
void main_toolbar_apply_icon_size(CMainFrame *frame);
// A command of the sheet put on the frame's standard toolbar as a button
// (not twice), and the toolbar's buttons reset.
void main_toolbar_add_command(CMainFrame *frame, int id, const QString &text);
void main_toolbar_reset(CMainFrame *frame);

// Runs the sheet modally, then rebuilds the menus and re-sizes the icons;
// 8002 without the sheet in batch mode, else 0.
int main_customize(CMainFrame *frame);

// The frame's command 35001 runs the sheet (main_customize_hook).
void main_customize_install();
void main_customize_remove();

