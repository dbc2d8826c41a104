// General Preferences: not built yet, so nothing opens.
#include "ui/prefs/general_prefs.h"

int gui_general_prefs_open(int) { return 1; }
