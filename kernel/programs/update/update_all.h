// update all: the check of every component, and then, in the instance the
// user typed it in, the restart of the program with -OnUpdateRestart and
// the same update; in the restarted instance the downloads, the
// installation of each component under a lock on its folder, and the end
// of the session so that the program starts again at the new level.
//
// The command handed to the restarted instance is rebuilt from the parsed
// options (never the typed text), and the restarted instance runs it only
// when it is exactly such a command.
#pragma once
#include <string>
#include <vector>

// The options of update all that travel to the restarted instance.
struct update_all_options {
    bool force = false, detail = false, nobincheck = false, exit = false, silent = false, justme = false;
    std::string from;   // the site of from(), normalised; empty when not given
};

// update all [, options] on the current command line.
int update_all();
// "update all" with the options given, in a fixed order, the site of
// from() in double quotes. Empty when the site holds a character that may
// not travel on a command line (quotes, "`", "$", "\", control bytes) or
// is no valid site.
std::string update_forwarded_command(const update_all_options &o);
// True when text (trailing blanks aside) is a command update_forwarded_command
// makes; *o receives its options.
bool update_forwarded_check(const std::string &text, update_all_options *o);

// Starts the program again for the update: <install>/korva with
// -OnUpdateRestart and the command (after -e, and -i when invisible, in
// batch mode), unless the user says no; then queues "exit, clear". False
// when the program could not be started.
bool update_restart(const std::string &command, bool silent);
// How the restart starts a program: argv[0] is the program file. 0 or an
// errno. Tests put their own starter here.
using update_spawner = int (*)(const std::vector<std::string> &argv);
extern update_spawner update_spawn;
