// The picture check of the document built-ins: any bytes as a PNG file.
// The check must never end the process, and whatever it passes libharu
// (which hands PNG files to libpng with no way back from its errors) must
// load; JPEG files go to libharu's own reader, which must refuse bad ones
// with an error rather than end the process.
#include <hpdf.h>

#include <cstdint>
#include <string>

#include "kernel/docs/image/image_check.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void on_hpdf_error(HPDF_STATUS, HPDF_STATUS, void *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    std::string why;
    const bool png = img_png_reads_whole(data, size, &why);
    if (!png && why.empty()) __builtin_trap();
    HPDF_Doc doc = HPDF_New(on_hpdf_error, nullptr);
    if (!doc) return 0;
    if (png) HPDF_LoadPngImageFromMem(doc, data, static_cast<HPDF_UINT>(size));
    HPDF_ResetError(doc);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) HPDF_LoadJpegImageFromMem(doc, data, static_cast<HPDF_UINT>(size));
    HPDF_Free(doc);
    return 0;
}
