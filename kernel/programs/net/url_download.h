// URL recognition and the downloads of the file layer: a URL is fetched by
// the kernel's own HTTP client ("http") or through libcurl ("https" and
// "ftp"), into a local file that is removed again when the download fails.
#pragma once
#include <cstdint>

// is_url, the test of a name to download, is one of the path rules.
#include "kernel/interp/core/files/path_rules.h"

// Downloads one URL into a local file opened with the write rules of flags;
// an outcome code of the HTTP client (0 success), or the negated code of
// the open. A download that fails leaves no target behind.
int url_fetch(const char *url, const char *local, int flags);
// Copies a URL or a local file to a local file; 0 or a return code, with
// its message unless flags has the quiet bit 0x008.
int url_copy(const char *source, const char *target, int flags);
// url_copy followed, for a URL with the checksum setting on and without
// the no-checksum bit, by the test against the checksum published beside
// it: a mismatch prints "<source> not copied", deletes the target and
// returns the test's code.
int url_copy_checked(const char *source, const char *target, int flags);
// Copies one local file to another through the file layer: the target is
// opened with the write rules of flags (replace 0x010, append 0x080, the
// quiet bit; FOPEN_PUBLIC gives it mode 0644). 0, the open's code, 603
// for a read error, 1 on Break and 699 when the disk is full. As with a
// download, the copy is written beside the target and replaces it (or is
// added to its end) only when complete, so a failed, interrupted or killed
// copy leaves an existing target as it was.
int file_copy_local(const char *source, const char *target, int flags);
// Asks for a URL and reads only the status and headers: the announced
// length goes to *length_out (when given). A return code, 0 when the
// server answered without an error status; 0 also for a text that is no
// URL.
int url_check(const char *url, int64_t *length_out, int quiet);
// checksum_file, the test of a downloaded copy against the checksum file
// published beside its URL: kernel/programs/file/checksum_cmd.h.
#include "kernel/programs/file/checksum_cmd.h"
