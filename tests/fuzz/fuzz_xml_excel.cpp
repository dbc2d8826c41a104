// The reader of spreadsheet XML files: any bytes, read whole, as a cell
// range with the names row, and with every column as strings, either load
// or fail with an empty dataset; rows and cells that have no place in the
// dataset never reach memory outside it.
#include <cstdint>
#include <cstddef>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/xml/xml_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void load(const uint8_t *data, size_t size, const char *cells, bool firstrow, bool allstring)
{
    xmluse_run = xmluse_state{};
    xmluse_run.cells = cells;
    xmluse_run.firstrow = firstrow;
    xmluse_run.allstring = allstring;
    xmluse_run.missing = allstring;
    const int rc = xmluse_load_bytes(reinterpret_cast<const char *>(data), size, true);
    const dsa_store *s = dsa_sys.cur;
    if (rc != 0 && s && (s->K != 0 || dsa_nobs(s) != 0)) __builtin_trap();
    fuzz::dataset_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 20);
    fuzz::output_sink sink;
    load(data, size, "", false, false);
    load(data, size, "B2:D9", true, false);
    load(data, size, "", true, true);
    return 0;
}
