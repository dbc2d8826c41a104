// The built-in commands that may follow the by prefix.
#pragma once

// The full name of interp.command_word in the table of byable built-in
// commands, or null when the word is not one of them (graph counts only
// under version 7 and below).
const char *builtin_by_lookup();
// The same for any word.
const char *builtin_by_lookup_word(const char *word);
