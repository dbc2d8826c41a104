// Help lookup: a typed topic becomes a help file name (normalisation, the
// help alias files, redirect files), the file is found along the ado path
// and printed into the current output stream with its INCLUDE lines
// expanded. The console help commands chelp and man print it into the
// Results with a pager that can step back; HELPCHK only checks that a topic
// has help; _findhlpalias reports a topic's alias in r(); and the KMCL
// renderer's {findalias} looks words up in the KMCL alias files.
#pragma once
#include <cstddef>
#include <string>

constexpr int HELP_TOPIC_MAX = 386;      // bytes of a normalised topic
constexpr int HELP_ALIAS_LINE_MAX = 254; // bytes of an alias-file line
constexpr int HELP_LINE_COLUMNS = 246;   // columns of a printed help line
constexpr int HELP_INCLUDE_DEPTH = 10;   // deepest file whose INCLUDE lines are followed

// The file-name form of a topic: blanks trimmed, letters lowered, digits
// and "_" kept, each run of blanks and colons one "_", other characters
// dropped; "name()" becomes "f_name" and "kavu name()" "kf_name". At most
// size - 1 bytes.
std::string help_topic_normalize(const char *topic, size_t size);
// 1 when the alias file at path maps the topic (its first line that starts
// with the topic followed by a tab or a blank), with the target in out
// (normalised, or trimmed of blanks, tabs, CR and LF); 0 otherwise.
int help_alias_read(const char *path, const char *topic, std::string *out, int normalize);
// The KMCL alias of a word: 0 with the alias text in out (at least 5,296
// bytes), non-zero when the word has none.
int help_alias_lookup(const char *word, char *out);

// Finds the help of a topic and, unless quiet, prints it into the current
// output stream: 0 or a positive code (Break) when printed, -1 when there
// is none (after the not-found line unless quiet).
int help_find_topic(const char *topic, int quiet);
