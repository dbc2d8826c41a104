// Downloads over "https" and "ftp" through libcurl, with the same settings
// and outcomes as the kernel's own HTTP client: peers and host names are
// verified, only those two protocols are spoken, redirects are reported and
// not followed, the User-Agent line and the proxy settings are the
// client's, timeout1 limits the connection and timeout2 the time without
// progress, and Break ends a transfer. A certificate authority file named
// by the environment variable KORVA_CA_FILE is trusted besides the
// system's (so that tests can run their own).
#pragma once
#include <cstdint>

// Fetches url into the open descriptor fd (header_only: no body is kept;
// fd may then be -1) and leaves the announced length in *length (-1 when
// unknown; length may be null). An outcome code of the HTTP client.
int url_secure_fetch(const char *url, int fd, bool header_only, int64_t *length);
