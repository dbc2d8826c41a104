// UTF-8 CMap encoders over libharu's CMap-encoder interface. The
// library's own UTF-8 encoder gives the base initialisation (it reads
// codes as UTF-8 and turns each character into its 16-bit code); the
// encoders here then name their character collection and fill the
// library's code-to-CID table with the folding, so that the font's widths
// and CIDToGIDMap are keyed by the folded CIDs.
#include "kernel/docs/pdf/pdf_cmap.h"

#include <hpdf_doc.h>
#include <hpdf_encoder.h>
#include <hpdf_font.h>
#include <hpdf_list.h>
#include <hpdf_mmgr.h>
#include <hpdf_objects.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HPDF_Encoder_Init_Func base_init = nullptr;

// The runs of 16-bit codes that an encoder folds onto runs of CIDs (the
// codes it does not list give CID 0).
struct cid_run {
    uint16_t from, to, cid;
};
const cid_run modern_runs[] = {{0x0000, 0xD7FF, 0x0000}, {0xE000, 0xFFFF, 0xD800}};
const cid_run ancient_runs[] = {{0x0000, 0x2FFF, 0x0000}, {0xA000, 0xD7FF, 0x3000}, {0xE000, 0xFFFF, 0x6800}};

// Puts the folding into the CMap that the document carries: the base
// initialisation leaves a range that gives every code the CID of its own
// number, while the font's CIDToGIDMap, widths and ToUnicode map are keyed
// by the folded CIDs, so a code from U+E000 on would name the glyph and
// the text of another character.
HPDF_STATUS set_cid_runs(HPDF_Encoder e, const cid_run *runs, size_t n)
{
    auto *a = static_cast<HPDF_CMapEncoderAttr>(e->attr);
    HPDF_List list = a->cmap_range;
    for (HPDF_UINT i = 0; i < list->count; ++i) HPDF_FreeMem(e->mmgr, HPDF_List_ItemAt(list, i));
    HPDF_List_Clear(list);
    for (size_t i = 0; i < n; ++i) {
        auto *r = static_cast<HPDF_CidRange_Rec *>(HPDF_GetMem(e->mmgr, sizeof(HPDF_CidRange_Rec)));
        if (!r) return e->error->error_no ? e->error->error_no : HPDF_FAILD_TO_ALLOC_MEM;
        r->from = runs[i].from;
        r->to = runs[i].to;
        r->cid = runs[i].cid;
        if (HPDF_STATUS st = HPDF_List_Add(list, r)) {
            HPDF_FreeMem(e->mmgr, r);
            return st;
        }
    }
    return HPDF_OK;
}

HPDF_STATUS cmap_init(HPDF_Encoder e, const char *ordering, uint16_t (*fold)(uint32_t), const cid_run *runs,
                      size_t nruns)
{
    if (!base_init) return HPDF_INVALID_ENCODER;
    if (HPDF_STATUS st = base_init(e)) return st;
    if (HPDF_STATUS st = set_cid_runs(e, runs, nruns)) return st;
    auto *a = static_cast<HPDF_CMapEncoderAttr>(e->attr);
    std::snprintf(a->registry, sizeof a->registry, "%s", "Haru");
    std::snprintf(a->ordering, sizeof a->ordering, "%s", ordering);
    a->suppliment = 0;
    a->uid_offset = -1;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        // Control characters show CID 1 (the notdef range).
        a->cid_map[code >> 8][code & 0xFF] = code < 0x20 ? 1 : fold(code);
        a->unicode_map[code >> 8][code & 0xFF] = static_cast<HPDF_UNICODE>(code);
    }
    e->type = HPDF_ENCODER_TYPE_DOUBLE_BYTE;
    return HPDF_OK;
}

HPDF_STATUS modern_init(HPDF_Encoder e) { return cmap_init(e, "Modern1", pdf_modern_cid, modern_runs, 2); }
HPDF_STATUS ancient_init(HPDF_Encoder e) { return cmap_init(e, "Ancient1", pdf_ancient_cid, ancient_runs, 3); }

// The ToUnicode CMap text of an encoder. A ToUnicode map is keyed by the
// character codes in the page's text, which are the characters' own 16-bit
// values (the CMap folds them into CIDs), so every code that the encoder
// shows stands for itself: one bfrange per run of such codes inside a
// block of 256.
std::string to_unicode_text(uint16_t (*fold)(uint32_t), const char *ordering)
{
    std::string lines;
    int count = 0;
    std::string body;
    auto flush = [&] {
        if (count == 0) return;
        body += std::to_string(count) + " beginbfrange\n" + lines + "endbfrange\n";
        lines.clear();
        count = 0;
    };
    const auto shown = [&](uint32_t code) { return code >= 0x20 && fold(code) != 0; };
    for (uint32_t code = 0; code <= 0xFFFF;) {
        if (!shown(code)) {
            ++code;
            continue;
        }
        uint32_t end = code;
        while ((end + 1) % 256 != 0 && shown(end + 1)) ++end;
        char b[40];
        std::snprintf(b, sizeof b, "<%04X> <%04X> <%04X>\n", code, end, code);
        lines += b;
        if (++count == 100) flush();
        code = end + 1;
    }
    flush();
    return std::string("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Haru) /Ordering (") +
           ordering +
           ") /Supplement 0 >> def\n/CMapName /Haru-UCS2 def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
           body + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

uint16_t pdf_modern_cid(uint32_t c)
{
    if (c <= 0xD7FF) return static_cast<uint16_t>(c);
    if (c >= 0xE000 && c <= 0xFFFF) return static_cast<uint16_t>(c - 0x800);
    if (c >= 0x1F000 && c <= 0x1F7FF) return static_cast<uint16_t>(c - 0xF800);
    return 0;
}

uint16_t pdf_ancient_cid(uint32_t c)
{
    struct { uint32_t lo, hi, off; } const fwd[] = {
        {0x0000, 0x2FFF, 0},        {0xA000, 0xD7FF, 0x7000},   {0xE000, 0x117FF, 0x7800},
        {0x12000, 0x127FF, 0x8000}, {0x13000, 0x137FF, 0x8800}, {0x16800, 0x16FFF, 0xB800},
        {0x1D000, 0x1D7FF, 0x11800}, {0x1E800, 0x1F7FF, 0x12800},
    };
    for (const auto &f : fwd)
        if (c >= f.lo && c <= f.hi) return static_cast<uint16_t>(c - f.off);
    return 0;
}

HPDF_STATUS pdf_use_utf8_cmaps(HPDF_Doc doc)
{
    if (!HPDF_HasDoc(doc)) return HPDF_INVALID_DOCUMENT;
    if (!base_init) {
        // The library's UTF-8 encoder carries the base initialisation.
        if (HPDF_STATUS st = HPDF_UseUTFEncodings(doc)) return st;
        HPDF_Encoder utf8 = HPDF_GetEncoder(doc, "UTF-8");
        if (!utf8) return HPDF_GetError(doc);
        base_init = utf8->init_fn;
    }
    if (HPDF_Doc_FindEncoder(doc, "Modern-UTF8-H")) return HPDF_DUPLICATE_REGISTRATION;
    char modern[] = "Modern-UTF8-H", ancient[] = "Ancient-UTF8-H";
    HPDF_Encoder e = HPDF_CMapEncoder_New(doc->mmgr, modern, modern_init);
    if (!e) return HPDF_GetError(doc);
    if (HPDF_STATUS st = HPDF_Doc_RegisterEncoder(doc, e)) return st;
    e = HPDF_CMapEncoder_New(doc->mmgr, ancient, ancient_init);
    if (!e) return HPDF_GetError(doc);
    return HPDF_Doc_RegisterEncoder(doc, e);
}

HPDF_Font pdf_cmap_font(HPDF_Doc doc, const char *font_name, const char *encoder_name)
{
    HPDF_Encoder e = HPDF_GetEncoder(doc, encoder_name);
    if (!e) return nullptr;
    // The library builds the font's CIDToGIDMap from the code tables only
    // while the encoder answers through the table lookup; measuring goes on
    // through the UTF-8 reading of the base encoder.
    HPDF_Encoder_ToUnicode_Func keep = e->to_unicode_fn;
    e->to_unicode_fn = HPDF_CMapEncoder_ToUnicode;
    HPDF_Font f = HPDF_GetFont(doc, font_name, encoder_name);
    e->to_unicode_fn = keep;
    if (!f) return nullptr;
    if (!HPDF_Dict_GetItem(f, "ToUnicode", HPDF_OCLASS_DICT)) {
        const bool modern = std::strcmp(encoder_name, "Modern-UTF8-H") == 0;
        HPDF_Dict map = HPDF_DictStream_New(doc->mmgr, doc->xref);
        if (!map) return nullptr;
        const std::string text = to_unicode_text(modern ? pdf_modern_cid : pdf_ancient_cid, modern ? "Modern1" : "Ancient1");
        if (HPDF_Stream_WriteStr(map->stream, text.c_str()) || HPDF_Dict_Add(f, "ToUnicode", map)) return nullptr;
        HPDF_Error_Reset(&doc->error);
    }
    if (doc->pdf_version < HPDF_VER_16) doc->pdf_version = HPDF_VER_16;
    return f;
}
