// Interface and output settings: the more pause, the Review and scroll-back
// sizes, the docking behaviour of the panes, graph window and printing
// colours, the graph scheme and switches of the text windows. The values
// start-up reads back live in perm_settings (kernel/interp/settings/startup_prefs.h);
// the pause flag of the Results stream is interp.more and the console-font
// switch interp.use_console_font_length; the pane switches are in
// gui_prefs (kernel/interp/settings/gui_prefs.h); scrollbufsize and curscm
// are in setv (kernel/interp/settings/creturn_settings.h); the rest is kept here.
#pragma once
#include <cstdint>
#include <string>

struct settings_interface_state {
    int32_t more = 1;           // 0 on, 1 off, or an old pause value; pausing when not 1
};
extern settings_interface_state settings_iface;

int set_more();
int set_usecharalignment();
int set_xptheme();
int set_autotabgraphs();
int set_linestyleend();
int set_pinnable();
int set_dockable();
int set_dockingguides();
int set_locksplitters();
int set_floatwindows();
int set_floatresults();
int set_doublebuffer();
int set_adobe_close();
int set_adobe_newwin();
int set_consolefontlength();
int set_announcements();
int set_reventries();
int set_scrollbufsize();
int set_scheme();
int set_curscm();
// printcolor and copycolor: word is the setting word, value the setting.
int set_print_copy_color(const char *word, int32_t *value);
int set_printcolor();
int set_copycolor();
