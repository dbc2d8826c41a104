// The menu-definition files: the input is korva.mnu; a line "-- fz_inc"
// in it starts a second file, fz_inc.mnu, which the first (and it itself)
// may #include. The menus are built into a stand-in of the desktop's menu
// hooks. Afterwards no file may be left open, the interpreter's parse
// context must be as it was, and the menu table may not pass its limit.
#include <dirent.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/winhost/window/menu_table.h"
#include "kernel/winhost/window/mnu_reader.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/unit/winhost/window/menu_fake_host.h"

namespace {

int open_descriptors()
{
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    int n = 0;
    while (readdir(d))
        ++n;
    closedir(d);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(10);
    fuzz::adopath_here_once();
    fuzz::output_sink sink;
    const std::string text = fuzz::text_of(data, size);
    const std::string marker = "\n-- fz_inc\n";
    const size_t at = text.find(marker);
    fuzz::write_file("korva.mnu", text.substr(0, at));
    fuzz::write_file("fz_inc.mnu", at == std::string::npos ? std::string() : text.substr(at + marker.size()));

    static char line[] = "summarize price";
    parse_ctx_point(&interp.parse, line);
    const char *before = interp.parse.position;
    const int fds = open_descriptors();

    {
        fake_host host;
        host.build_top_menus();
        const int rc = mnu_load();
        if (rc != 0 && rc != 1)
            __builtin_trap();
        if (menu_table_count() > USER_MENU_MAX)
            __builtin_trap();
    }
    if (interp.parse.position != before)
        __builtin_trap();
    if (open_descriptors() != fds)
        __builtin_trap();
    return 0;
}
