// The desktop's entries to the do-file editor's windows and kept settings.
#include "include/korva/host/doedit_windows.h"

#include "kernel/winhost/window/doedit_windows.h"

doedit_windows_hooks &host_doedit_windows() { return doedit_windows; }

void *host_doedit_open(const char *path) { return gui_doedit_open(nullptr, path); }

void host_doedit_settings_save(const std::string &set) { gui_doedit_settings_save(set.c_str()); }

void host_doedit_settings_delete() { gui_doedit_settings_delete(); }
