// The start-up and shutdown pieces that work on the kernel settings: the
// command-line switches, the first command, memory, the dataset store, the
// notes and the permanent settings.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/kernel_startup.h"

// What the switches and the first command need of the areas above.
struct startup_switch_hooks {
    // -OnUpdateRestart: the instance runs an update.
    void (*update_restart)();
    // -rngstream#: the random-number stream to start with.
    void (*rng_stream)(uint16_t stream);
    // Moves to the folder of a file argument when the program was started
    // in the system folder (a file association).
    void (*enter_file_folder)(const std::string &arg);
};
extern startup_switch_hooks startup_switch_hook;

// Reads one switch (the text after "-"); 0 when valid.
int kernel_switch(const char *text, kernel_switches *sw);
// Assembles the first command from the arguments into cmd (Linux: an
// argument that follows a command word gets no command word of its own).
// Every argument reaches its command as itself: a command word (letters,
// digits, underscores) as it is; a file (one whose ending names its
// command, the one after do or run, or any other name with no command
// word before it, which use opens) or another operand by the path rule
// (cmd_quote_path; as it is when it holds only letters, digits and
// "_./-"); each argument after the do-file as one compound-quoted string
// (cmd_escape_text). 0, or 198 with cmd empty when an argument is one its
// rule refuses (the argument then in *refused, the rule's message in
// *why).
int startup_first_command(int count, char **args, const kernel_switches &sw, std::string &cmd,
                          std::string *refused, const char **why = nullptr);
// One numbered note after the banner, as a KMCL paragraph.
void startup_paragraph_note(const std::string &body);

// Puts the settings' pieces into the start-up and shutdown tables.
void settings_startup_register();
