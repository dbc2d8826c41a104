// Text runs of paragraphs and table cells: appending (with the reset-tag
// joining), images and line breaks in cells, style bits, run texts.
#include <new>

#include "kernel/docs/pdf/pdf_store.h"

namespace {

// Takes row and column counted from 1, so row 1, column 1 reads at(0, 0); cell0 passes its indexes
// through unchanged.
pdft_cell *cell1(int32_t id, int32_t row, int32_t col)
{
    pdft_table *t = pdft_table_find(id);
    return t ? t->at(row - 1, col - 1) : nullptr;
}

pdft_cell *cell0(int32_t id, int32_t row, int32_t col)
{
    pdft_table *t = pdft_table_find(id);
    return t ? t->at(row, col) : nullptr;
}

bool holds_object(const pdft_cell &c)
{
    return c.kind == PDFT_IMAGE || c.kind == PDFT_TABLE || c.kind == PDFT_PARAGRAPH;
}

// Whatever the caller's run carried, the stored copy starts with no line breaks and with both
// image sizes at -1.
pdft_run as_added(const pdft_run &in)
{
    pdft_run r = in;
    r.line_breaks = 0;
    r.image_width = -1.0;
    r.image_height = -1.0;
    return r;
}

// The plain empty run of images and line breaks.
pdft_run plain_run(const std::string &text)
{
    pdft_run r;
    r.text = text;
    r.font_kind = -1;
    r.face_index = 0;
    return r;
}

}  // namespace

// Returns 1 when a run was added, 0 when the text joined the last run, -1 without a paragraph and
// -4 when memory runs out.
int pdft_paragraph_add_run(int32_t id, const pdft_run &run)
{
    pdft_paragraph *p = pdft_paragraph_find(id);
    if (!p) return -1;
    try {
        // Joined text takes the earlier run's style, and the new run's other fields are dropped. A
        // last run with line breaks is not extended, since the text would land ahead of those
        // breaks.
        if (run.font_kind == -2 && !p->runs.empty() && p->runs.back().font_kind == -2 && p->runs.back().line_breaks == 0) {
            p->runs.back().text += run.text;
            return 0;
        }
        p->runs.push_back(as_added(run));
    } catch (const std::bad_alloc &) {
        return -4;
    }
    return 1;
}

int pdft_cell_add_run(int32_t id, int32_t row, int32_t col, bool formatted, const pdft_run &run, bool append)
{
    pdft_table *t = pdft_table_find(id);
    if (!t) return 1;
    pdft_cell *c = t->at(row - 1, col - 1);
    if (!c) return 1;
    // A cell holding an object is left as it is, and the call still reports success.
    if (holds_object(*c)) return 0;
    try {
        if (append) {
            // Plain appends to a plain cell share one run: "ab" then "cd" gives "abcd". A
            // formatted append adds a second run and turns the cell rich, after which even
            // unformatted text gets its own run.
            if (formatted || c->kind != PDFT_PLAIN) {
                c->runs.push_back(as_added(run));
                c->kind = PDFT_RICH;
            } else if (c->runs.empty()) {
                c->runs.push_back(as_added(run));
            } else {
                c->runs.front().text += run.text;
            }
        } else {
            c->runs.clear();
            c->runs.push_back(as_added(run));
            c->kind = formatted ? PDFT_RICH : PDFT_PLAIN;
        }
    } catch (const std::bad_alloc &) {
        return -4;
    }
    return 0;
}

int pdft_cell_set_image(int32_t id, int32_t row, int32_t col, const std::string &path)
{
    pdft_cell *c = cell1(id, row, col);
    if (!c) return 1;
    c->runs.clear();
    // The path is kept as the text of the only run, where the table layout reads it and stores the
    // drawn size.
    c->runs.push_back(plain_run(path));
    c->kind = PDFT_IMAGE;
    return 0;
}

int pdft_cell_add_linebreak(int32_t id, int32_t row, int32_t col)
{
    pdft_cell *c = cell0(id, row, col);
    if (!c) return 1;
    if (!c->runs.empty()) {
        c->runs.back().line_breaks += 1;
    } else {
        // Breaks are counted on the run they follow, so an empty cell needs an empty run to carry
        // the count.
        pdft_run r = plain_run("");
        r.line_breaks = 1;
        c->runs.push_back(r);
    }
    c->kind = PDFT_RICH;
    return 0;
}

int pdft_cell_set_style_bits(int32_t id, int32_t row, int32_t col, int32_t bits)
{
    pdft_cell *c = cell0(id, row, col);
    if (!c) return 1;
    if (holds_object(*c)) return 0;
    if (c->kind == PDFT_RICH) {
        constexpr int32_t merged = PDFT_BOLD | PDFT_ITALIC | PDFT_UNDERLINE | PDFT_STRIKE | PDFT_SUPER | PDFT_SUB;
        // An unstyled run takes all the bits; a styled one gains only those in merged and keeps
        // its own.
        for (pdft_run &r : c->runs) r.style = r.style == 0 ? bits : r.style | (bits & merged);
        return 0;
    }
    if (c->runs.size() == 1 && !c->runs[0].text.empty()) {
        c->runs[0].style = bits;
        // The layout of a plain cell ignores its run's style, so the cell must become rich for the
        // bits to show.
        c->kind = PDFT_RICH;
    }
    return 0;
}

const std::string *pdft_paragraph_run_text(int32_t id, int32_t run, int32_t *breaks)
{
    pdft_paragraph *p = pdft_paragraph_find(id);
    if (!p || run < 0 || run >= static_cast<int32_t>(p->runs.size())) return nullptr;
    if (breaks) *breaks = p->runs[static_cast<size_t>(run)].line_breaks;
    // The pointer leads into the stored run and holds only while the paragraph's runs stay
    // unchanged.
    return &p->runs[static_cast<size_t>(run)].text;
}

const std::string *pdft_cell_run_text(int32_t id, int32_t row, int32_t col, int32_t run, int32_t *breaks)
{
    static const std::string empty;
    pdft_cell *c = cell0(id, row, col);
    if (!c) return nullptr;
    // A cell without runs answers any run index with the empty text and 0 breaks; nullptr means no
    // such cell, or an index outside existing runs.
    if (c->runs.empty()) {
        if (breaks) *breaks = 0;
        return &empty;
    }
    if (run < 0 || run >= static_cast<int32_t>(c->runs.size())) return nullptr;
    if (breaks) *breaks = c->runs[static_cast<size_t>(run)].line_breaks;
    return &c->runs[static_cast<size_t>(run)].text;
}
