// The font readers of the PDF and PostScript writers on any bytes as a
// font file: the input's first byte chooses the file's kind (bit 0: a
// collection) and the face asked for (bits 1 to 3), the rest is the file.
// Font discovery's name reader (a single face, a collection's faces and
// the face search of a collection), its character-map reader and the
// registration of a file's faces behind the fallback fonts, FreeType's
// coverage of a face, the metric-file reader, the Type 42 program of the
// PostScript writer, and the PDF writer's check of a face followed by
// libharu's TrueType loader, a line of text in the face and the saved
// document that embeds it. None may end the process, and the Type 42 program may hold
// at most 64 times the file (a table is read at most once, its hex text
// about twice its size).
#include <hpdf.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/docs/pdf/pdf_cmap.h"
#include "kernel/graphics/export/pdf_font_table.h"
#include "kernel/graphics/export/ps_type42.h"
#include "platform/fonts.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/fuzz/fuzz_held.h"

namespace {

void on_hpdf_error(HPDF_STATUS, HPDF_STATUS, void *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (size == 0)
        return 0;
    fuzz::output_sink sink;
    const bool collection = data[0] & 1;
    const int32_t face = collection ? (data[0] >> 1) & 7 : -1;
    static const std::string pid = std::to_string(getpid());
    const std::string path = "font_" + pid + (collection ? ".ttc" : ".ttf");
    const size_t file_size = size - 1;
    fuzz::write_file(path, std::string(reinterpret_cast<const char *>(data + 1), file_size));

    std::string family;
    bool bold = false, italic = false;
    ttf_read_names(path, 0, &family, &bold, &italic);
    font_face_family(path, face, &family);
    if (collection)
        ttc_find_face(path, family.empty() ? "Seed" : family, bold, italic);
    std::vector<int32_t> ranges;
    font_cmap_ranges(path, face, &ranges);
    font_file_coverage(path, face, &ranges);
    font_register_file(path, collection ? 2 : 1);
    pdf_font_record_family(path, collection ? FONT_FILE_TTC : FONT_FILE_TTF, face);
    std::string name;
    afm_read_fullname(path, &name, &bold, &italic);
    {
        fuzz::held_meter meter;
        std::string program;
        ps_type42_font(path, face, &name, &program, "\n");
        meter.check(file_size);
    }
    pdf_font_registry_clear();

    // The PDF writer's way: a face is checked before libharu loads it, then
    // shown through the UTF-8 character maps and embedded when saved.
    if (ttf_face_sound(path, face)) {
        HPDF_Doc doc = HPDF_New(on_hpdf_error, nullptr);
        if (doc && pdf_use_utf8_cmaps(doc) == HPDF_OK) {
            const char *loaded = collection
                                     ? HPDF_LoadTTFontFromFile2(doc, path.c_str(), static_cast<HPDF_UINT>(face), HPDF_TRUE)
                                     : HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_TRUE);
            HPDF_Font font = loaded && *loaded ? pdf_cmap_font(doc, loaded, "Modern-UTF8-H") : nullptr;
            HPDF_Page page = font ? HPDF_AddPage(doc) : nullptr;
            if (page && HPDF_Page_BeginText(page) == HPDF_OK) {
                HPDF_Page_SetFontAndSize(page, font, 12);
                HPDF_Page_ShowText(page, "ABCDEFG \xc3\xa9\xf0\x9f\x98\x80");
                HPDF_Page_TextWidth(page, "ABC");
                HPDF_Page_EndText(page);
                HPDF_SaveToStream(doc);
            }
        }
        if (doc)
            HPDF_Free(doc);
    }
    unlink(path.c_str());
    return 0;
}
