// The dialog definition reader: the input is a definition file; a line
// "-- fz_inc" in it starts a second file, fz_inc.idlg, which the definition
// may INCLUDE (so may that file itself, up to the limit of open files).
// Every statement, block and control statement runs; a parsed record is
// listed and freed. Afterwards no file may be open, no class item left behind,
// no work buffer held, and the interpreter's parse context must be as it
// was.
#include <cstring>
#include <memory>
#include <string>

#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/loader/dlg_dump.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_item.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(10);
    fuzz::adopath_here_once();
    static bool ready = false;
    if (!ready) {
        ready = true;
        cls_system_init();
    }
    fuzz::output_sink sink;
    const std::string text = fuzz::text_of(data, size);
    const std::string marker = "\n-- fz_inc\n";
    const size_t at = text.find(marker);
    fuzz::write_file("fz.dlg", text.substr(0, at));
    fuzz::write_file("fz_inc.idlg", at == std::string::npos ? std::string() : text.substr(at + marker.size()));

    static char line[] = "regress y x";
    parse_ctx_point(&interp.parse, line);
    const char *before = interp.parse.position;

    auto def = std::make_unique<dlg_def>();
    std::strcpy(def->file_name, "fz");
    std::strcpy(def->dialog_name, "fz_dlg");
    if (dlg_read_definition(def.get(), false) == 0)
        dlg_def_dump(def.get());
    if (def->reader_count != 0 || def->define_obj || def->define_index)
        __builtin_trap();
    dlg_def_free(def.get());
    if (def->line || def->pages[0] || def->scripts[0] || def->lists[0] || def->programs[0])
        __builtin_trap();
    if (interp.parse.position != before)
        __builtin_trap();
    if (interp.workbuf.top != interp.workbuf.base || cls.depth != 0)
        __builtin_trap();
    // The DEFINE object is released with its parse: the items outside the
    // name table stay as many as after the first input (which declared the
    // class of that object).
    static long unnamed = -1;
    long n = 0;
    for (cls_item *it = cls.unnamed_head ? cls.unnamed_head->next : nullptr; it; it = it->next)
        ++n;
    if (unnamed < 0)
        unnamed = n;
    else if (n != unnamed)
        __builtin_trap();
    return 0;
}
