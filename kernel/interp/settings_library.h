// Efficiency, library and import settings: adosize, maxiter, kavucache,
// kavulibs, odbcdriver, importcase, maxdb and smalldlg. The recordable
// values live in perm_settings (kernel/interp/startup_prefs.h), where
// start-up reads them back; the Kavu library list is kept here.
#pragma once
#include <string>

struct settings_library_state {
    std::string kavulibs;   // Kavu library names, blank-separated, below 32,350 bytes
};
extern settings_library_state settings_lib;

// Rebuilds the Kavu library index from the ado path. This build has no
// Kavu libraries, so there is nothing to index; 0.
int klib_index();

int set_adosize();
int set_maxiter();
int set_kavucache();
int set_kavulibs();
int set_odbcdriver();
int set_importcase();
int set_maxdb();
int set_smalldlg();
