// Dictionaries and the records they describe: the input is split at its
// first NUL byte (or its middle) into a dictionary and a data file, which
// infile and infix read in several forms (free and fixed fields, EBCDIC,
// in ranges, the dictionary's own lines as data). Whatever the bytes, a
// dictionary that fails leaves no variables, and no reading goes outside
// the reader's buffers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// Runs one command line; a failed dictionary leaves an empty dataset.
void run(const std::string &line, bool dictionary_fails_empty)
{
    const int rc = cmd_exec_builtin_string(line.c_str());
    const dsa_store *s = dsa_sys.cur;
    if (dictionary_fails_empty && (rc == 613 || rc == 614 || rc == 120 || rc == 907) && s && s->K != 0)
        __builtin_trap();
    fuzz::dataset_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 20);
    fuzz::output_sink sink;
    const std::string all(reinterpret_cast<const char *>(data), size);
    size_t cut = all.find('\0');
    if (cut == std::string::npos) cut = all.size() / 2;
    static const std::string dir = "/tmp/korva_fuzz_dict_" + std::to_string(getpid());
    static const bool made = (mkdir(dir.c_str(), 0700), true);
    (void)made;
    const std::string dct = dir + "/d.dct", raw = dir + "/d.raw";
    fuzz::write_file(dct, all.substr(0, cut));
    fuzz::write_file(raw, cut < all.size() ? all.substr(cut + 1) : std::string());
    const std::string q = "\"" + dct + "\"", r = "\"" + raw + "\"";
    run("infile using " + q + ", clear", true);
    run("infile using " + q + ", using(" + r + ") clear ebcdic", true);
    run("infile using " + q + " in 2/5, using(" + r + ") clear automatic", true);
    run("infix using " + q + ", clear", false);
    run("infix using " + q + ", using(" + r + ") clear", false);
    run("infix 2 lines a 1:1-3 str b 2:2-40 c 4-5 using " + r + ", clear", false);
    run("infile a str9 b c using " + r + ", clear", false);
    run("infile a:lbl b using " + r + ", automatic byvariable(3) clear", false);
    return 0;
}
