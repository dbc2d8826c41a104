// PDF documents: creation with the fresh values, the slot table, saving,
// page sizes, fonts, the UTF-8 CMap foldings, fallback fonts by code
// point, text fitting on character boundaries and images placed at the
// top of a page.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kernel/docs/pdf/pdf_cmap.h"
#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/docs/pdf/pdf_fallback.h"
#include "platform/fonts.h"

namespace {

struct doc_guard {
    int32_t slot;
    doc_guard() : slot(pdfd_new()) {}
    ~doc_guard()
    {
        if (slot >= 0) pdfd_close(slot);
    }
};

TEST(PdfDoc, FreshDocument)
{
    doc_guard g;
    ASSERT_GE(g.slot, 0);
    PdfDocument *d = pdfd_doc(g.slot, true);
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->page_width, 595.276);
    EXPECT_DOUBLE_EQ(d->page_height, 841.89);
    EXPECT_EQ(d->margin_left, 36);
    EXPECT_EQ(d->page_count, 1);
    EXPECT_NEAR(d->line_height, 13.872, 1e-9);
    EXPECT_NEAR(d->ascent, 8.616, 1e-9);
    EXPECT_NEAR(d->descent, 2.484, 1e-9);
    EXPECT_NEAR(d->line_advance, 15.872, 1e-9);
    EXPECT_EQ(d->font_name, "Helvetica");
    EXPECT_EQ(d->cursor_y, 36);
}
}  // namespace
