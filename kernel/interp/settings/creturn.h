// c() values: the read-only system values of the command language
// (settings, edition limits, facts about the machine and the run, the
// current dataset's size, fixed constants). One routine answers every
// request for c(name); a companion renders any value as text.
#pragma once
#include <cstdint>

// Result kinds of creturn_value.
enum : int {
    CRETURN_NONE = 0,
    CRETURN_NUMBER = 1,
    CRETURN_TEXT = 2,
};

// The c() values that the areas above the settings answer: each such area
// puts its routine into its slot when it registers. A routine stores its
// value as creturn_value does (a number in *x, a text in *text) and returns
// the kind; a value whose slot is empty is not defined, as in a program
// without that area.
enum creturn_slot : int {
    CRETURN_JITTERSEED,   // a fresh jitter seed for graphs (graphics)
    CRETURN_SLOT_COUNT
};
using creturn_piece = int (*)(const char **text, double *x);
extern creturn_piece creturn_pieces[CRETURN_SLOT_COUNT];

// Bytes of the path copy: longer paths are returned unchanged.
constexpr int CRETURN_PATH_MAX = 5287;

// c(name): the kind (0 none, 1 number in *x, 2 text in *text). Both outputs
// are set before the name is looked at (0 and the emptied result buffer).
// A returned text stays valid until the next call or until its setting
// changes; callers copy it at once. Names are matched exactly.
int creturn_value(const char *name, const char **text, double *x);
// The same with the text copied into the caller's buffer of size bytes
// (cut to fit); the kind.
int creturn_value(const char *name, char *text, int size, double *x);
// The value of c(name) as text in dest (size bytes), returned: "" when
// undefined; numbers in %18.0g (%11.0g for the three version values)
// without blanks, "." for missing; a text longer than size - 1 bytes is cut
// to size - 3 bytes and ".." unless size is the macro length limit.
const char *creturn_value_text(const char *name, char *dest, int size);
// The same as a macro reference inserts it: a number is written with a
// period whatever set dp says, while the settings (c(dp) among them) are
// read as they stand.
const char *creturn_macro_text(const char *name, char *dest, int size);
// A path for display: a trailing backslash shown as "/" (paths shorter than
// CRETURN_PATH_MAX bytes); any other path unchanged.
const char *creturn_path_text(const char *path);
// *out = the global macro name (a name beginning with "_" is a local
// macro), or the emptied result buffer; returns 2.
int creturn_global_text(const char **out, const char *name);

// The current macro and command length limits: 129 x maxvar + 200 (+ 216).
int64_t creturn_macrolen();
int64_t creturn_cmdlen();
// The word of a colour setting's code (set printcolor, set copycolor):
// automatic, asis, gs1, gs2 or gs3.
const char *creturn_color_word(int code);
// The edition's largest maxvar (fixed at 2,048 in VZ).
int32_t creturn_maxvar_limit();
