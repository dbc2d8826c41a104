// The header cells of the frequency tables; see tab_header.h.
#include "kernel/estimation/tabulate/tab_header.h"
#include "kernel/estimation/tabulate/tab_text.h"

#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/text_cursor.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

namespace {

using namespace tab_text;


// Padding is reckoned in display columns, because a UTF-8 character may take more bytes than
// columns: "é" is two bytes but one column.
int cols(const std::string &s) { return static_cast<int>(ustr_display_width(s.c_str(), static_cast<int64_t>(s.size()), 0)); }


// The lines of a text wrapped with hard breaks at width bytes.
std::vector<std::string> wrap_bytes(const std::string &s, int width)
{
    std::vector<std::string> out;
    text_cursor c = text_cursor_new(s.c_str());
    while (text_cursor_next_word(&c, width, 1) > 0) out.emplace_back(c.start, static_cast<size_t>(c.length));
    return out;
}

}  // namespace

std::string var_label_or_name(int var)
{
    char label[VARLAB_BUF_SIZE];
    var_label_get(var, label);
    if (label[0]) return label;
    // Names lie in slots of equal size, and variable 1 is at offset 0.
    return dsa_sys.mirror.nam + static_cast<size_t>(var - 1) * DSA_NAME_SLOT;
}

int table_row_label(int var) { return static_cast<int>(var_label_or_name(var).size()); }

int table_cell_print(int var, int w, const std::string &title, int title_width)
{
    const std::vector<std::string> stub = wrap_bytes(var_label_or_name(var), w - 1);
    // Every part fills exactly w columns, text or not, so the bar after it stays in line.
    auto stub_part = [&](int k) {
        // The stub's line k (0-based), or blanks.
        if (k < 0 || k >= static_cast<int>(stub.size())) return text(blanks(w));
        return text(blanks(w - 1 - cols(stub[static_cast<size_t>(k)])) + stub[static_cast<size_t>(k)] + " ");
    };
    // Without a title the line end goes between stub lines and not after the last, so the caller
    // can continue on that line with its headings.
    if (title.empty()) {
        for (size_t k = 0; k < stub.size(); ++k) {
            if (k) kmcl("\n");
            stub_part(static_cast<int>(k));
            kmcl("{c |}");
        }
        if (stub.empty()) {
            text(blanks(w));
            kmcl("{c |}");
        }
        return interp.break_flag;
    }
    // Must use the same width as the wrapping below, or the line numbers would not match.
    const int nt = text_cursor_count_lines(title.c_str(), title_width - 1);
    const int ns = static_cast<int>(stub.size());
    // The title needs one line more than its own, since the last line is left for the caller's
    // headings. A one-line stub with a two-line title gives 3 lines: the title on 1 and 2, the
    // stub on 3.
    const int lines = nt + 1 > ns ? nt + 1 : ns;
    std::vector<char> line(title.size() + 1);
    for (int l = 1; l <= lines; ++l) {
        stub_part(ns - (lines - l) - 1);
        kmcl("{c |}");
        if (l == lines) break;
        const int t = nt - (lines - 1 - l);   // 1-based title line shown here
        if (t >= 1) {
            text_wrap_words(line.data(), t, title_width - 1, title.c_str(), 1);
            const std::string s = line.data();
            // For a title_width of 24 and a line of 10 columns this gives (23 - 10) / 2 + 1 = 7
            // blanks.
            text(blanks((title_width - 1 - cols(s)) / 2 + 1) + s);
        }
        if (int rc = kmcl("\n")) return rc;
    }
    return interp.break_flag;
}

int table_title_line(const std::string &title, int stub_width, int columns, int column_width, int trailing)
{
    kmcl("{c |}");
    text(blanks(stub_width));
    kmcl("{c |}");
    // Three columns of 11 and a title of 12 leave 33 - 1 - 12 = 20 blanks. With no columns the
    // figure is negative and one blank is used.
    const int pad = columns * column_width - 1 - cols(title);
    text(" " + title + blanks(pad > 0 ? pad : 1));
    for (int j = 0; j < columns; ++j) kmcl("{c |}");
    text(blanks(trailing));
    kmcl("{c |}");
    return kmcl("\n");
}
