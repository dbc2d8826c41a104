// Type codes of the records that estimators keep as estimation-kind named
// objects. The code is the record's first short attribute word; the Kavu
// object bridge (kr_sys_getusb and kr_sys_putusb) reads and writes each
// record by the layout its code names, so a record that a fit leaves behind
// carries its code and, where the bridge lays it out field by field, has the
// layout's size. The factor record keeps a layout of its own and no code.
#pragma once
#include <cstdint>
#include <cstring>

enum : int16_t {
    EST_RECORD_MATRIX = 1,   // "_b", "VCE", "Cns"
    EST_RECORD_REGRESS = 2,  // "regress", 304 bytes
    EST_RECORD_CONTEXT = 3,  // "probit", "facml", 544 bytes
    EST_RECORD_MLOGIT = 4,   // "mlogit", at least 840 bytes
    EST_RECORD_GAMMA = 5,    // "gamma", 168 bytes
    EST_RECORD_TOBIT = 6,    // "tobit", 48 bytes
    EST_RECORD_OPROBIT = 7,  // "oprobit", 808 bytes
    EST_RECORD_NAMES = 9,    // "Nam": the attribute counts 129-byte names
};

// The code of the record a fit keeps under name; -1 for a name outside the
// table.
inline int16_t est_record_type(const char *name)
{
    struct entry {
        const char *name;
        int16_t type;
    };
    static const entry table[] = {
        {"regress", EST_RECORD_REGRESS}, {"probit", EST_RECORD_CONTEXT}, {"facml", EST_RECORD_CONTEXT},
        {"mlogit", EST_RECORD_MLOGIT},   {"gamma", EST_RECORD_GAMMA},    {"tobit", EST_RECORD_TOBIT},
        {"oprobit", EST_RECORD_OPROBIT}, {"Nam", EST_RECORD_NAMES},
    };
    for (const entry &e : table)
        if (std::strcmp(e.name, name) == 0) return e.type;
    return -1;
}
