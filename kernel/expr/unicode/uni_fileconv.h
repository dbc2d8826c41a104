// Copying a text file into another while converting it between two
// character encodings through ICU converters, with the callback that each
// side applies to what it cannot convert and an optional byte-order mark.
#pragma once
#include <cstdint>

// One row of the callback table: the name, and the escape context (null
// for the non-escaping callbacks and the library's own escape style).
struct uni_conv_callback {
    const char *name;
    int kind;             // 0 stop, 1 substitute, 2 skip, 3 escape
    const char *context;  // escape style, null for the library's own
};

// The row of a callback name (exact, case-sensitive), or null.
const uni_conv_callback *uni_conv_callback_find(const char *name);

// Converts the file at in_path (encoding in_enc, callback in_action for
// invalid input) into out_path (out_enc, out_action for characters it
// cannot represent); bom -1 removes a leading byte-order mark, 1 adds one,
// 0 leaves the text alone. Returns 0; 198 for a missing path, an invalid
// encoding or callback name (nothing is created or changed) or a read
// error; 603 for a file that cannot be opened; -1 for a conversion or
// write error, after which a distinct output file holds what was
// converted. An output that is the input file itself is written to a
// temporary in its folder that replaces the file only after a result of 0.
// Messages are printed at the error level where the fault is found.
int32_t uni_file_convert(const char *in_path, const char *in_enc, const char *in_action, const char *out_path,
                         const char *out_enc, const char *out_action, int32_t bom);
