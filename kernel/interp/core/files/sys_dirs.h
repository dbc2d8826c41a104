// The installation's folders and the system macros set at start-up. The
// base folder is the configured one (the environment variable KORVA_HOME)
// or the executable's folder; it must hold the marker file "iskorva.150".
// BASE, SITE and UPDATES lie below it in ado/base/, ado/site/ and
// ado/updates/; PERSONAL, PLUS and OLDPLACE below the user's ~/ado/.
#pragma once

constexpr int SYSDIR_RELEASE = 150;          // number in the marker file's name
constexpr const char SYSDIR_LEGACY_PLUS[] = "~/ado/oldplus/";

// 0 when the base folder is usable (sysdirs.korva then holds it); 1 when it
// cannot be had; 2 when it is too long or lacks the marker file.
int sysdir_base_check();
// Sets BASE, SITE, UPDATES, PLUS, PERSONAL and OLDPLACE from the base
// folder; non-zero when the base is too long.
int sysdirs_init();
// The PLUS folder: the legacy folder when it exists, else plus.
const char *sysdir_plus_choose(const char *legacy, const char *plus);
// Once per process, before the first search: base check, folders and the
// start-up ado-path; non-zero when the base folder cannot be established.
int adopath_init();
// The system folders and the global macros S_* and F1, F2, F7, F8;
// non-zero on failure.
int sysvals_init();
