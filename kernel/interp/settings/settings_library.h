// Efficiency, library and import settings: adosize, maxiter, kavucache,
// kavulibs, odbcdriver, importcase, maxdb and smalldlg. The recordable
// values live in perm_settings (kernel/interp/settings/startup_prefs.h), where
// start-up reads them back; the Kavu library list (below 32,350 bytes) is
// setv.kavulibs (kernel/interp/settings/creturn_settings.h).
#pragma once

// Set until the Kavu library list is first built: the first kavu command and
// the query panel of the Kavu settings rebuild it then (through
// settings_kavu_library_index, kernel/interp/settings/settings_hooks.h).
extern bool klib_index_stale;

int set_adosize();
int set_maxiter();
int set_kavucache();
int set_kavulibs();
int set_odbcdriver();
int set_importcase();
int set_maxdb();
int set_smalldlg();
