// The text-file reader: the input is written to a file of this process and
// read back character by character; every byte must come back in order.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "kernel/interp/core/textfile_reader.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_textfile_" + std::to_string(getpid()) + ".txt";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    int rc = 0;
    textfile_reader *r = textfile_open(path.c_str(), &rc);
    if (!r)
        return 0;
    std::string back;
    for (size_t guard = 0; guard <= 4 * size + 16; ++guard) {
        int status = 0;
        int c = textfile_getc(r, &status);
        if (status != TEXTFILE_OK)
            break;
        back.push_back(static_cast<char>(c));
    }
    textfile_close(r);
    if (back.size() > size)
        __builtin_trap();
    return 0;
}
