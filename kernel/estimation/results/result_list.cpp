// The result listings: see the header.
#include "kernel/estimation/results/result_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/cmds/mat_list.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/disp.h"

namespace {

// Prints stored results, either grouped by visibility attribute or for names given on the line.
// For a grouped listing collect_groups scans the fast array and the store's kind chains to learn
// which attributes and sections exist, and print_group then walks the same sources again for one
// attribute at a time. For named results list_names checks the whole list first and prints
// afterwards. Nonzero codes, the Break flag among them, travel back up and end the listing early.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int NAME_COLUMN = 22;   // matrices: the name right-aligned to column 22

char class_letter(int cls)
{
    switch (cls) {
    case RESULT_CLASS_R: return 'r';
    case RESULT_CLASS_RETURN: return 'R';
    case RESULT_CLASS_E: return 'e';
    default: return 's';
    }
}

// Width is counted in display columns, not bytes, so names with multi-byte characters still line
// up.
int64_t width_of(const std::string &s) { return ustr_display_width(s.data(), (int64_t)s.size(), 0); }

std::string g18(double x)
{
    char buf[64];
    format_number_g18(buf, x);
    return buf;
}

// The kinds of a class's store-held scalars, macros and matrices (-2 none).
struct class_kinds {
    int scalar, macro, matrix;
};
class_kinds kinds_of(int cls)
{
    switch (cls) {
    case RESULT_CLASS_R: return {20, 21, 22};
    case RESULT_CLASS_E: return {25, 26, 27};
    // The -2 entries must not be used as an index into kind_heads. For s() collect_groups returns
    // before the scalar and matrix chains, and the one group it makes has only macros set.
    default: return {-2, NOBJ_SMACRO, -2};
    }
}

// Null means the class has no fast-array scalars to show. The r() array counts only while bit 1 of
// its flags is set; the e() array needs just a nonzero count.
const result_fast_array *fast_of(int cls)
{
    if (cls == RESULT_CLASS_R) {
        const result_fast_array &a = results.r_fast;
        return a.count > 0 && (a.flags & 1) ? &a : nullptr;
    }
    if (cls == RESULT_CLASS_E) return results.e_fast.count > 0 ? &results.e_fast : nullptr;
    return nullptr;
}

bool has_esample_function() { return est.est_state != 0 && varname_find_last_e() > 0; }

// One group of a listing: an attribute and what it holds.
struct group {
    int32_t attr;
    bool scalars = false, macros = false, matrices = false, functions = false;
};

// Finds the group of an attribute or adds one, so an attribute gets a single group however many
// results carry it. The reference points into the vector and a later push_back can invalidate it,
// so callers use it at once and do not keep it.
group &group_for(std::vector<group> &gs, int32_t attr)
{
    for (group &g : gs)
        if (g.attr == attr) return g;
    gs.push_back(group{attr});
    return gs.back();
}

std::vector<group> collect_groups(int cls)
{
    std::vector<group> gs;
    const class_kinds k = kinds_of(cls);
    // s() yields one visible group with macros, or no group when its chain is empty.
    if (cls == RESULT_CLASS_S) {
        if (nobj_tables.kind_heads[NOBJ_SMACRO]) group_for(gs, RESULT_VISIBLE).macros = true;
        return gs;
    }
    if (const result_fast_array *a = fast_of(cls))
        for (int i = 0; i < a->count; ++i) group_for(gs, a->slot[i].attr).scalars = true;
    // For store-held results the visibility attribute is in short2 of the record; the record's own
    // attribute field is not consulted here.
    for (nobj_rec *r = nobj_tables.kind_heads[k.scalar]; r; r = r->kind_next) group_for(gs, r->short2).scalars = true;
    for (nobj_rec *r = nobj_tables.kind_heads[k.macro]; r; r = r->kind_next) group_for(gs, r->short2).macros = true;
    for (nobj_rec *r = nobj_tables.kind_heads[k.matrix]; r; r = r->kind_next) group_for(gs, r->short2).matrices = true;
    if (cls == RESULT_CLASS_E) {
        // These three matrices are kept under MAT_CLASS_EST and not in the kind 27 chain, so the
        // scan above does not see them. Without this test an e() holding only _b would get no
        // matrices section.
        if (nobj_find_payload("_b", MAT_CLASS_EST) || nobj_find_payload("VCE", MAT_CLASS_EST) ||
            nobj_find_payload("Cns", MAT_CLASS_EST))
            group_for(gs, RESULT_VISIBLE).matrices = true;
        if (has_esample_function()) group_for(gs, RESULT_VISIBLE).functions = true;
    }
    // result_list_cmd looks only at the front group when it wants the visible one, so this
    // ascending order matters to it.
    std::sort(gs.begin(), gs.end(), [](const group &a, const group &b) { return a.attr < b.attr; });
    return gs;
}

int print_title(int32_t attr)
{
    char text[160], ver[32];
    // The visible group has no title, not even the blank line that precedes the others.
    if (attr == RESULT_VISIBLE) return 0;
    if (attr == RESULT_HIDDEN)
        std::snprintf(text, sizeof text, "{title:Hidden; names and contents could change in future versions of Korva}");
    else if (attr == RESULT_HISTORICAL)
        std::snprintf(text, sizeof text, "{title:Historical; may exist only under version control}");
    else if (attr >= 100 && attr <= 9999)
        std::snprintf(text, sizeof text,
                      "{title:Historical; used before Korva %s, may exist only under version control}",
                      result_attr_text(ver, attr));
    else
        std::snprintf(text, sizeof text, "{title:Category %d}", attr);
    disp_text_at(LEVEL_RESULT, "\n");
    return disp_kmcl_at(LEVEL_RESULT, text);
}

// Returns nonzero when the listing should stop, either from the final newline's output or from
// Break.
int print_scalar_line(int cls, const char *name, double value)
{
    result_list_name(name, cls, '=');
    disp_kmcl_at(LEVEL_TEXT, " ");
    disp_text_at(LEVEL_RESULT, g18(value));
    if (int rc = disp_text_at(LEVEL_TEXT, "\n")) return rc;
    // A long run of scalars heeds Break as the macros do.
    return interp_poll_break();
}

// A macro's text as the listing shows it: cut to W - 1 columns and ".."
// when it is wider than W = linesize - 29 (held within 10 to 256).
std::string shown_macro(const char *text)
{
    // With linesize 80, W is 51: a text of 51 columns is shown whole, while one of 60 is cut to 50
    // columns and "..". With linesize 30 the difference is 1 and W is raised to 10.
    const int64_t W = std::clamp<int64_t>(interp.linesize - 29, 10, 256);
    const int64_t len = (int64_t)std::strlen(text);
    if (ustr_display_width(text, len, 0) <= W) return std::string(text) + "\"";
    // The limit is in columns but the string is cut by bytes, hence the conversion.
    const int64_t bytes = ustr_bytes_for_columns(text, len, W - 1, 0);
    return std::string(text, (size_t)bytes) + "..\"";
}

int print_group(int cls, const group &g)
{
    const class_kinds k = kinds_of(cls);
    if (int rc = print_title(g.attr)) return rc;
    if (g.scalars) {
        disp_text_at(LEVEL_TEXT, "\n");
        disp_text_at(LEVEL_TEXT, "scalars:\n");
        // A class can hold scalars in both places, so the fast array is listed first and the store
        // chain after it, each filtered by this group's attribute.
        if (const result_fast_array *a = fast_of(cls))
            for (int i = 0; i < a->count; ++i)
                if (a->slot[i].attr == g.attr)
                    if (int rc = print_scalar_line(cls, a->slot[i].name, a->slot[i].value)) return rc;
        for (nobj_rec *r = nobj_tables.kind_heads[k.scalar]; r; r = r->kind_next) {
            if (r->short2 != g.attr) continue;
            double x;
            // The payload is raw bytes, so the double is copied out and not read through a cast
            // pointer.
            std::memcpy(&x, nobj_payload(r), sizeof x);
            if (int rc = print_scalar_line(cls, r->name, x)) return rc;
        }
    }
    if (g.macros) {
        disp_text_at(LEVEL_TEXT, "\n");
        disp_text_at(LEVEL_TEXT, "macros:\n");
        for (nobj_rec *r = nobj_tables.kind_heads[k.macro]; r; r = r->kind_next) {
            // s() macros skip the attribute filter, because collect_groups put them all in one
            // visible group without reading short2.
            if (cls != RESULT_CLASS_S && r->short2 != g.attr) continue;
            result_list_name(r->name, cls, ':');
            disp_text_at(LEVEL_TEXT, "\"");
            std::string shown = shown_macro(static_cast<const char *>(nobj_payload(r)));
            // shown_macro ends its result with a closing quote. It is taken off here and printed
            // separately, so that the text has the result style and both quotes the text style.
            disp_text_at(LEVEL_RESULT, shown.substr(0, shown.size() - 1));
            disp_text_at(LEVEL_TEXT, "\"\n");
            if (interp_poll_break()) return interp.break_flag;
        }
    }
    if (g.matrices)
        if (int rc = mat_dir_list(NAME_COLUMN, k.matrix, g.attr)) return rc;
    // The group flag came from the earlier scan, so the condition is tested again just before
    // e(sample) is printed.
    if (g.functions && cls == RESULT_CLASS_E && g.attr == RESULT_VISIBLE && has_esample_function()) {
        disp_text_at(LEVEL_TEXT, "\n");
        disp_text_at(LEVEL_TEXT, "functions:\n");
        // A blank separator gives the name column with neither "=" nor ":" after it.
        result_list_name("sample", cls, ' ');
        disp_text_at(LEVEL_TEXT, "\n");
    }
    // The flag is 0 when no Break came, which is also the success code.
    return interp.break_flag;
}

// Named results: every name checked and found before anything is shown.
int list_names(parse_ctx *tok, int cls, char *buffer, std::string first)
{
    std::vector<std::string> names;
    char qual[NOBJ_NAME_MAX + 16];
    // The caller has already read the first name to tell a name list from an option, so the loop
    // starts with it and takes the others from the line.
    for (std::string n = first; !n.empty(); n = tok_next(tok, TOK_SEP_COMMAND)) {
        if (int rc = result_name_check(n.c_str())) return rc;
        if (result_lookup_class(cls, n.c_str()) == RESULT_NONE)
            return err_not_found(result_class_word(qual, cls, n.c_str()));
        names.push_back(n);
    }
    const uint64_t cap = mac_capacity();
    for (const std::string &n : names) {
        if (interp_poll_break()) return interp.break_flag;
        // The lookup is repeated because result_found_value and result_found_text deliver what the
        // last lookup found, and after the first pass that is the last name on the line.
        const int type = result_lookup_class(cls, n.c_str());
        result_class_word(qual, cls, n.c_str());
        // Pads short names so the signs line up: a name of 3 bytes gets 6 blanks, one of 9 or more
        // gets none.
        const int pad = 9 - (int)n.size();
        const std::string blanks = pad > 0 ? std::string((size_t)pad, ' ') : std::string();
        if (type == RESULT_NUMERIC) {
            disp_text_at(LEVEL_TEXT, std::string("scalar ") + qual);
            disp_kmcl_at(LEVEL_TEXT, blanks);
            disp_text_at(LEVEL_TEXT, "=  ");
            disp_text_at(LEVEL_RESULT, g18(result_found_value()));
        } else if (type == RESULT_STRING) {
            // The capacity is 64-bit but the length argument is an int, so it is capped at the
            // largest int.
            result_found_text(buffer, (int)std::min<uint64_t>(cap, 0x7fffffff));
            disp_text_at(LEVEL_TEXT, std::string("local ") + qual);
            disp_kmcl_at(LEVEL_TEXT, blanks);
            disp_text_at(LEVEL_TEXT, ": \"");
            disp_text_at(LEVEL_RESULT, buffer);
            disp_text_at(LEVEL_TEXT, "\"");
        } else {
            disp_text_at(LEVEL_TEXT, std::string("matrix ") + qual);
        }
        disp_text_at(LEVEL_TEXT, "\n");
    }
    return interp.break_flag;
}

}  // namespace

char *result_class_word(char *dst, int cls, const char *name)
{
    const char *open = cls == RESULT_CLASS_R ? "r(" : cls == RESULT_CLASS_RETURN ? "return(" : cls == RESULT_CLASS_E ? "e(" : "s(";
    // dst must have room for NOBJ_NAME_MAX + 16 bytes, the size list_names gives its qual array;
    // snprintf cuts anything longer.
    std::snprintf(dst, NOBJ_NAME_MAX + 16, "%s%s)", open, name);
    return dst;
}

int result_name_check(const char *name)
{
    if (!name || !*name) return err_report(198);
    // The length test runs first, so an overlong name gets its own message even if it also has a
    // bad character.
    if (ustr_len(name, -1) > 32) return err_found_where_expected(name, true, "name", false);
    return name_check(name, true);
}

int result_list_name(const char *name, int cls, char sep)
{
    const std::string n = name;
    const int64_t w = width_of(n);
    const char letter = class_letter(cls);
    const std::string sep_text = sep == ' ' || sep == '\n' ? std::string() : std::string(1, sep);
    // Both layouts end alike: the separator, then one blank. A blank or newline separator is
    // written through disp_kmcl_at.
    auto finish = [&]() {
        if (sep_text.empty()) disp_kmcl_at(LEVEL_TEXT, std::string(1, sep));
        else disp_text_at(LEVEL_TEXT, sep_text);
        return disp_kmcl_at(LEVEL_TEXT, " ");
    };
    if (w <= 17) {
        // A one-column name gets 18 blanks and then "r(N)", four columns, which puts the
        // parenthesis in column 22. At the limit of 17 there are 2 blanks and 20 columns of text,
        // again ending at 22.
        disp_kmcl_at(LEVEL_TEXT, std::string((size_t)(19 - w), ' '));
        disp_text_at(LEVEL_TEXT, std::string(1, letter) + "(" + n + ")");
        disp_kmcl_at(LEVEL_TEXT, " ");
        return finish();
    }
    const int64_t head = ustr_bytes_for_columns(n.data(), (int64_t)n.size(), 17, 0);
    const std::string rest = n.substr((size_t)head);
    disp_kmcl_at(LEVEL_TEXT, "  ");
    disp_text_at(LEVEL_TEXT, std::string(1, letter) + "(" + n.substr(0, (size_t)head) + "\n");
    // Four blanks put the rest of the name under its first part, which follows two blanks, the
    // class letter and "(".
    disp_kmcl_at(LEVEL_TEXT, "    ");
    disp_text_at(LEVEL_TEXT, rest + ")");
    // For a 20-column name the rest is 3 wide: 4 blanks, 3 columns, ")" and 15 blanks make 23, so
    // the separator falls in column 24 as in the short layout. A rest of 18 columns or more gets
    // no padding.
    const int64_t pad = 18 - width_of(rest);
    if (pad > 0) disp_kmcl_at(LEVEL_TEXT, std::string((size_t)pad, ' '));
    return finish();
}

int result_list_cmd(parse_ctx *tok, int cls, char *buffer)
{
    std::string w = tok_next(tok, TOK_SEP_COMMAND);
    // The bare word all gives the same listing as no word; only the option after a comma brings in
    // the groups that are not visible. As first word it is therefore not looked up as a result
    // name.
    if (w == "all") {
        w = tok_next(tok, TOK_SEP_COMMAND);
        if (!w.empty() && w != ",") return err_report(198);
    } else if (!w.empty() && w != ",") {
        return list_names(tok, cls, buffer, w);
    }
    bool all = false;
    if (w == ",") {
        const std::string opt = tok_next(tok, TOK_SEP_COMMAND);
        // A comma with nothing after it is accepted and changes nothing.
        if (!opt.empty()) {
            const std::string after = tok_next(tok, TOK_SEP_COMMAND);
            if (opt != "all" || !after.empty()) {
                err_print("option " + opt + " not allowed\n");
                return 198;
            }
            all = true;
        }
    }
    const std::vector<group> gs = collect_groups(cls);
    if (!all || cls == RESULT_CLASS_S) {
        // When no group is visible nothing is printed, and that is not an error.
        if (!gs.empty() && gs.front().attr == RESULT_VISIBLE) return print_group(cls, gs.front());
        return interp.break_flag;
    }
    for (const group &g : gs)
        if (int rc = print_group(cls, g)) return rc;
    return interp.break_flag;
}

int result_list_with_workbuf(int cls)
{
    // The buffer belongs to this scope, so the listing has to finish with it before the function
    // returns. Within the listing only list_names writes to it, for macro text.
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    return result_list_cmd(&interp.parse, cls, buf.p);
}
