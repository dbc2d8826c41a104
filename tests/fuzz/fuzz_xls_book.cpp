// The .xls reader: a compound file (the input as it is when it is one,
// else the input as the Workbook stream of a compound file made around
// it) read into a workbook. A load either succeeds or fails with a reason
// and an empty workbook; the workbook held stays within the bound of
// fuzz_held.h.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/fuzz/fuzz_held.h"

namespace {

// A compound file holding the bytes as its Workbook stream.
bool wrap_stream(const std::string &path, const uint8_t *data, size_t size)
{
    GError *err = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(path.c_str(), &err);
    if (err) g_error_free(err);
    if (!sink) return false;
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    if (!ole) return false;
    GsfOutput *wb = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = wb && gsf_output_write(wb, size, data);
    if (wb) ok = gsf_output_close(wb) && ok, g_object_unref(wb);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    return ok;
}

void load(const std::string &path, size_t input)
{
    fuzz::held_meter held;
    xl_book b;
    std::string err;
    const int rc = xl_xls_load(&b, path.c_str(), &err);
    if (rc != 0 && (err.empty() || !b.sheets.empty())) __builtin_trap();
    held.check(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    static const std::string path = "/tmp/korva_fuzz_xls_" + std::to_string(getpid()) + ".xls";
    static bool warm = false;
    if (!warm) {
        // The libraries' own one-time set-up is not the reader's holding.
        gsf_init();
        wrap_stream(path, reinterpret_cast<const uint8_t *>("\x09\x08\x00\x00"), 4);
        xl_book b;
        std::string err;
        xl_xls_load(&b, path.c_str(), &err);
        warm = true;
    }
    static const uint8_t magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (size >= 8 && std::memcmp(data, magic, 8) == 0) {
        fuzz::write_file(path, std::string(reinterpret_cast<const char *>(data), size));
        load(path, size);
    } else if (wrap_stream(path, data, size)) {
        load(path, size);
    }
    unlink(path.c_str());
    return 0;
}
