// The commands that are not built in: class member commands (".name ..."),
// and programs, plug-ins and ado-files by their word.
#pragma once

// Runs a class member command; a return left pending is cleared.
int program_member_command();
// Runs interp.command_word as a program, a plug-in or an ado-file (loaded
// along the ado-path).
int program_command();
