// The two UTF-8 CMap encoders of the package's PDF documents, registered
// with libharu: "Modern-UTF8-H" (ordering Modern1) and "Ancient-UTF8-H"
// (ordering Ancient1), registry Haru, supplement 0. Text reaches them as
// UTF-8; each character's code point is folded into a 16-bit CID, and the
// embedded TrueType font maps each CID back to the glyph of its code
// point. A ToUnicode map is attached so that readers extract the text.
#pragma once
#include <hpdf.h>

#include <cstdint>

// The foldings: the CID of a code point, 0 when it is not shown.
uint16_t pdf_modern_cid(uint32_t cp);
uint16_t pdf_ancient_cid(uint32_t cp);

// Registers both encoders with a document: 0, the library's error code
// (4110 when they are registered already), or 4133 for an invalid
// document.
HPDF_STATUS pdf_use_utf8_cmaps(HPDF_Doc doc);
// A loaded TrueType font through one of the encoders (null on failure,
// with the library's error standing). The document's PDF version is raised
// to 1.6 so that code points beyond U+FFFF may be mapped back.
HPDF_Font pdf_cmap_font(HPDF_Doc doc, const char *font_name, const char *encoder_name);
