// The class-file reader: the input's first line is the rest of the line
// that opens a definition ("class fz {" and the input), the other lines the
// block's lines, read from a file as the lines of a class file are. Member
// declarations, their values and brace initializers, section lines and
// _cls statements all run; the options after the closing brace are read
// too. When a class came of it an instance is made, and then everything is
// freed, so that no item outlives its input. The ado-path is an empty
// folder: no class file can be loaded.
#include <cstring>
#include <string>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/textfile_reader.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/cls/cls_cmd.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/store/program_store.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(10);
    static bool ready = false;
    if (!ready) {
        ready = true;
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", "no_classes_here");
        cls_system_init();
    }
    fuzz::output_sink sink;
    const std::string text = fuzz::text_of(data, size);
    const size_t nl = text.find('\n');
    const std::string first = nl == std::string::npos ? text : text.substr(0, nl);
    fuzz::write_file("fz_block.txt", nl == std::string::npos ? std::string() : text.substr(nl + 1));
    int rc = 0;
    textfile_reader *reader = textfile_open("fz_block.txt", &rc);
    if (!reader)
        return 0;
    textfile_reader *saved = interp.file_reader;
    interp.file_reader = reader;
    interp.from_program = 0;
    interp.end_of_input = 0;
    interp.exec_switch = 1;
    cls_definition(("fz {" + first).c_str());
    interp.file_reader = saved;
    interp.end_of_input = 0;
    interp.exec_switch = 1;
    textfile_close(reader);
    if (cls_global("fz"))
        cls_statement(".o = .fz.new");
    cls_free_all();
    program_drop("fz");
    for (cls_item *b : cls.buckets)
        if (b)
            __builtin_trap();
    if (cls.unnamed_head && cls.unnamed_head->next)
        __builtin_trap();
    if (interp.workbuf.top != interp.workbuf.base || cls.depth != 0)
        __builtin_trap();
    return 0;
}
