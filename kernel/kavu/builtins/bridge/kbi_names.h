// The name grammar of the Kavu dataset interface: which macro, scalar,
// matrix, stored result, c() value or characteristic a name argument means,
// and whether a value may be stored under it.
#pragma once
#include <cstdint>
#include <string>

struct KavuValue;

// Kinds of a parsed name.
enum : int32_t {
    KBI_NAME_PLAIN = 1,     // name: global macro, scalar or matrix ("_x": local macro)
    KBI_NAME_R = 2,         // r(name)
    KBI_NAME_RETURN = 3,    // return(name): the pending results of the running level
    KBI_NAME_E = 4,         // e(name)
    KBI_NAME_S = 5,         // s(name)
    KBI_NAME_C = 6,         // c(name), read only
    KBI_NAME_CHAR = 7,      // owner[charname]; name holds the owner
};

struct kbi_name_ref {
    int32_t kind = 0;
    char name[129] = {};
    char charname[129] = {};
};

// Parses a name argument of len bytes into *out: 0, or 198 after its
// message (some malformed forms fail silently, with 111). Callers turn a
// failure into run-time error 3300.
int kbi_name_parse(const char *text, int64_t len, kbi_name_ref *out);
// 0 when a value may be stored under ref; else the Kavu error word 3300
// and non-zero. mode 0 macros, 1 scalars, 2 matrices and stripes.
int kbi_name_settable(int mode, const kbi_name_ref &ref);

// A string-scalar argument and its bytes: 0, or 3102, 3254, 3204 in that
// order (the error word is not set).
int kbi_text_arg(const KavuValue *v, std::string *out);
// A name argument parsed: 0, or 3300 (the error word is not set).
int kbi_name_arg(const std::string &s, kbi_name_ref *ref);
// The optional attribute word at argument k of n: its code, visible when
// absent; 3254/3204 for a bad argument, 3300 for an unknown word.
int kbi_hcat_arg(int32_t n, int32_t k, int32_t *attr);
