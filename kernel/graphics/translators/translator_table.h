// The translator table: the names of the translators of `translate` and
// the fixed kind number of each, by which the command dispatches to a front
// end and the `translator` command chooses a settings record.
#pragma once

// The kind of a translator name (exact, case-sensitive comparison of the
// whole name), 0 when the name is not a translator.
int translator_table(const char *name);

// The name of a kind, or null for a number that belongs to no translator.
const char *translator_name(int kind);
