// Efficiency, library and import settings: adosize, maxiter, kavucache,
// kavulibs, odbcdriver, importcase, maxdb and smalldlg. The recordable
// values live in perm_settings (kernel/interp/settings/startup_prefs.h), where
// start-up reads them back; the Kavu library list (below 32,350 bytes) is
// setv.kavulibs (kernel/interp/settings/creturn_settings.h).
#pragma once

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
