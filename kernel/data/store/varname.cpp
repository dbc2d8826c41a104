// Variable-name lookup and new variables.
#include "kernel/data/store/varname.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"

namespace {

// Finds variables by scanning tables of fixed-width name slots, chiefly the current dataset's, and
// adds new variables at the dataset's end. The lookups that accept abbreviations run name_check
// first, then let an exact match win over prefix matches. varname_check_new uses varname_lookup in
// its new-name mode before it touches the store, and varname_error_pending calls it for "_delete"
// with the name checks switched off through interp.varname_internal. Results are 1-based numbers;
// depending on the function, a miss is 0, count + 1 or a negated return code.
const char *slot(const char *table, int i) { return table + static_cast<size_t>(i) * VARNAME_SLOT; }

// The current dataset's names and count.
const char *cur_names() { return dsa_sys.mirror.nam; }
// Without a name table the count is 0 whatever K holds, so the loops below never step through a
// null table.
int cur_count() { return dsa_sys.mirror.nam ? static_cast<int>(dsa_sys.mirror.K) : 0; }

bool begins_with(const char *name, const char *typed, size_t n) { return std::strncmp(name, typed, n) == 0; }

void err_kmcl_text(const char *kmcl) { disp_text_mode(kmcl, 1); }

}  // namespace

int varname_find_exact(const char *name)
{
    const char *t = cur_names();
    int k = cur_count();
    for (int i = 0; i < k; ++i)
        if (std::strcmp(slot(t, i), name) == 0) return i + 1;
    return 0;
}

// Because numbers are 1-based, f.last also serves as the 0-based index of the next variable: after
// variable 3 was found, slot 3 holds variable 4. A miss leaves f.last as it was.
int varname_find_in_list(varname_list_finder &f, std::string_view name)
{
    const char *t = cur_names();
    const int k = cur_count();
    if (f.last >= 0 && f.last < k) {
        const char *next = slot(t, f.last);
        // The name is a view without a terminator, so a prefix match counts only if the slot ends
        // right there. The size test keeps that read inside the slot.
        if (name.size() < VARNAME_SLOT && std::strncmp(next, name.data(), name.size()) == 0 && next[name.size()] == '\0')
            return ++f.last;
    }
    try {
        if (!f.sorted_ready) {
            f.sorted.clear();
            f.sorted.reserve((size_t)k);
            // Pairs with equal names sort by number, so the bisection lands on the lowest-numbered
            // variable, as a front-to-back scan would.
            for (int i = 0; i < k; ++i)
                f.sorted.emplace_back(std::string_view(slot(t, i)), i + 1);
            std::sort(f.sorted.begin(), f.sorted.end());
            f.sorted_ready = true;
        }
    } catch (const std::bad_alloc &) {
        // sorted_ready is still false here, so the next lookup that needs the index builds it
        // afresh.
        return 0;
    }
    auto it = std::lower_bound(f.sorted.begin(), f.sorted.end(), name,
                               [](const auto &row, std::string_view w) { return row.first < w; });
    if (it == f.sorted.end() || it->first != name)
        return 0;
    // The shortcut resumes from this variable, so a list that jumps once and then follows dataset
    // order needs no further bisection.
    f.last = it->second;
    return it->second;
}

int varname_list_kind(std::string_view list, bool *strings)
{
    // The names are split where the command-word tokenizer splits them.
    static const struct separators {
        bool on[256] = {};
        separators()
        {
            for (const char *p = TOK_SEP_COMMAND; *p; ++p)
                on[(unsigned char)*p] = true;
        }
    } sep;
    // The list is read from a work copy of one name slot for every
    // variable, taken from the kernel's memory.
    const size_t size = (size_t)cur_count() * VARNAME_SLOT + 1;
    char *work = static_cast<char *>(mem_alloc(size));
    if (!work)
        return 909;
    // A longer list is cut to the work copy: with 3 variables that is 3 * 129 = 387 bytes. With no
    // variables n is 0, the loop never runs and the result is 0.
    const size_t n = std::min(list.size(), size - 1);
    std::memcpy(work, list.data(), n);
    work[n] = '\0';
    int rc = 0;
    int kind = -1;   // 1 strings, 0 numbers
    varname_list_finder finder;
    size_t i = 0;
    while (i < n) {
        while (i < n && sep.on[(unsigned char)work[i]])
            ++i;
        const size_t b = i;
        while (i < n && !sep.on[(unsigned char)work[i]])
            ++i;
        // Only separators were left, so there is no last word to look up.
        if (i == b)
            break;
        const int v = varname_find_in_list(finder, std::string_view(work + b, i - b));
        if (v <= 0)
            continue;
        const storage_type t = dsa_sys.mirror.typ[v - 1];
        const int this_kind = (storage_type_is_str(t) || t == ST_STRL) ? 1 : 0;
        // The first variable found fixes the kind. *strings is therefore already written when a
        // later variable of the other kind gives 109.
        if (kind < 0) {
            kind = this_kind;
            *strings = kind == 1;
        } else if (this_kind != kind) {
            rc = 109;
            break;
        }
    }
    mem_free(work);
    return rc;
}

int varname_find_last_e()
{
    const char *t = cur_names();
    for (int i = cur_count(); i >= 1; --i)
        if (std::strcmp(slot(t, i - 1), "(e)") == 0) return i;
    return 0;
}

int varname_find_checked(const char *name, bool noisy)
{
    // The name is checked before the count, so an invalid name gets its own code even when there
    // are no variables.
    int rc = name_check(name, noisy);
    if (rc != 0) return -rc;
    if (cur_count() == 0) {
        if (noisy) err_report(111);
        return -111;
    }
    int v = varname_find_exact(name);
    if (v > 0) return v;
    if (noisy) err_variable_not_found(name);
    return -111;
}

int varname_lookup(const char *name, int mode, bool exact_only, const char *table, int count)
{
    // Mode 10 is thus the quiet form of the new-name test, and mode 11 the quiet form of mode 1.
    bool noisy = mode < 10;
    if (!noisy) mode -= 10;
    bool new_name = mode == 0;

    int rc = name_check(name, noisy);
    if (rc != 0) return noisy ? -rc : count + 1;
    if (count < 1) {
        if (noisy && !new_name) return -err_report(111);
        return 1;
    }

    size_t len = std::strlen(name);
    bool abbreviate = !exact_only && !new_name;
    int first = 0, matches = 0;
    for (int i = 0; i < count; ++i) {
        const char *s = slot(table, i);
        if (std::strcmp(s, name) == 0) {
            // An exact match ends the scan even after several prefix matches. It is an error only
            // for a noisy new-name test; a quiet one reports the number of the variable holding
            // the name.
            if (!new_name || !noisy) return i + 1;
            interp.output_level = 3;
            disp_kmcl_header();
            disp_text("variable ");
            err_kmcl_text("{bf}");
            disp_text(name);
            err_kmcl_text("{sf}");
            disp_text(" already defined\n");
            return -110;
        }
        if (abbreviate && begins_with(s, name, len)) {
            if (matches++ == 0) first = i + 1;
        }
    }
    if (new_name) return count + 1;
    // With income and incwage in the table, "inc" ends up here. The noisy code is 111, the same as
    // for a name not found, so only the message tells them apart.
    if (matches > 1) {
        if (!noisy) return count + 1;
        interp.output_level = 3;
        disp_kmcl_header();
        err_kmcl_text("{bf}");
        disp_text(name);
        err_kmcl_text("{sf} ");
        disp_text("ambiguous abbreviation\n");
        return -111;
    }
    if (matches == 1) return first;
    if (noisy) return -err_variable_not_found(name);
    return count + 1;
}

int name_match_list(const char *name, bool exact_only, const char *table, int count)
{
    if (count < 1) return 1;
    if (name_check(name, false) != 0) return count + 1;
    size_t len = std::strlen(name);
    int first = 0, matches = 0;
    for (int i = 0; i < count; ++i) {
        const char *s = slot(table, i);
        if (std::strcmp(s, name) == 0) return i + 1;
        if (!exact_only && begins_with(s, name, len)) {
            if (matches++ == 0) first = i + 1;
        }
    }
    if (matches == 1) return first;
    // For a table of 5 names, 6 means no match and -6 an ambiguous one.
    if (matches > 1) return -(count + 1);
    return count + 1;
}

void varname_default_format(storage_type type, char out[])
{
    // Type 0 is made as str1 by the store, so it gets str1's format.
    if (type == 0 || (type >= 1 && type <= 9) || type == ST_STRL) {
        std::strcpy(out, "%9s");
    } else if (type <= ST_STR_MAX) {
        // str10 and wider take their own width, so str20 gets "%20s". The limit of 8 bytes matches
        // the smallest buffer a caller may pass.
        std::snprintf(out, 8, "%%%ds", static_cast<int>(type));
    } else {
        switch (type) {
        case ST_BYTE:
        case ST_INT:
        case ST_OLD_BYTE:
        case ST_OLD_INT: std::strcpy(out, "%8.0g"); break;
        case ST_LONG:
        case ST_OLD_LONG: std::strcpy(out, "%12.0g"); break;
        case ST_FLOAT:
        case ST_OLD_FLOAT: std::strcpy(out, "%9.0g"); break;
        default: std::strcpy(out, "%10.0g"); break;
        }
    }
}

int varname_check_new(const char *name, storage_type type)
{
    if (!interp.varname_internal) {
        if (!name_fits_width(name, 32)) return err_name_msg(2, name);
        // A blank or control byte makes no name any command could refer to.
        if (name_rule_label(name) != NAME_OK) return err_nothing_found_name(name);
        // Mode 0 is noisy, so a name in use has already been reported and comes back as -110; a
        // free name comes back positive.
        int r = varname_lookup(name, 0, false, cur_names(), cur_count());
        if (r < 0) return -r;
        if (name_rule_var(name) == NAME_RESERVED) {
            if (name_is_str_type_word(name)) {
                interp.output_level = 3;
                disp_text((std::string(name) + " invalid variable name\n").c_str());
                return 198;
            }
            return err_name_msg(2, name);
        }
    }
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr) return err_report(950);
    char fmt[16];
    varname_default_format(type, fmt);
    int rc = dsa_add_var(s, type, name, fmt);
    if (rc != 0) return rc;
    if (!interp.varname_internal && name[0] == '_' && name[1] == '_') interp.temp_vars_made = 1;
    // After the add, K is the new variable's number. The empty text drops a label still stored
    // under that name.
    var_label_set(static_cast<int>(s->K), "", nullptr);
    return 0;
}

int varname_error_pending(storage_type type, bool force)
{
    if (type == 0) {
        interp.varname_pending_rc = 0;
        return 0;
    }
    // Without force, an earlier failure is returned again and no new attempt is made to create the
    // variable.
    if (!force && interp.varname_pending_rc != 0) return -interp.varname_pending_rc;
    // The flag must cover just this call: while it is set, varname_check_new accepts a name
    // without checking its form or whether it is in use.
    interp.varname_internal = 1;
    int rc = varname_check_new("_delete", type);
    interp.varname_internal = 0;
    interp.varname_pending_rc = rc;
    if (rc != 0) return -rc;
    return static_cast<int>(dsa_sys.cur->K);
}

bool name_check_short(char text[])
{
    if (name_check(text, false) != 0 || cur_count() == 0) return false;
    const char *t = cur_names();
    int k = cur_count();
    size_t len = std::strlen(text);
    int first = 0, matches = 0;
    for (int i = 0; i < k; ++i) {
        const char *s = slot(t, i);
        if (std::strcmp(s, text) == 0) return true;
        if (begins_with(s, text, len)) {
            if (matches++ == 0) first = i + 1;
        }
    }
    // Text is left untouched on failure. Unlike name_match_list, several matches are not refused
    // here; the first in dataset order is taken.
    if (matches == 0) return false;
    std::strcpy(text, slot(t, first - 1));
    return true;
}
