// log translate, texman, html and webhtml (and the same subcommands of
// cmdlog): a KMCL file rendered through a scratch output stream into plain
// text laid out as a text log, TeX, HTML, or HTML whose help and search
// links point at web scripts.
#pragma once

#include "kernel/programs/log/translate_markup.h"

// The subcommand of the given kind, reading the rest of the command line:
// 0, 1 after Break (the destination deleted), an error code, 693 when the
// destination could not be written (deleted too), or 9813 / 9814 when the
// scratch stream cannot be made or refuses the destination.
int log_translate(int kind);

// The default destination name is the source's: true when the source name
// ends in a suffix (a "." among its last seven characters, not counting the
// first, after its last "/", "\" or ":").
bool translate_source_has_suffix(const char *name);
