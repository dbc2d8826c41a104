// The update command: the status report of the installation's levels with
// its stored results, the check against an update site (update query,
// update from), the dispatch of update all and of the single-component
// forms, and the consistency check of the installed levels.
#pragma once

// The body of the command on the current command line; the Viewer's update
// pages run it with a Viewer page as the current stream (no r() results,
// Viewer links and rule lines).
int update_run();
// Contacts nothing: clears and stores r() (in the Results) and prints the
// status block. with_class adds r(class_exe) and r(genclass_exe).
int update_status(bool with_class);
// After a successful contact: r() with the available levels (in the
// Results), today as the last check, and the status block after a check.
int update_query(bool with_class);
// The status block; after_check adds the site's comment file and chooses
// the possible actions. 0, or 2100 when the installation is inconsistent.
int update_status_display(bool after_check);
// 0, or 2100 with its message when a component is newer than the levels
// recorded or installed allow.
int update_consistency_check();
