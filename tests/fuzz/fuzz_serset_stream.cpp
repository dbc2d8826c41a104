// The serset stream of graph files: the input is a file read with
// `file sersetread` up to three times in a row (a graph file carries one
// serset after another), each stream loaded whole or not at all. A serset
// read must fit the store's limits (at most 100 variables, records of at
// most 1,600 bytes, each variable's field inside the record and of its
// type's width) and hold no more records than the file had bytes for; its
// values are then read back, listed and loaded into the dataset, as the
// drawing code, `serset dir` and `serset use` read them. A failed read
// leaves the store as it was. Afterwards every serset is dropped with its
// temporary file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

int used_slots()
{
    int n = 0;
    for (const serset_slot &s : serset_sys.slot)
        if (s.file_number != 0) ++n;
    return n;
}

int run(const std::string &line) { return cmd_exec_builtin_string(line.c_str()); }

// The current serset's layout against its header and the file it came from.
void check_current(size_t file_bytes)
{
    const serset_store &s = serset_sys;
    if (!s.in_use || s.current < 0) __builtin_trap();
    const serset_header &h = s.hdr;
    if (h.K < 1 || h.K > SERSET_MAX_VARS || h.N < 0 || s.lrecl < 1 || s.lrecl > SERSET_MAX_LRECL) __builtin_trap();
    int32_t at = 0;
    for (int j = 0; j < h.K; ++j) {
        const storage_type t = h.type[j];
        const int w = storage_type_width(t);
        if (w < 1 || s.offsets[j] != at) __builtin_trap();
        if (storage_type_is_str(t) && t > SERSET_STR_MAX) __builtin_trap();
        at += w;
    }
    if (at != s.lrecl) __builtin_trap();
    // Every record came from the file.
    if (static_cast<uint64_t>(h.N) * static_cast<uint64_t>(s.lrecl) > file_bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 16);
    fuzz::output_sink sink;
    fuzz::write_file("fz.ser", std::string(reinterpret_cast<const char *>(data), size));
    if (run("file open fzh using fz.ser, read binary") != 0) __builtin_trap();
    for (int k = 0; k < 3; ++k) {
        const int before = used_slots();
        const int current = serset_sys.in_use ? serset_sys.current : -1;
        const int rc = run("file sersetread fzh");
        if (rc != 0) {
            if (used_slots() != before || (serset_sys.in_use ? serset_sys.current : -1) != current) __builtin_trap();
            break;
        }
        if (used_slots() != before + 1) __builtin_trap();
        check_current(size);
        const serset_header &h = serset_sys.hdr;
        const int64_t n = h.N < 2000 ? h.N : 2000;
        for (int64_t i = 0; i < n; ++i)
            for (int j = 0; j < h.K; ++j) {
                if (storage_type_is_str(h.type[j])) {
                    if (serset_string(j, i).size() > static_cast<size_t>(h.type[j])) __builtin_trap();
                } else {
                    (void)serset_value(j, i);
                }
            }
    }
    run("file close fzh");
    if (serset_sys.in_use) {
        run("serset dir");
        run("serset summarize 1");
        // Loaded into the dataset as the serset's own variables (a serset of
        // more observations than the dataset may hold is refused).
        run("serset use, clear");
    }
    run("serset clear");
    if (used_slots() != 0) __builtin_trap();
    fuzz::dataset_reset();
    return 0;
}
