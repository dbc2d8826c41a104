// Names of built-in commands: the full name that an abbreviation stands
// for, and the built-in commands that may follow the by prefix.
#pragma once

// The full name of the built-in command that name abbreviates, or null:
// the dispatcher's table in its order with its gates, so a word whose gate
// is closed under the version in force is no built-in. Every word of the
// table counts, whether its handler is in this kernel or not.
const char *builtin_unabbrev(const char *name);

// The full name of interp.command_word in the table of byable built-in
// commands, or null when the word is not one of them (graph counts only
// under version 7 and below).
const char *builtin_by_lookup();
// The same for any word.
const char *builtin_by_lookup_word(const char *word);
