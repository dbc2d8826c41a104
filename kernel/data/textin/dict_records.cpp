// Reading the observations a dictionary describes: every observation is
// its lines-per-observation records read strictly forwards; its entries,
// sorted by line, take their fields from the record of their line.
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/label_bytes.h"
#include "kernel/data/textin/dict_reader.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

void drop_last_obs()
{
    const uint64_t n = dsa_sys.mirror.N;
    if (n > 0) data_truncate_obs(n - 1);
}

// Steps 5 to 8 of a field's text: blanks trimmed (not for S), an empty
// numeric text is ".", a fixed numeric field loses its blanks and gets its
// implied decimal point, and the quoted mark goes.
void clean_field(std::string &t, const dict_entry &e, bool numeric)
{
    if (e.fmt != 'S') {
        t = text_trim(t);
        // Under versions below 300 an empty string field becomes "." too; numeric fields get it
        // under every version by the next test.
        if (interp.version < 300 && t.empty()) t = ".";
    }
    if (numeric && t.empty()) t = ".";
    if (e.fmt == 'f' && e.width > 0) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        const size_t d = e.decimals;
        // Text with its own point or exponent is left as it is. With 2 decimals, "1 234" has
        // become "1234" and gives "12.34", while "5" is padded to "05" and gives ".05".
        if (d > 0 && t.find_first_of("DEde.") == std::string::npos) {
            if (t.size() < d) t.insert(0, d - t.size(), '0');
            t.insert(t.size() - d, 1, '.');
        }
    }
    // The mark goes last, after the trimming and the tests for empty text that it has to
    // influence.
    if (!t.empty() && t[0] == '"') t.erase(0, 1);
}

}  // namespace

// The observation is appended first and filled field by field. A Break or an error removes it
// again, so no half-read observation stays after those; the layout must have been sorted by line
// before.
int infile_dict_read(syntax_ctx *sc, dict_reader *r, dict_layout *layout)
{
    dsa_store *s = dsa_sys.cur;
    if (int rc = dsa_add_obs(s, 1, 1)) return rc;
    const int64_t obs = static_cast<int64_t>(dsa_sys.mirror.N);
    input_read_ctx ictx{sc->varlist, sc->var_count};
    int32_t line = 1;
    for (const dict_entry &e : layout->entries) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            drop_last_obs();
            return 1;
        }
        while (line < e.line) {
            if (dict_line_read(r, false, layout->lrecl, layout->ebcdic)) {
                // The file ends inside the observation: what was not read
                // stays missing.
                if (sc->has_if && expr_eval_obs(sc, sc->if_expr, obs) == 0) drop_last_obs();
                err_report(612);
                // Returning 0 lets dict_read_records go on to its next read, which meets the end
                // and returns r->failed.
                return 0;
            }
            ++line;
        }
        // The column sets the cursor and the skip is added afterwards: column 9 with skip 2 starts
        // at 11. Without a column, a field that ended at 5 and skip 2 give 7.
        if (e.column >= 0) r->cursor = e.column;
        r->cursor += e.skip;
        if (r->cursor > DICT_RECORD_SIZE) {
            drop_last_obs();
            return err_report(611);
        }
        dict_field_extract(r, e.width, e.ebcdic);
        const storage_type t = s->typ[e.var - 1];
        const bool numeric = storage_type_is_numeric(t);
        std::string &text = r->field;
        clean_field(text, e, numeric);
        if (!numeric) {
            if (t == ST_STRL && text.empty()) continue;
            if (int rc = textin_put_string(s, e.var, static_cast<uint64_t>(obs), text.c_str(),
                                           static_cast<int64_t>(text.size()), false)) {
                drop_last_obs();
                return rc;
            }
            continue;
        }
        double x;
        input_read_number(&ictx, text.data(), &x, layout->labels.data(), e.var - 1, layout->automatic, obs);
        dsa_put_number(s, e.var, static_cast<uint64_t>(obs), t, x);
    }
    // Lines that no entry uses must still be consumed, or the next observation would start in the
    // middle of this one. An end of file here is no error, since every entry has had its field.
    while (line < layout->lines) {
        if (dict_line_read(r, false, layout->lrecl, layout->ebcdic)) break;
        ++line;
    }
    // The condition can be evaluated only once the values are stored, so an excluded observation
    // is added first and then removed.
    if (sc->has_if && expr_eval_obs(sc, sc->if_expr, obs) == 0) drop_last_obs();
    return 0;
}

int dict_read_records(syntax_ctx *sc, dict_reader *r, dict_layout *layout)
{
    const uint32_t K = dsa_sys.mirror.K;
    for (uint32_t v = 0; v < K; ++v) {
        sc->varlist[v] = static_cast<int32_t>(v + 1);
        sc->var_refs[v] = syntax_var_ref{nullptr, static_cast<int32_t>(v + 1)};
    }
    sc->var_count = static_cast<int32_t>(K);
    // Without a range the upper limit is the greatest observation number, and in practice the end
    // of the file stops the loop.
    if (!sc->has_in) {
        sc->first = 1;
        sc->last = SYNTAX_OBS_MAX;
    }
    // An end while skipping returns 0, or the code in r->failed when a line was too long. With a
    // fixed record length this skips records, not lines.
    for (int32_t k = 0; k < layout->first_line; ++k)
        if (dict_record_read(r, layout->lrecl, layout->ebcdic)) return r->failed;
    // With first = 3 and 2 lines per observation, 4 records are passed over.
    for (int64_t o = 1; o < sc->first; ++o) {
        for (int32_t k = 0; k < layout->lines; ++k) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            if (dict_record_read(r, layout->lrecl, layout->ebcdic)) return r->failed;
        }
    }
    // The counter runs over observations in the file, including those the condition excludes. The
    // first record is read here and the others by infile_dict_read, so an end at this point falls
    // cleanly between observations.
    for (int64_t o = sc->first; o <= sc->last; ++o) {
        if (dict_record_read(r, layout->lrecl, layout->ebcdic)) break;
        if (int rc = infile_dict_read(sc, r, layout)) return rc;
    }
    return r->failed;
}
