// The using-file name of a parsed command line: its default extension and
// the form the user typed, for messages.
#pragma once

struct syntax_ctx;

// path_prefix_cwd (kernel/interp/core/utilities.h) on the using-file name
// of the context, then appends "." and the
// extension when the file name has none. 0; 1 when the result would not fit. The name as
// typed, with that extension, is kept in the context's using_typed; on a
// name that an earlier call made absolute, the form typed then is kept.
int path_default_ext(syntax_ctx *ctx, const char *extension);
// The using-file name as typed with its default extension, for messages
// ("file a1.dta saved"); the using name itself when path_default_ext has
// not made it (or using_name was changed since).
const char *path_typed_name(const syntax_ctx *ctx);
