// Hatch fill patterns of PDF pages, written over libharu's object and
// stream layer: each of the nine hatch patterns is an uncoloured tiling
// pattern (its colour given when it is selected) in the page's resources,
// with a pattern colour space over DeviceRGB or DeviceCMYK.
#pragma once
#include <hpdf.h>

constexpr int PDF_PATTERNS = 9;

// Makes sure that pattern p (0-8) and the pattern colour space of RGB or
// CMYK are among the page's resources. false when p is out of range or
// the library refused an object.
bool pdf_page_add_pattern(HPDF_Doc doc, HPDF_Page page, int p, bool cmyk);
// Selects pattern p as the fill with the colour components (three for
// RGB, four for CMYK), adding it to the resources first when needed.
bool pdf_page_set_pattern_fill(HPDF_Doc doc, HPDF_Page page, int p, bool cmyk, const double *components);
