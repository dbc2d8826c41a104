// The hidden commands that tune the parallel-size thresholds: `set vx`
// and `set vxvarpar`.
#pragma once

// set vx <name> [#]: sets one threshold, or restores its default without
// a number. 0, 198 (no name, no positive integer) or 111 (unknown name).
int set_par_threshold();
// "{bf}<id>{sf} invalid VX setting identifier" in the error style; 111.
int par_threshold_bad_id(const char *id);
// set vxvarpar #: -1 .. 120000, -1 restoring the default 300. 0 or 198.
int set_vxvarpar();
