// The do-file command reader: the first byte chooses the delimiter mode and
// the size of the command buffer, the rest is the do-file text, read
// command by command until the source ends.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/programs/store/dofile_reader.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

struct text_source {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

int read_mem(void *self, int *status)
{
    auto *s = static_cast<text_source *>(self);
    if (s->pos >= s->size) {
        *status = -1;
        return -1;
    }
    *status = 0;
    return static_cast<signed char>(s->data[s->pos++]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (size < 1)
        return 0;
    fuzz::output_sink sink;
    int delimit = data[0] & 1;
    static const int64_t sizes[] = {4096, 64, 8, 2};
    int64_t bufsize = sizes[(data[0] >> 1) & 3];
    text_source src{data + 1, size - 1, 0};
    dofile_source ds;
    ds.read = read_mem;
    ds.self = &src;
    ds.echo = (data[0] >> 3) & 1;
    std::vector<char> buf(static_cast<size_t>(bufsize) + 1, 0);
    for (size_t guard = 0; guard <= size + 2; ++guard) {
        int end = 0;
        int n = dofile_gui_read(buf.data(), &ds, bufsize, delimit, &end);
        if (end)
            break;
        if (n < 0 || n >= bufsize || std::strlen(buf.data()) != static_cast<size_t>(n))
            __builtin_trap();
    }
    return 0;
}
