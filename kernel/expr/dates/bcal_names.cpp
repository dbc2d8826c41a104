// Calendar names, calendars loaded by name, the business-date conversions
// of the built-ins and of %tb rendering, and the _bcalendar command.
#include "kernel/expr/dates/bcal_names.h"

#include <cmath>
#include <cstring>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "kernel/expr/dates/bcal.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/commands.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"

namespace {

constexpr double MISS = DATE_MISSING;
constexpr int NAME_CHARS = 10;
constexpr size_t WORD_LIMIT = 209;   // bytes from which a word is too long

// The characters a calendar name may not hold, as a table (the lookups run
// once per observation of bofd() and dofb()).
struct forbidden_table {
    // Indexed by byte value. The constructor is constexpr, so the table is filled at compile time
    // and a lookup is a single array read.
    bool bad[256] = {};
    constexpr forbidden_table()
    {
        const char *list = "\\\"'!@.#$%^&*()-+=[]{}:;,~<>?/|";
        for (const char *p = list; *p; ++p) bad[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr forbidden_table forbidden_chars;

// The cast matters where char is signed: a byte of a multi-byte UTF-8 character would otherwise
// give a negative index.
inline bool forbidden(char c) { return forbidden_chars.bad[static_cast<unsigned char>(c)]; }

// The date of a calendar result, "." for no date.
inline double date_or_missing(int32_t d) { return d == BCAL_NODATE ? MISS : static_cast<double>(d); }

// Both ends are excluded and a NaN fails both comparisons. Callers test this before they cast, so
// the truncated value fits 32 bits.
inline bool inside(double x) { return x > DATE_FIRST_DAY && x < DATE_LAST_DAY; }

int paragraph_error(const std::string &first, const char *second)
{
    err_print_kmcl("{p 0 4 2}\n" + first + "\n" + second + "\n{p_end}\n");
    return 198;
}

bool in_parallel_region()
{
#ifdef _OPENMP
    return omp_in_parallel();
#else
    return false;
#endif
}

}  // namespace

// Accepts a bare name or a %tb format and writes the name to out, which must hold BCAL_NAME_BUF
// bytes: "%tbabc:x" gives "abc". Other formats give null. After a null return out may already have
// been written to and should not be used.
char *bcal_format_name(char *out, const char *text)
{
    if (!out || !text) return nullptr;
    const char *name = text;
    size_t n;
    if (text[0] == '%') {
        if (std::strncmp(text, "%tb", 3) != 0) return nullptr;
        name = text + 3;
        const char *colon = std::strchr(name, ':');
        n = colon ? static_cast<size_t>(colon - name) : std::strlen(name);
    } else {
        n = std::strlen(text);
    }
    const int64_t chars = ustr_len(name, static_cast<int64_t>(n));
    // Two limits apply: at most ten characters, and few enough bytes to leave room for the NUL, as
    // a character can take several bytes.
    if (chars < 1 || chars > NAME_CHARS || n >= static_cast<size_t>(BCAL_NAME_BUF)) return nullptr;
    std::memcpy(out, name, n);
    out[n] = '\0';
    for (size_t i = 0; i < n; ++i)
        if (forbidden(out[i])) return nullptr;
    if (out[0] != '_' && ustr_starts_with_letter(out, static_cast<int64_t>(n)) != 1) return nullptr;
    return out;
}

// Returns the stored calendar, or finds its file along the ado-path and loads it without messages.
// A failed build leaves a not-ready calendar in the store, so a non-null result is not proof of a
// usable one.
bcal *bcal_load_by_name(const char *text)
{
    char name[BCAL_NAME_BUF];
    if (!bcal_format_name(name, text)) return nullptr;
    if (void *p = nobj_find_payload(name, NOBJ_BCAL)) return static_cast<bcal *>(p);
    // Inside a parallel region (a format parsed by fmtwidth() on several
    // threads) the store is only read: loading would change it under the
    // other threads. Nothing there needs the calendar itself.
    if (in_parallel_region()) return nullptr;
    char path[PATH_BUF_SIZE];
    if (!adopath_find(name, "krbcal", 1, path)) return nullptr;
    // The code is ignored because the lookup after it decides: a fault in the file stores nothing
    // and so gives null, and the next call reads the file again.
    bcal_load(path, name, false, false);
    return static_cast<bcal *>(nobj_find_payload(name, NOBJ_BCAL));
}

double bcal_convert(const bcal *calendar, double b)
{
    if (!inside(b)) return MISS;
    return date_or_missing(bcal_dofb(calendar, static_cast<int32_t>(std::trunc(b))));
}

double bcal_dofb_named(const char *text, double b)
{
    // Tested before the lookup, so missing and out-of-range values cost no search or file load.
    if (!inside(b)) return MISS;
    const bcal *c = bcal_load_by_name(text);
    if (!c) return MISS;
    return date_or_missing(bcal_dofb(c, static_cast<int32_t>(std::trunc(b))));
}

double bcal_bofd_named(const char *text, double d)
{
    if (!inside(d)) return MISS;
    const bcal *c = bcal_load_by_name(text);
    if (!c) return MISS;
    return date_or_missing(bcal_bofd(c, static_cast<int32_t>(std::trunc(d))));
}

int cmd_bcalendar(int)
{
    parse_ctx *pc = &interp.parse;
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "load") != 0) return err_report(198);
    // Earlier stored results are gone from here on, even if the command then fails.
    ret_clear();

    // Only a blank ends this word, so a %tb format keeps its colon and whatever follows;
    // bcal_format_name() cuts them off.
    const std::string word = tok_next(pc, " ");
    if (word.empty()) {
        err_print("nothing found where calendar name or %fmt expected\n");
        return 198;
    }
    if (word.size() >= WORD_LIMIT)
        return paragraph_error("\"" + kmcl_escape(word) + "\"", "is too long to be a calendar name of %fmt");
    bool detail = false;
    std::string next = tok_next(pc, TOK_SEP_COMMAND);
    // A following word that begins with "1" asks for the detailed dump that bcal_load() makes.
    if (!next.empty() && next[0] == '1') {
        detail = true;
        next = tok_next(pc, TOK_SEP_COMMAND);
    }
    if (!next.empty()) return paragraph_error("\"" + kmcl_escape(next) + "\"", "found where nothing expected");

    char name[BCAL_NAME_BUF];
    if (!bcal_format_name(name, word.c_str()))
        return paragraph_error("{bf}" + kmcl_escape(word) + "{rm}", "is an invalid calendar name or %fmt");
    char path[PATH_BUF_SIZE];
    if (!adopath_find(name, "krbcal", 1, path)) {
        err_print_kmcl("{p 0 4 2}\nfile {bf}\n" + kmcl_escape(name) + ".krbcal{rm}\nnot found\n{p_end}\n");
        return 601;
    }
    path_make_absolute(path);
    disp_kmcl_at(1, "{p 0 4 2}\nloading {bf}" + kmcl_escape(path) + "{rm} ...\n{p_end}\n");
    // Set before the load, so the file name is among the results even when the load fails.
    if (path[0]) ret_set_macro("fn", path, RESULT_VISIBLE);
    disp_kmcl_at(1, "\n");

    // Reads the file even when the calendar is already stored, unlike bcal_load_by_name(), so
    // changes to the file take effect.
    if (int rc = bcal_load(path, name, true, detail)) return rc;
    const bcal *c = bcal_load_by_name(name);
    if (!c) return 0;
    ret_set_macro("name", c->name, RESULT_VISIBLE);
    ret_set_macro("purpose", c->purpose, RESULT_VISIBLE);
    ret_set_scalar("min_date_td", c->min_cdate, RESULT_VISIBLE);
    ret_set_scalar("max_date_td", c->max_cdate, RESULT_VISIBLE);
    ret_set_scalar("ctr_date_td", c->ctr_cdate, RESULT_VISIBLE);
    // Raw positions become business dates by subtracting the centre's offset: with an offset of
    // 100, raw position 0 is reported as -100.
    ret_set_scalar("min_date_tb", static_cast<double>(c->min_raw) - c->ctr_offset, RESULT_VISIBLE);
    ret_set_scalar("max_date_tb", static_cast<double>(c->max_raw) - c->ctr_offset, RESULT_VISIBLE);
    ret_set_scalar("n_omitted_dow", c->dow_count, RESULT_VISIBLE);
    // The omitted-date list always holds the two ends of the date range;
    // they are not dates the calendar's file omitted.
    ret_set_scalar("n_omitted_oth", c->omit_count >= 2 ? c->omit_count - 2 : 0, RESULT_VISIBLE);
    return 0;
}
