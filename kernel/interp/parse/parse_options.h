// Option specifications of the parse engine: reading the local `options`
// that `syntax` (or the program itself) wrote, and matching the typed
// options against it, one local per option.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int PARSE_OPTSPEC_MAX = 256;
constexpr int32_t PARSE_INT_NO_DEFAULT = -2147483647;

enum parse_opt_kind : uint8_t {
    POK_FLAG = 1, POK_STRING, POK_INTEGER, POK_REAL, POK_REST, POK_NUMLIST,
    POK_VARLIST, POK_PASSTHRU, POK_NAMELIST, POK_CILEVEL, POK_CRLEVEL,
};

// Numlist flag bits.
enum : uint32_t {
    PNL_ASCENDING = 1, PNL_DESCENDING = 2, PNL_LOWER_INCL = 8, PNL_UPPER_INCL = 16,
    PNL_SORT = 32, PNL_MISSING = 64, PNL_LOWER_STRICT = 128, PNL_UPPER_STRICT = 256,
    PNL_INTEGER = 512,
};

struct parse_opt_spec {
    std::string name;           // leading capitals lowered
    int32_t min_abbrev = 0;
    uint8_t kind = POK_FLAG;
    uint8_t required = 0;
    uint8_t asis = 0;
    int32_t no_flag = 0;        // flag declared as noName
    int32_t int_default = PARSE_INT_NO_DEFAULT;
    double real_default = 0;
    // numlist
    double lower = 0, upper = 0;   // missing (no bound) unless given
    int32_t nl_min = 1, nl_max = 2500;
    uint32_t nl_flags = 0;
    // varlist / namelist
    int32_t min_count = 1, max_count = 0;
    uint8_t type = 0;
    uint8_t ts = 0, fv = 0, fvanova = 0, lv = 0;
    uint8_t local = 0;
};

// Reads one specification text into list (appending); 0 or 197. Exposed
// for tests; parse_option_spec reads the local.
int parse_option_spec_text(const char *text, std::vector<parse_opt_spec> *list);
// Reads and deletes the local `options` into list; 0 (absent: empty list)
// or 197.
int parse_option_spec(std::vector<parse_opt_spec> *list);
// Matches the typed options of the global syntax context and writes the
// option locals; finishes with the leftover report.
int parse_apply_options(const std::vector<parse_opt_spec> &list, const std::string &sortindex,
                        const std::string &byindex);

// The minimum abbreviation of a capitalised option name and its stored form
// (leading capitals lowered); false when the name is not well formed.
bool parse_opt_name(const std::string &written, std::string *stored, int *min);
