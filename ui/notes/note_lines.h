// The notes line that adds or replaces a note, the one form that the notes
// dialog and the Properties panes submit.
#pragma once
#include <string>
#include <string_view>

// The highest note number the notes command keeps. note0 is a plain
// characteristic that anyone can set to any text, so a reader of the notes
// looks at no more than this many.
constexpr int NOTES_MAX = 9999;

// Note 0 adds a note to owner ("notes OWNER: TEXT"); another number
// replaces that note ("notes replace OWNER in #: TEXT"). notes takes the
// rest of its line as the text, quotes included, so the text is escaped
// (host_quote_escape_text) but not quoted: it reaches the note as typed. 0, or 198
// with out empty when no line carries the text (the caller says so).
[[nodiscard]] int notes_set_line(const std::string &owner, int note, std::string_view text, std::string *out);
