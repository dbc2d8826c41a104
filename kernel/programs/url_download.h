// URL recognition and the download entry points of the file layer. This
// host has no HTTP client yet: url_copy refuses every web address the way
// the client reports a host it cannot reach.
#pragma once

// True when the text has at least 4 characters and, from its second
// character on, a run of letters ends in ":" that begins "://". The first
// character is not examined.
bool is_url(const char *text);
// Copies a URL or a local file to a local file; 0 or a return code, with
// its message unless flags has the quiet bit 0x008.
int url_copy(const char *source, const char *target, int flags);
// checksum_file, the test of a downloaded copy against the checksum file
// published beside its URL: kernel/data/checksum_cmd.h.
#include "kernel/data/checksum_cmd.h"
// Clears the sticky outcome of the network client before a new request.
void net_error_clear();
