// The name-list form of the Kavu dataset built-ins: a string variable
// selection whose elements, joined with blanks, are parsed as one
// variable list of the command language, with time-series operators and
// factor variables where the built-in allows them. A list with operators
// reads its design columns through the parsed list; a plain list is the
// variables themselves.
#pragma once
#include <cstdint>
#include <vector>

struct KavuValue;
struct fvlist;

// Who resolves the list: the settings of the parse and what follows it.
enum kbi_names_user : uint8_t {
    KBI_NAMES_DATA = 0,   // kr_data: operators allowed
    KBI_NAMES_SDATA = 1,  // kr_sdata: parsed with operators, refused after
    KBI_NAMES_VIEW = 2,   // kr_view: operators allowed, select variable as if-condition
    KBI_NAMES_SVIEW = 3,  // kr_sview: operators refused by the parser
};

struct kbi_names {
    fvlist *fv = nullptr;        // with operators: the expanded list (held by the syntax context)
    std::vector<int32_t> vars;   // without: the variable numbers
    int code = 0;                // selection code of the select variable (0, -1, k)
    int64_t cols() const;
    // Value of column c at observation obs.
    double value(int c, int64_t obs) const;
    // Whether observation obs is missing (numeric) or empty (string mode)
    // in any column.
    bool obs_has_missing(bool string_mode, int64_t obs) const;
    // Whether observation obs is kept under the selection code.
    bool obs_kept(bool string_mode, int64_t obs) const;
};

// Parses the name list j (and resolves the select variable sel, null when
// none) for user. False with the Kavu error word set (3598 after the
// parser's message, 3500/3300 from the select variable); the parse's
// objects are then released.
bool kbi_names_resolve(const KavuValue *j, const KavuValue *sel, kbi_names_user user, kbi_names *out);
// Releases the parser's temporary objects and the syntax context's list
// (after a successful data copy or a view over a plain list).
void kbi_names_release();
// Hands the list of out over to the caller (a view's descriptor): its
// parts are re-filed where the parser's clean-up leaves them, and the
// syntax context no longer holds it.
fvlist *kbi_names_take(kbi_names *out);
// The kept observations of every range of irows in order (repeats
// included); false with error 3300 for an invalid range.
bool kbi_names_obs_walk(const KavuValue *irows, bool string_mode, const kbi_names &names,
                        std::vector<int64_t> *obs);
