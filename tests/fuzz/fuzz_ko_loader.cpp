// The object-file loader: the input is an object file, lfz.ko in the BASE
// folder. It is listed as `kavu describe using` lists it, then every
// function, structure or class it names is looked up the way the
// autoloader looks for a missing one along the ado-path (object files
// first), read, checked and freed. A function is found in the file named
// after it: lfz(), and the members of a class lfz. Then a few statements
// that use lfz as a function, a structure and a class are compiled (not
// run): the compiler loads the file again and reads the definitions'
// member tables. Nothing the file says may make the reader, its directory,
// the code walks or the compiler read past what it holds, nor hold more
// than 64 times the file's size, and nothing loaded is run.
#include <unistd.h>

#include <memory>
#include <string>

#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/compiler/kavu_klib.h"
#include "kernel/kavu/compiler/klib_file.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/fuzz/fuzz_held.h"

namespace {

void load_and_free(const char *cls, const char *name, size_t size)
{
    const fuzz::held_meter held;
    ko_search_state s;
    kv_autoload(&s, true, cls, name);
    if (!s.loaded)
        return;
    // What one member holds comes from the file's bytes.
    held.check(size);
    const KavuValue *f = s.loaded;
    if (!klib_code_walk_ok(static_cast<const int32_t *>(f->data), f->rows, static_cast<int32_t>(f->cols)))
        __builtin_trap();
    kv_free_function(s.loaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::adopath_here_once();
    fuzz::output_sink sink;
    fuzz::write_file("lfz.ko", std::string(reinterpret_cast<const char *>(data), size));
    kavu_describe_using("lfz.ko");

    setv.kavulibs.clear();
    const uint8_t kofirst = perm_settings.kavukofirst;
    perm_settings.kavukofirst = 1;
    // The file's own function or definition, then each member it lists
    // as a member of the class the file is named for.
    load_and_free("lfz", nullptr, size);
    std::unique_ptr<klib_dir> d(new klib_dir);
    const int fd = klib_open(d.get(), "lfz.ko", KLIB_READ | KLIB_QUIET, false);
    if (fd >= 0) {
        file_close(fd);
        for (int32_t i = 0; i < d->count && i < KLIB_SLOTS; ++i)
            if (d->names[i][0])
                load_and_free("lfz", d->names[i], size);
    }
    static const char *const uses[] = {
        "x = lfz(1, \"a\")",
        "void lfz_s() { struct lfz scalar s; s.a = 1; s.b = \"x\"; s.c = NULL }",
        "void lfz_c() { class lfz scalar c; c.x = 1; c.twice(); c.who(); c.count }",
        "void lfz_p() { pointer(class lfz scalar) scalar p; p = &(lfz()); p->x; p->who() }",
        "class lfz_d extends lfz { real scalar y; virtual string scalar who() }",
    };
    for (const char *text : uses) {
        kvc_ctl = kvc_lex_control();
        kvc_compile(text, 0);
    }
    kvc_ctl = kvc_lex_control();
    kv_clear_all();
    perm_settings.kavukofirst = kofirst;
    return 0;
}
