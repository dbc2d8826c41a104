#pragma once
// The gph command: legacy pages drawn piece by piece by ado programs.

int cmd_gph(int);
// Called when a program level ends: a gph page that the level (or one
// inside it) opened is ended and its save file closed.
void gph_level_end();
