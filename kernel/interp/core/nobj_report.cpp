// The named-object store's memory message and its diagnostic report.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/alloc_refusal.h"

namespace {

// Words of the memory message for kinds 1 to 37; null for a kind without words.
const char *const kind_words[38] = {
    nullptr,                         // 0
    "value label",                   // 1
    "global macro",                  // 2
    "varlist",                       // 3
    "last command",                  // 4
    "saved estimation result",       // 5
    "variable label",                // 6
    "program",                       // 7
    nullptr,                         // 8
    "matrix", "matrix", "matrix",    // 9 - 11
    "command buffer",                // 12
    "constraint",                    // 13
    "saved graph",                   // 14
    "scalar",                        // 15
    "estimates preserve/restore",    // 16
    "characteristic",                // 17
    "tracking the postfile",         // 18
    "internal temporary matrix",     // 19
    "scalar r(",                     // 20
    "local macro r(",                // 21
    "matrix r(", "matrix r(", "matrix r(",   // 22 - 24
    "scalar e(",                     // 25
    "local macro e(",                // 26
    "matrix e(", "matrix e(", "matrix e(",   // 27 - 29
    "local macro s(",                // 30
    "plugin",                        // 31
    nullptr,                         // 32
    "byobs subcommand",              // 33
    nullptr,                         // 34
    nullptr,                         // 35
    "file handle",                   // 36
    "program index",                 // 37
};

// The result also steers nobj_report_nomem: words ending in "(" ask for the name and a closing
// ")", and null means the kind has no words. A new entry must keep to that, and must not be an
// empty string, because the caller looks at the last character.
const char *words_of_kind(int kind)
{
    if (kind >= NOBJ_HELD_EST_FIRST && kind <= NOBJ_HELD_EST_LAST)
        return "held estimates";
    if (kind >= NOBJ_LOCAL_MACRO && kind <= NOBJ_LOCAL_MACRO_LAST)
        return "local macro";
    // The three return ranges share their borders: scalars end just before NOBJ_RETURN_MACRO and
    // macros just before NOBJ_RETURN_MATRIX. The constants must therefore stay in ascending order,
    // scalar, macro, matrix; only the matrix range has a last value of its own.
    if (kind >= NOBJ_RETURN_SCALAR && kind < NOBJ_RETURN_MACRO)
        return "scalar return(";
    if (kind >= NOBJ_RETURN_MACRO && kind < NOBJ_RETURN_MATRIX)
        return "local macro return(";
    if (kind >= NOBJ_RETURN_MATRIX && kind <= NOBJ_RETURN_MATRIX_LAST)
        return "matrix return(";
    if (kind >= NOBJ_FVLIST_FIRST && kind <= NOBJ_FVLIST_LAST)
        return "varlist ";
    // The bounds keep the index inside the 38 entries of kind_words; kind 0, a negative kind or
    // one above 37 that no range took ends in null.
    if (kind >= 1 && kind <= 37)
        return kind_words[kind];
    return nullptr;
}

// Prints one piece at the current output level; each primitive is gated by
// the quiet level itself.
void put(const char *text)
{
    disp_text(text);
}

// Mode 1 is for text with directives such as {hline}; object names go through put instead.
void put_kmcl(const char *text)
{
    disp_text_mode(text, 1);
}

std::string fmt(const char *f, long long a)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// Lengths of the non-empty chains of one table. min_len and max_len mean something only once used
// is above 0.
struct chain_summary {
    int used = 0;
    int min_len = 0;
    int max_len = 0;
    long long objects = 0;
};

// lists is the number of chain heads, empty ones included, while the average covers non-empty
// chains only. Four lists of lengths 0, 3, 1 and 0 give used = 2/4 = 0.5000, min 1, max 3 and avg
// 2.
void print_summary(const char *title, const chain_summary &s, int lists)
{
    char num[128];
    put(title);
    put(("      used = " + std::to_string(s.used) + "/" + std::to_string(lists) + " = ").c_str());
    put(dfmt_number_to(num, "%7.4f", (double)s.used / (double)lists));
    put("\n");
    put(fmt("      min length = %d\n", s.min_len).c_str());
    put(fmt("      max length = %d\n", s.max_len).c_str());
    put("      avg length = ");
    // With no chain in use the average stays blank, which avoids a division by zero.
    if (s.used)
        put(dfmt_number_to(num, "%9.0g", (double)s.objects / (double)s.used));
    put("\n");
}

void summary_add(chain_summary &s, int len)
{
    if (len == 0)
        return;
    // The first non-empty chain sets the minimum whatever its length; without the test on used,
    // the initial 0 would remain the minimum for good. This has to come before used is
    // incremented.
    if (s.used == 0 || len < s.min_len)
        s.min_len = len;
    if (len > s.max_len)
        s.max_len = len;
    s.used++;
    s.objects += len;
}

// Counts from 0 along the one chain that the record's name_hash selects, and gives -1 when the
// record is not linked there, so a broken link shows up in the map as position -1.
int name_chain_position(const nobj_rec *target)
{
    int pos = 0;
    for (const nobj_rec *r = nobj_tables.name_table[target->name_hash]; r; r = r->name_next, pos++)
        if (r == target)
            return pos;
    return -1;
}

}  // namespace

// The result is null on every path. The output level is set to 3 and stays there after the return.
void *nobj_report_nomem(const char *name, int kind)
{
    // The report of memory that was refused needs none itself: the message
    // is put together in a buffer of its own, and a display that finds no
    // memory leaves it out.
    interp.output_level = 3;
    const char *shown = name ? name : "";
    const char *words = words_of_kind(kind);
    char msg[512];
    if (words == nullptr) {
        std::snprintf(msg, sizeof msg, "insufficient memory for  %s\n", shown);
    } else {
        size_t n = strlen(words);
        // Kind 20 with the name "mean" has the words "scalar r(" and gives "insufficient memory
        // for scalar r(mean)".
        if (words[n - 1] == '(') {
            std::snprintf(msg, sizeof msg, "insufficient memory for %s%s)\n", words, shown);
        } else if (kind < NOBJ_FVLIST_FIRST || kind > NOBJ_FVLIST_LAST) {
            // Local macros are stored as "_" + name; the marker is not shown.
            if (kind >= NOBJ_LOCAL_MACRO && kind <= NOBJ_LOCAL_MACRO_LAST && shown[0] == '_')
                shown++;
            std::snprintf(msg, sizeof msg, "insufficient memory for %s %s\n", words, shown);
        } else {
            // Kinds in the NOBJ_FVLIST range are reported by their words alone, without the name.
            std::snprintf(msg, sizeof msg, "insufficient memory for %s\n", words);
        }
    }
    alloc_optional([&msg] { disp_text(msg); });
    return nullptr;
}

// Walks the name chains and the kind chains separately, since each record should be linked once in
// both. It reports disagreements but repairs nothing, and goes on to the summaries and the map
// after a failure.
void nobj_check()
{
    // Totals over both structures must agree.
    long long n1 = 0, n2 = 0;
    unsigned long total1 = 0, total2 = 0;
    for (int b = 0; b < NOBJ_BUCKETS; b++)
        for (nobj_rec *r = nobj_tables.name_table[b]; r; r = r->name_next) {
            n1++;
            total1 += (unsigned long)r->capacity;
        }
    put(("n1=" + std::to_string((int)n1) + " total1=" + std::to_string(total1) + "\n").c_str());
    for (int k = 0; k < NOBJ_KINDS; k++)
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r; r = r->kind_next) {
            n2++;
            total2 += (unsigned long)r->capacity;
        }
    put(("n2=" + std::to_string((int)n2) + " total2=" + std::to_string(total2) + "\n").c_str());
    // A record linked in only one of the structures makes the counts differ. Equal totals do not
    // prove that both hold the same records.
    if (n1 != n2 || total1 != total2)
        put("--> totals not equal\n");

    put("checking name back pointers\n");
    for (int b = 0; b < NOBJ_BUCKETS; b++) {
        nobj_rec *head = nobj_tables.name_table[b];
        // "failure 1" is a chain head that still has a predecessor; "failure 2" is a record whose
        // successor does not point back to it.
        if (head && head->name_prev)
            put("failure 1\n");
        for (nobj_rec *r = head; r; r = r->name_next)
            if (r->name_next && r->name_next->name_prev != r)
                put("failure 2\n");
    }
    put("checking type back pointers\n");
    for (int k = 0; k < NOBJ_KINDS; k++) {
        nobj_rec *head = nobj_tables.kind_heads[k];
        if (head && head->kind_prev)
            put("failure 1\n");
        for (nobj_rec *r = head; r; r = r->kind_next)
            if (r->kind_next && r->kind_next->kind_prev != r)
                put("failure 2\n");
    }

    // The summaries and the map are printed at level 1, the checks above at whatever level the
    // caller had. The level is not put back on return.
    interp.output_level = 1;
    chain_summary names, kinds;
    for (int b = 0; b < NOBJ_BUCKETS; b++) {
        int len = 0;
        for (nobj_rec *r = nobj_tables.name_table[b]; r; r = r->name_next)
            len++;
        summary_add(names, len);
    }
    print_summary("Queue summary:\n", names, NOBJ_BUCKETS);
    for (int k = 0; k < NOBJ_KINDS; k++) {
        int len = 0;
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r; r = r->kind_next)
            len++;
        summary_add(kinds, len);
    }
    print_summary("Type summary:\n", kinds, NOBJ_KINDS);

    put("Map:\n");
    for (int k = 0; k < NOBJ_KINDS; k++) {
        if (nobj_tables.kind_heads[k] == nullptr)
            continue;
        put_kmcl("{hline}\n");
        put_kmcl("    addr  typ/usb  user     len  pos              name\n");
        put_kmcl("{hline}\n");
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r; r = r->kind_next) {
            // A break ends the whole report at once, between two records, not just the current
            // kind.
            if (interp.break_flag)
                return;
            char line[256];
            // The name is left out of this buffer and appended to the string below, so its length
            // cannot cut the line short.
            std::snprintf(line, sizeof line, "%08llx %4d/%3d %5d %7d %4d",
                          (unsigned long long)(uintptr_t)r, r->kind, r->short1, r->attribute,
                          (int32_t)r->length, name_chain_position(r));
            std::string out = line;
            bool dims = false;
            // Rows and columns are read as 32-bit integers at bytes 4 and 8 of the payload, so the
            // length test keeps both reads inside it. memcpy makes the reads independent of
            // alignment.
            if (r->length >= 16 && r->attribute >= 1 && r->attribute <= 3) {
                int32_t rows, cols;
                const char *p = static_cast<const char *>(nobj_payload(r));
                memcpy(&rows, p + 4, 4);
                memcpy(&cols, p + 8, 4);
                // Values outside 1 to 11000 are not taken as dimensions, and the columns are left
                // blank.
                if (rows >= 1 && rows <= 11000 && cols >= 1 && cols <= 11000) {
                    std::snprintf(line, sizeof line, "%5d x %5d ", rows, cols);
                    out += line;
                    dims = true;
                }
            }
            // The dimension text is 5 + 3 + 5 + 1 = 14 characters wide, so 14 blanks keep the
            // names aligned. Change both together.
            if (!dims)
                out += std::string(14, ' ');
            out += r->name;
            out += "\n";
            put(out.c_str());
        }
    }
}
