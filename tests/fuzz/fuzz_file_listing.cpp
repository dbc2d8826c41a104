// The file listings of type and which: the input's first byte chooses the
// options (all lines or version lines only, tabs shown, the help kind, a
// line limit) and the rest is the file, listed as plain text, rendered as
// KMCL and searched for plug-in version texts.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "kernel/programs/store/which_cmd.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (size == 0)
        return 0;
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_listing_" + std::to_string(getpid()) + ".txt";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    const uint8_t how = data[0];
    type_plain(path.c_str(), how & 1, how & 2, (how >> 2) & 1, (how >> 3) & 7);
    if (how & 0x80)
        type_kmcl(path.c_str());
    plugin_version_text(path.c_str());
    unlink(path.c_str());
    return 0;
}
