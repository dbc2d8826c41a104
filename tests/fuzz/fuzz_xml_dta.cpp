// The reader of the dataset XML form over the streaming XML reader: any
// bytes either load or fail with an empty dataset, within the reader's
// bounds of nesting and piece size, never touching memory outside the
// dataset or a cell outside the variables and observations made.
#include <cstdint>
#include <cstddef>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/xml/xml_cmds.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 20);
    fuzz::output_sink sink;
    xmluse_run = xmluse_state{};
    const int rc = xmluse_load_bytes(reinterpret_cast<const char *>(data), size, false);
    const dsa_store *s = dsa_sys.cur;
    if (rc != 0 && s && (s->K != 0 || dsa_nobs(s) != 0)) __builtin_trap();
    fuzz::dataset_reset();
    return 0;
}
