// The drawing library's text: font records made into Pango font
// descriptions, layouts, measurement, the design metrics of a font, and
// layouts drawn anchored at a point and rotated about it.
#include <hb.h>
#include <hb-ot.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "kernel/graphics/draw/d2d_lib.h"
#include "kernel/graphics/draw/d2d_objects.h"
#include "platform/fonts.h"

namespace {

// Converts n UTF-16 units to UTF-8, the encoding Pango takes. The length alone ends the loop: a 0
// unit is converted like any other, and n of 0 reads nothing, so s may then be null.
std::string d2d_utf8(const char16_t *s, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        // A high surrogate counts only with a low one after it, and the test of i + 1 keeps the
        // look-ahead inside the n units. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
        // written as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner has no valid UTF-8 form, so the replacement
            // character stands in for it.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string d2d_face_name(const d2d_logfont *lf)
{
    // The bound of D2D_FACE_UNITS stops the scan when the record's name fills the array without a
    // closing 0.
    int32_t n = 0;
    while (n < D2D_FACE_UNITS && lf->face[n]) ++n;
    return d2d_utf8(lf->face, n);
}

// Design metrics of a font in font units.
struct d2d_design {
    // The descent is held as a positive distance below the baseline, so ascent + descent is the
    // cell height.
    double upem, ascent, descent, cap_height;
};

// Fills out only when it returns true. The values do not depend on the size the font was loaded
// at.
bool d2d_font_design(PangoFont *font, d2d_design *out)
{
    hb_font_t *pf = pango_font_get_hb_font(font);
    if (!pf) return false;
    // The HarfBuzz font and face belong to the Pango font and are not released here; only f, made
    // below, is. A fresh font on the face is used because the one from Pango is scaled to the
    // loaded size.
    hb_face_t *face = hb_font_get_face(pf);
    hb_font_t *f = hb_font_create(face);   // scale = units per em
    const unsigned upem = hb_face_get_upem(face);
    hb_font_extents_t ext;
    hb_font_get_h_extents(f, &ext);
    hb_position_t cap = 0;
    if (!hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) || cap <= 0) {
        // Fonts without the cap height in their tables: the top of "H".
        hb_codepoint_t g = 0;
        hb_glyph_extents_t ge;
        // The last resort is the ascender, which makes the gap above capitals in d2d_font_metrics
        // 0.
        if (hb_font_get_nominal_glyph(f, 'H', &g) && hb_font_get_glyph_extents(f, g, &ge)) cap = ge.y_bearing;
        else cap = ext.ascender;
    }
    hb_font_destroy(f);
    // Callers divide by upem, so a face without one is refused.
    if (upem == 0) return false;
    out->upem = upem;
    out->ascent = ext.ascender;
    // HarfBuzz gives the descender as negative below the baseline: -434 becomes 434.
    out->descent = -ext.descender;
    out->cap_height = cap;
    return true;
}

// The font that a font record names: its face must be installed; weight
// and italic from the record. Null when the face is missing.
PangoFont *d2d_load_font(d2d_write_factory *wf, const d2d_logfont *lf, PangoFontDescription **desc_out)
{
    // The caller owns the returned font and must unref it. When desc_out is given, it also
    // receives the description to free, but only on success.
    std::string face = d2d_face_name(lf);
    auto installed = [wf](const std::string &name) {
        std::string lower = name;
        // Lowered to match the lower-case list in wf->families. This works byte by byte, so names
        // with letters beyond ASCII match only if the list was lowered the same way.
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return std::find(wf->families.begin(), wf->families.end(), lower) != wf->families.end();
    };
    if (!installed(face)) {
        // A face that is not installed is drawn in the substitute that the
        // font configuration binds to it (a metric-compatible one, as
        // Liberation Mono for Courier New); a name bound to nothing is
        // missing.
        std::string substitute;
        for (const std::string &f : font_family_substitutes(face))
            if (installed(f)) {
                substitute = f;
                break;
            }
        if (substitute.empty()) return nullptr;
        face = substitute;
    }
    PangoFontDescription *d = pango_font_description_new();
    pango_font_description_set_family(d, face.c_str());
    // A weight of 0 or less in the record counts as normal, 400.
    pango_font_description_set_weight(d, static_cast<PangoWeight>(lf->weight > 0 ? lf->weight : 400));
    pango_font_description_set_style(d, lf->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A provisional em of 1000 pixels: the real size may depend on the design metrics, which need
    // a loaded font first. d2d_textformat_fromlogfont replaces it in the description it keeps.
    pango_font_description_set_absolute_size(d, 1000.0 * PANGO_SCALE);
    PangoFont *font = pango_font_map_load_font(wf->fontmap, wf->context, d);
    if (!font) {
        pango_font_description_free(d);
        return nullptr;
    }
    if (desc_out) *desc_out = d;
    else pango_font_description_free(d);
    return font;
}

// The em size of the size rule: a size other than 0 as given; else from
// the record's height, negative the em size, else a cell height.
double d2d_em_size(const d2d_logfont *lf, float size, const d2d_design &m)
{
    // With size 0, a height of -12 gives 12. A height of 20 for a font with ascent 1854, descent
    // 434 and 2048 units per em gives 20 / (2288 / 2048), about 17.9.
    if (size != 0) return size;
    if (lf->height < 0) return -static_cast<double>(lf->height);
    return lf->height / ((m.ascent + m.descent) / m.upem);
}

// The ascent and descent of a layout's first font, in pixels.
int32_t d2d_text_font_height(PangoLayout *layout, float *ascent, float *descent)
{
    if (!layout) return D2D_E_POINTER;
    const PangoFontDescription *d = pango_layout_get_font_description(layout);
    if (!d) return D2D_E_FAIL;
    // Loads the font from the layout's own description and context, so the metrics are those of
    // the format's font, even if some glyphs of the text come from a fallback font.
    PangoFont *font = pango_font_map_load_font(pango_context_get_font_map(pango_layout_get_context(layout)),
                                               pango_layout_get_context(layout), d);
    if (!font) return D2D_E_FAIL;
    d2d_design m;
    const bool ok = d2d_font_design(font, &m);
    g_object_unref(font);
    if (!ok) return D2D_E_FAIL;
    // The description holds an absolute size in Pango units, so dividing by PANGO_SCALE gives
    // pixels: 16384 / 1024 = 16.
    const double size = static_cast<double>(pango_font_description_get_size(d)) / PANGO_SCALE;
    const double scale = size / m.upem;
    if (ascent) *ascent = static_cast<float>(m.ascent * scale);
    if (descent) *descent = static_cast<float>(m.descent * scale);
    return 0;
}

}  // namespace

int32_t d2d_textformat_fromlogfont(void *write_factory, const d2d_logfont *font, float size, void **out)
{
    if (!write_factory) return D2D_E_POINTER;
    if (!out || !font) return D2D_E_POINTER;
    *out = nullptr;
    d2d_write_factory *wf = static_cast<d2d_write_factory *>(write_factory);
    PangoFontDescription *desc = nullptr;
    PangoFont *pf = d2d_load_font(wf, font, &desc);
    if (!pf) return D2D_E_FAIL;
    d2d_design m;
    const bool ok = d2d_font_design(pf, &m);
    g_object_unref(pf);
    if (!ok) {
        // The description is still owned here; on success it passes to the format below.
        pango_font_description_free(desc);
        return D2D_E_FAIL;
    }
    auto *fmt = new d2d_text_format();
    fmt->em = static_cast<float>(d2d_em_size(font, size, m));
    pango_font_description_set_absolute_size(desc, static_cast<double>(fmt->em) * PANGO_SCALE);
    fmt->desc = desc;
    fmt->context = wf->context;
    // The format takes its own reference, so the context outlives a write factory that is released
    // first.
    g_object_ref(fmt->context);
    *out = fmt;
    return 0;
}

float d2d_text_format_size(void *format)
{
    return format ? static_cast<d2d_text_format *>(format)->em : 0;
}

int32_t d2d_create_text_layout(void *write_factory, void *format, const char16_t *text, int32_t length,
                               float max_width, float max_height, void **out)
{
    // Checked first so that *out can be cleared before the other checks; a failing call then
    // leaves a null handle.
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    if (!write_factory || !format) return D2D_E_POINTER;
    // Null text is accepted with a length of 0 or less, which gives an empty layout.
    if (!text && length > 0) return D2D_E_POINTER;
    d2d_text_format *fmt = static_cast<d2d_text_format *>(format);
    auto *lo = new d2d_text_layout_obj();
    lo->layout = pango_layout_new(fmt->context);
    // Pango copies the description, and below the text, so the layout depends on neither the
    // format's copy nor the local string.
    pango_layout_set_font_description(lo->layout, fmt->desc);
    pango_layout_set_width(lo->layout, -1);   // no wrapping: the box only bounds it
    pango_layout_set_alignment(lo->layout, PANGO_ALIGN_LEFT);
    // The base direction comes from the context and is not guessed from the text.
    pango_layout_set_auto_dir(lo->layout, FALSE);
    // Line breaks in the text do not start new lines, so the layout stays one line high, as the
    // anchoring in d2d_text_layout expects.
    pango_layout_set_single_paragraph_mode(lo->layout, TRUE);
    const std::string s = d2d_utf8(text, length > 0 ? length : 0);
    pango_layout_set_text(lo->layout, s.data(), static_cast<int>(s.size()));
    (void)max_width;
    (void)max_height;
    *out = lo;
    return 0;
}

int32_t d2d_font_metrics(void *write_factory, const d2d_logfont *font, float size, float *ascent,
                         float *descent, float *cap_gap)
{
    if (!write_factory) return D2D_E_POINTER;
    if (!font) return D2D_E_POINTER;
    PangoFont *pf = d2d_load_font(static_cast<d2d_write_factory *>(write_factory), font, nullptr);
    if (!pf) return D2D_E_FAIL;
    d2d_design m;
    const bool ok = d2d_font_design(pf, &m);
    g_object_unref(pf);
    if (!ok) return D2D_E_FAIL;
    const double scale = d2d_em_size(font, size, m) / m.upem;
    if (ascent) *ascent = static_cast<float>(m.ascent * scale);
    if (descent) *descent = static_cast<float>(m.descent * scale);
    // The distance from the ascent line down to the top of the capitals: with ascent 1854, cap
    // height 1409, 2048 units and size 16 it is 445 / 128, about 3.5 pixels.
    if (cap_gap) *cap_gap = static_cast<float>((m.ascent - m.cap_height) * scale);
    return 0;
}

int32_t d2d_text_layout_extent(void *layout, float *width, float *height)
{
    // Cleared before any check, so a null layout reports 0 by 0. If only the font lookup fails
    // later, the width is already set and the height stays 0.
    if (width) *width = 0;
    if (height) *height = 0;
    if (!layout) return D2D_E_POINTER;
    PangoLayout *lo = static_cast<d2d_text_layout_obj *>(layout)->layout;
    PangoRectangle logical;
    // The logical rectangle counts advances rather than ink, so trailing spaces add to the width.
    pango_layout_get_extents(lo, nullptr, &logical);
    if (width) *width = static_cast<float>(logical.width) / PANGO_SCALE;
    if (!height) return 0;
    float a = 0, d = 0;
    // The height comes from the font's design metrics, not from logical.height, so it agrees with
    // the vertical anchoring in d2d_text_layout.
    const int32_t rc = d2d_text_font_height(lo, &a, &d);
    if (rc < 0) return rc;
    *height = a + d;
    return 0;
}

int32_t d2d_text_extent(void *write_factory, void *format, const char16_t *text, int32_t length,
                        float max_width, float max_height, float *width, float *height)
{
    if (width) *width = 0;
    if (height) *height = 0;
    if (!write_factory || !format) return D2D_E_POINTER;
    void *layout = nullptr;
    int32_t rc = d2d_create_text_layout(write_factory, format, text, length, max_width, max_height, &layout);
    if (rc < 0) return rc;
    rc = d2d_text_layout_extent(layout, width, height);
    // The temporary layout is released whether or not the measurement succeeded.
    d2d_safe_release(layout);
    return rc;
}

int32_t d2d_text_layout(void *target, void *layout, float x, float y, float angle, int32_t flags, void *brush)
{
    if (!target || !layout || !brush) return D2D_E_POINTER;
    PangoLayout *lo = static_cast<d2d_text_layout_obj *>(layout)->layout;
    float a = 0, d = 0;
    int32_t rc = d2d_text_font_height(lo, &a, &d);
    if (rc < 0) return rc;
    PangoRectangle logical;
    pango_layout_get_extents(lo, nullptr, &logical);
    const float w = static_cast<float>(logical.width) / PANGO_SCALE;
    // Each field is compared as a whole: 4 alone counts as left and 16 alone as top.
    const int h = flags & 6, v = flags & 24;
    // Offsets from the anchor to the layout's top left. For a width of 40 and flags 30 (6 + 24),
    // dx is -20 and dy is -a, which centres the text on x with its baseline at y.
    const float dx = h == 2 ? -w : h == 6 ? -w / 2 : 0;
    const float dy = v == 24 ? -a : v == 8 ? -(a + d) : 0;
    cairo_t *cr = d2d_cr(target);
    // Without an open draw nothing is painted, and the call still returns 0.
    if (cr) {
        // Set before cairo_save, so the restore undoes only the translation and the source. The
        // transform the target had before the call is not brought back: the identity is left at
        // the end.
        d2d_set_transform_translate_rotate(target, x, y, angle);
        cairo_save(cr);
        // Pango puts the first baseline at the layout's baseline offset;
        // the anchor rule puts it at the font's ascent below the origin.
        const float base = static_cast<float>(pango_layout_get_baseline(lo)) / PANGO_SCALE;
        // Adding a - base moves Pango's baseline to the font's ascent. With baseline alignment the
        // terms in a cancel, leaving y - base, so the first baseline falls exactly on y.
        cairo_translate(cr, x + dx, y + dy + (a - base));
        d2d_use_brush(cr, static_cast<d2d_brush *>(brush));
        pango_cairo_show_layout(cr, lo);
        cairo_restore(cr);
        d2d_set_transform_identity(target);
    }
    return 0;
}
