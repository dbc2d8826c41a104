// The library loader: the input is a .klib library file, lfz.klib in the
// BASE folder. It is listed as `kavu describe using` lists it (every
// member read and walked), then every member its directory names is
// brought in as the autoloader brings a missing function in, and freed:
// nothing the file says may make either read or walk past what it holds.
#include <unistd.h>

#include <memory>
#include <string>

#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/kavu/compiler/kavu_klib.h"
#include "kernel/kavu/compiler/klib_file.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::adopath_here_once();
    fuzz::output_sink sink;
    fuzz::write_file("lfz.klib", std::string(reinterpret_cast<const char *>(data), size));
    kavu_describe_using("lfz.klib");

    std::unique_ptr<klib_dir> d(new klib_dir);
    const int fd = klib_open(d.get(), "lfz.klib", KLIB_READ | KLIB_QUIET, false);
    if (fd < 0)
        return 0;
    file_close(fd);
    setv.kavulibs = "lfz";
    for (int32_t i = 0; i < d->count; ++i) {
        ko_search_state s;
        if (d->classes[i][0])
            kv_autoload(&s, true, d->classes[i], d->names[i]);
        else
            kv_autoload(&s, true, d->names[i], nullptr);
        if (s.loaded) {
            const auto *f = s.loaded;
            if (!klib_code_walk_ok(static_cast<const int32_t *>(f->data), f->rows, static_cast<int32_t>(f->cols)))
                __builtin_trap();
            kv_free_function(s.loaded);
        }
    }
    setv.kavulibs.clear();
    return 0;
}
