// The value-stream reader of fgetmatrix(): the input is a stream file,
// read from its start as fgetmatrix() reads an open file. A value read
// is freed again; a refused stream must leave nothing allocated. The
// structure fzs is defined, so that stream structures of that name and shape are
// read into instances and others are refused by their missing definition.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_stream.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// Compiles and runs one Kavu statement, as a typed line runs.
void run_kavu(const char *line)
{
    kvc_ctl = kvc_lex_control();
    kv_stmt_level = 1;
    ++kv_generation;
    if (kvc_compile(line, 1) == KVC_CREATED)
        kv_run_statement();
    kv_stmt_level = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::output_sink sink;
        run_kavu("struct pt { real scalar x; string scalar s; pointer scalar p; real matrix m }");
    }
    fuzz::output_sink sink;
    const int fd = memfd_create("fz_stream", 0);
    if (fd < 0)
        return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    lseek(fd, 0, SEEK_SET);
    KavuValue *v = nullptr;
    std::string name;
    const int st = kv_fgetmatrix_read(fd, &v, &name, false);
    close(fd);
    if (st == 0) {
        if (!v)
            __builtin_trap();
        kv_free_value(v);
    } else if (v) {
        __builtin_trap();
    }
    return 0;
}
