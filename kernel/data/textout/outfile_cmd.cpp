// outfile: text that infile reads back. Fields are written in the
// variables' display formats, padded to their widths, strings (and dates)
// in double quotes, value labels in place of labelled values; the free
// layout wraps lines at 78 columns, the wide one keeps an observation on
// one line, comma separates fields, a dictionary describes the layout
// before the data, and runtogether joins string values with nothing
// between them.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/show/clist_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/textout/textout_cmds.h"
#include "kernel/data/textout/textout_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Turns the outfile options into an out_layout, then writes an optional dictionary and the
// observations through a text_sink. cmd_outfile fills one column per variable, and
// textout_write_rows calls outfile_piece or runtogether_piece on ranges of observations. free_line
// assembles an observation in a line_state, taking str# and numeric fields from field_text and
// building strL fields itself. write_dictionary has to run before the rows, because it sets the
// line_break flags that free_line follows; after it the layout is only read, so pieces can be
// formatted on several threads.
constexpr size_t LINE_WRAP = 78;

// Names lie in slots of equal size and v counts from 1, so variable 3 starts two slots in. The two
// functions below work the same way.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
const char *var_format(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
const char *var_vlab_name(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

struct out_column {
    int var = 0;
    storage_type type = 0;
    char format[FMT_TEXT_MAX + 1] = {};   // the text-output form
    // Taken from the widened format, not the display format; 0 when that format does not parse.
    int width = 0;                          // W
    bool right = false;                     // strings padded on the left
    bool date = false;                      // a date or time format
    // Set only by write_dictionary, so it stays false in the other layouts.
    bool line_break = false;                // starts a new line of the dictionary's data
    const vlab_set *labels = nullptr;
};

// The members without a default are set only when runtogether is off; runtogether_piece reads
// nothing but the columns.
struct out_layout {
    bool comma = false, wide = false, quote = true, missing = false, dictionary = false;
    bool missing_any;        // every missing value is a missing field (else only ".")
    bool quote_dates;        // formatted dates between double quotes
    int label_max;
    std::vector<out_column> cols;
};

// One field of a str# or numeric variable.
struct field {
    std::string text;
    // The text is filled in for a missing field too: the comma layout clears it, while the others
    // print it.
    bool missing = false;
};

// The width counts bytes, and a longer text is left whole rather than cut.
void pad_to(std::string *t, size_t w, bool right)
{
    if (t->size() >= w) return;
    if (right)
        t->insert(0, w - t->size(), ' ');
    else
        t->append(w - t->size(), ' ');
}

// The order of the cases decides the result: a missing field comes before everything else numeric,
// and a quoted date before a value label, so a labelled date variable still prints its dates.
void field_text(const out_layout &lay, const out_column &c, const char *rec, field *f)
{
    f->missing = false;
    f->text.clear();
    const char *cell = rec + dsa_sys.cur->off[c.var - 1];
    if (storage_type_is_str(c.type)) {
        const size_t n = strnlen(cell, c.type);
        if (lay.quote) f->text.push_back('"');
        f->text.append(cell, n);
        if (lay.quote) f->text.push_back('"');
        // The quotes are added to the width: with width 5, "ab" takes 4 bytes with its quotes and
        // is padded to 7.
        pad_to(&f->text, static_cast<size_t>(c.width) + (lay.quote ? 2 : 0), c.right);
        return;
    }
    const double x = dsa_cell_number(c.type, cell);
    char buf[DISPLAY_BUFFER_SIZE];
    // When missing_any is off, only "." counts as a missing field, and other missing values go on
    // to the label and number cases. The missing option turns this case off altogether.
    if (!lay.missing && double_is_missing(x) && (lay.missing_any || x == 0x1p1023)) {
        f->missing = true;
        f->text = dfmt_number_into(buf, c.format, x, 0);
        return;
    }
    if (c.date && lay.quote_dates) {
        f->text = "\"";
        f->text += dfmt_number_into(buf, c.format, x, 0);
        f->text += "\"";
        return;
    }
    if (c.labels && vlab_check_value(x, false) == 0) {
        const int i = vlab_text(c.labels, x, nullptr, 0, 0);
        if (i >= 0) {
            const char *t = vlab_entry_text(c.labels, i);
            size_t n = std::strlen(t);
            // As the text is UTF-8, a cut that falls inside a character moves back to its first
            // byte, so the label may end up to three bytes short of the limit.
            if (n > static_cast<size_t>(lay.label_max)) {
                n = static_cast<size_t>(lay.label_max);
                while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
            }
            if (lay.quote) f->text.push_back('"');
            f->text.append(t, n);
            if (lay.quote) f->text.push_back('"');
            // Here the quotes count towards the width, unlike for string variables: with width 8,
            // "ab" gets 4 blanks.
            pad_to(&f->text, static_cast<size_t>(c.width), c.right);
            return;
        }
    }
    f->text = textout_number(buf, c.format, x);
}

// The line being assembled. Bytes before `fixed` stand for what the free
// layout has already written out of a line (strL values go to the file
// straight from storage), so that the removal of trailing blanks at the
// end of a line does not reach them.
struct line_state {
    std::string text;
    size_t fixed = 0;
    // Tells whether a comma is due. The text cannot tell, because an empty first field leaves it
    // empty: a missing value followed by 5 must give ,5 and not 5.
    int fields = 0;   // fields on the current line
};

// Appends the line to out and resets the state, so the next field starts a fresh line with no
// comma before it.
void end_line(line_state *ln, std::string *out, bool trim_blanks)
{
    if (trim_blanks) {
        size_t n = ln->text.size();
        while (n > ln->fixed && ln->text[n - 1] == ' ') --n;
        ln->text.resize(n);
    }
    out->append(ln->text);
    out->append(TEXTOUT_EOL);
    ln->text.clear();
    ln->fixed = 0;
    ln->fields = 0;
}

void free_line(const out_layout &lay, int64_t obs, std::string *out)
{
    const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
    line_state ln;
    field f;
    const size_t K = lay.cols.size();
    for (size_t k = 0; k < K; ++k) {
        const out_column &c = lay.cols[k];
        const bool last = k + 1 == K;
        if (c.type == ST_STRL) {
            int64_t n = 0;
            bool binary = false;
            const char *p = dsa_str_cell_bytes(dsa_sys.cur, c.var, static_cast<uint64_t>(obs), &n, &binary);
            std::string t(p, static_cast<size_t>(n));
            if (lay.comma) t = text_trim(t);
            // Blanks needed to reach the column width; none with comma, or when the value is
            // already that long.
            const size_t P = lay.comma || t.size() >= static_cast<size_t>(c.width) ? 0 : c.width - t.size();
            // The space the field would take with its quotes, padding and two separating blanks. A
            // value of 5 bytes in width 9 gives P = 4 and len = 5 + 2 + 6 = 13, so it moves to a
            // new line once 66 bytes are on the current one.
            const size_t len = t.size() + (lay.quote ? 2 : 0) + (lay.comma ? 0 : P + 2);
            // With a dictionary, lines break only where it says _newline, whatever their length.
            // Otherwise the line must already hold something, so a value longer than 78 bytes gets
            // a line of its own without an empty one before it.
            if (lay.dictionary ? c.line_break && (ln.fields || !ln.text.empty())
                               : !lay.wide && !ln.text.empty() && ln.text.size() + len > LINE_WRAP)
                end_line(&ln, out, !lay.wide);
            if (lay.comma && ln.fields) ln.text.push_back(',');
            if (!lay.comma && c.right) ln.text.append(P, ' ');
            if (lay.quote) ln.text.push_back('"');
            ln.text += t;
            if (lay.quote) ln.text.push_back('"');
            // Outside the wide layout, the padding and separator are left out after the last field
            // or once the line has passed 78 columns.
            if (!lay.comma && (lay.wide || (ln.text.size() <= LINE_WRAP && !last))) {
                if (!c.right) ln.text.append(P, ' ');
                ln.text.append("  ");
            }
            // Protects the value just added, and its padding, from the trimming in end_line.
            ln.fixed = ln.text.size();
            ++ln.fields;
            continue;
        }
        field_text(lay, c, rec, &f);
        if (lay.comma) {
            if (f.missing) f.text.clear();
            f.text = text_trim(f.text);
        } else {
            // Added before the wrap test, so the separator counts: after 68 bytes a field of 8
            // makes 78 and stays, after 69 it makes 79 and wraps.
            f.text.append("  ");
        }
        if (lay.dictionary) {
            // Breaks must fall exactly at the marked columns, or the data would no longer match
            // the _newline entries.
            if (c.line_break && (ln.fields || !ln.text.empty())) end_line(&ln, out, true);
        } else if (!lay.wide && !ln.text.empty() && ln.text.size() + f.text.size() > LINE_WRAP) {
            end_line(&ln, out, true);
        }
        if (lay.comma && ln.fields) ln.text.push_back(',');
        ln.text += f.text;
        ++ln.fields;
    }
    // The wide layout keeps trailing blanks and ends the line even if it is empty; the others
    // write a last line only if it holds something.
    if (lay.wide)
        end_line(&ln, out, false);
    else if (!ln.text.empty())
        end_line(&ln, out, true);
}

// keep is counted from lo, and null means that every observation in the range is written.
int outfile_piece(const void *layout, int64_t lo, int64_t hi, const uint8_t *keep, std::string *out)
{
    const out_layout &lay = *static_cast<const out_layout *>(layout);
    for (int64_t obs = lo; obs <= hi; ++obs)
        if (!keep || keep[obs - lo]) free_line(lay, obs, out);
    return 0;
}

// Uses only the variable numbers of the columns. Both str# and strL cells come through
// dsa_str_cell_bytes with their length, so no padding, quotes or separators are added and bytes
// after a NUL are not lost to a C-string copy.
int runtogether_piece(const void *layout, int64_t lo, int64_t hi, const uint8_t *keep, std::string *out)
{
    const out_layout &lay = *static_cast<const out_layout *>(layout);
    for (int64_t obs = lo; obs <= hi; ++obs) {
        if (keep && !keep[obs - lo]) continue;
        for (const out_column &c : lay.cols) {
            int64_t n = 0;
            bool binary = false;
            const char *p = dsa_str_cell_bytes(dsa_sys.cur, c.var, static_cast<uint64_t>(obs), &n, &binary);
            out->append(p, static_cast<size_t>(n));
        }
        out->append(TEXTOUT_EOL);
    }
    return 0;
}

// fmt_parse returns nonzero when it fails, which gives width 0 and hence no padding.
int text_width(const char *format)
{
    fmt_spec sp{};
    return fmt_parse(format, 0, &sp) ? 0 : sp.width;
}

// Pads on the right and never cuts, so a long name pushes the rest of the dictionary line along.
std::string padded(std::string s, size_t w)
{
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}

// The dictionary, which also marks the variables that start a new line.
void write_dictionary(out_layout *lay, std::string *out)
{
    out->append("dictionary {");
    out->append(TEXTOUT_EOL);
    int running = 0;
    for (size_t k = 0; k < lay->cols.size(); ++k) {
        out_column &c = lay->cols[k];
        const bool is_string = storage_type_is_str(c.type) || c.type == ST_STRL;
        // The bytes free_line will use: the width and two separating blanks, plus two quotes for
        // strings, which are always quoted under a dictionary.
        const int h = c.width + (is_string ? 4 : 2);
        if (k == 0) {
            // The sum is updated inside the test. If 70 columns are taken and a string of width 5
            // follows, h is 9 and 79 is over the limit, so the variable starts a new line and the
            // count restarts at 9.
            running = h;
        } else if ((running += h) > static_cast<int>(LINE_WRAP)) {
            c.line_break = true;
            out->append("_newline");
            out->append(TEXTOUT_EOL);
            running = h;
        }
        std::string line(8, ' ');
        // From version 1100 on, dates are written as quoted text, so the dictionary has to declare
        // them as strings of the format's width and not by their storage type.
        if (interp.version >= 1100 && std::strchr(c.format, 't') && !is_string) {
            line += padded("str" + std::to_string(c.width), 6);
        } else {
            line += padded(storage_type_name(c.type), interp.version >= 1100 ? 8 : 7);
        }
        line += padded(var_name(c.var), 8);
        // ":" only before a value-label name: infile takes the token after a
        // ":" as the name, wherever it stands.
        line += var_vlab_name(c.var)[0] ? ":" + padded(var_vlab_name(c.var), 10) : std::string(11, ' ');
        char vl[VARLAB_BUF_SIZE] = {};
        var_label_get(c.var, vl);
        // Compound quotes let the label contain double quotes of its own.
        if (vl[0]) line += std::string("`\"") + vl + "\"'";
        line.erase(line.find_last_not_of(' ') + 1);
        out->append(line);
        out->append(TEXTOUT_EOL);
    }
    out->append("}");
    out->append(TEXTOUT_EOL);
}

}  // namespace

int cmd_outfile(int)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = textout_parse(false)) return rc;

    parse_ctx tok{};
    out_layout lay;
    const bool together = opt_switch(&tok, sc, "runtogether", 11, 0) != 0;
    bool replace = false;
    // Only replace is looked up in this branch, so any other option given is left for
    // opt_report_leftover.
    if (together) {
        replace = opt_switch(&tok, sc, "replace", 7, 0) != 0;
        if (int rc = opt_report_leftover(&tok, sc)) return rc;
        // Numeric variables are refused before the file is opened, because runtogether_piece reads
        // every cell as a string.
        for (int k = 0; k < sc->var_count; ++k) {
            const storage_type t = dsa_sys.mirror.typ[sc->varlist[k] - 1];
            if (!storage_type_is_str(t) && t != ST_STRL) return err_report(109);
        }
    } else {
        const bool label = opt_switch(&tok, sc, "label", 1, 1) != 0;
        lay.dictionary = opt_switch(&tok, sc, "dictionary", 1, 0) != 0;
        // A dictionary fixes the layout, so comma, wide and quote are not looked up and keep their
        // defaults: quotes on, the other two off.
        if (!lay.dictionary) {
            lay.comma = opt_switch(&tok, sc, "comma", 1, 0) != 0;
            lay.wide = opt_switch(&tok, sc, "wide", 1, 0) != 0;
            lay.quote = opt_switch(&tok, sc, "quote", 1, 1) != 0;
        }
        const bool fjs = opt_switch(&tok, sc, "fjs", 3, 0) != 0;
        const bool rjs = opt_switch(&tok, sc, "rjs", 3, interp.version < 800) != 0;
        // Looked up only with comma, the one layout in which a missing field is left empty.
        if (lay.comma) lay.missing = opt_switch(&tok, sc, "missing", 1, 0) != 0;
        replace = opt_switch(&tok, sc, "replace", 7, 0) != 0;
        if (int rc = opt_report_leftover(&tok, sc)) return rc;
        if (rjs && fjs) {
            err_print("options -rjs- and -fjs- may not be combined\n");
            return 198;
        }
        std::vector<const vlab_set *> sets;
        if (int rc = list_vlab_sets(sc, label, &sets)) return rc;
        lay.missing_any = interp.version >= 810;
        lay.quote_dates = interp.version >= 1100 && lay.quote;
        lay.label_max = interp.version >= 1300 ? 32000 : 245;
        try {
            lay.cols.resize(static_cast<size_t>(sc->var_count));
        } catch (...) {
            return err_report(909);
        }
        for (int k = 0; k < sc->var_count; ++k) {
            out_column &c = lay.cols[static_cast<size_t>(k)];
            c.var = sc->varlist[k];
            c.type = dsa_sys.mirror.typ[c.var - 1];
            fmt_widen(c.format, var_format(c.var));
            c.width = text_width(c.format);
            // fjs follows each variable's own format: %12s is padded on the left, %-12s on the
            // right. The flag affects strings and labels; numbers come padded from their format.
            c.right = rjs || (fjs && var_format(c.var)[1] != '-');
            c.date = interp.version >= 1100 && std::strchr(c.format, 't') != nullptr;
            c.labels = sets.empty() ? nullptr : sets[static_cast<size_t>(k)];
        }
    }
    if (together) {
        lay.cols.resize(static_cast<size_t>(sc->var_count));
        for (int k = 0; k < sc->var_count; ++k) lay.cols[static_cast<size_t>(k)].var = sc->varlist[k];
    }

    // The default extension goes on before the name is read for opening.
    if (path_default_ext(sc, lay.dictionary ? "dct" : "raw")) return err_report(7197);
    text_sink out;
    if (int rc = text_sink_open(&out, path_typed_name(sc), replace)) return rc;
    // In force before the first number is formatted, including the trial in textout_format_ready,
    // and until the function returns.
    dp_period_scope dp;
    if (lay.dictionary) {
        std::string head;
        write_dictionary(&lay, &head);
        text_sink_put(&out, head);
    }
    // One numeric format that is not ready keeps the whole writing on a single thread.
    bool parallel = true;
    for (const out_column &c : lay.cols)
        if (storage_type_is_numeric(c.type) && !textout_format_ready(c.format)) parallel = false;
    const int rc = textout_write_rows(&out, sc, &lay, together ? runtogether_piece : outfile_piece, parallel);
    // A failure while writing the rows also ends here, so that the unfinished file is abandoned
    // rather than committed.
    return text_sink_finish(&out, rc);
}
