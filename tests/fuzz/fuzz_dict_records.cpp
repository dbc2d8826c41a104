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

#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_vars.h"
#include "kernel/interp/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void write_file(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Runs one command line; a failed dictionary leaves an empty dataset.
void run(const std::string &line, bool dictionary_fails_empty)
{
    const int rc = cmd_exec_builtin_string(line.c_str());
    const dsa_store *s = dsa_sys.cur;
    if (dictionary_fails_empty && (rc == 613 || rc == 614 || rc == 120 || rc == 907) && s && s->K != 0)
        __builtin_trap();
    dataset_clear(1);
    dsa_sys.data_changed = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    static bool store = false;
    if (!store) {
        store = true;
        if (!interp.cmdline) {
            static std::string line(mac_line_capacity(), '\0');
            interp.cmdline = line.data();
            interp.line_cap = mac_line_capacity();
        }
        dsa_system_init();
        dsa_store *s = dsa_create(1, 0);
        if (!s || dsa_start(s) != 0) __builtin_trap();
        s->_N_max = uint64_t(1) << 20;
    }
    fuzz::output_sink sink;
    const std::string all(reinterpret_cast<const char *>(data), size);
    size_t cut = all.find('\0');
    if (cut == std::string::npos) cut = all.size() / 2;
    static const std::string dir = "/tmp/korva_fuzz_dict_" + std::to_string(getpid());
    static const bool made = (mkdir(dir.c_str(), 0700), true);
    (void)made;
    const std::string dct = dir + "/d.dct", raw = dir + "/d.raw";
    write_file(dct, all.substr(0, cut));
    write_file(raw, cut < all.size() ? all.substr(cut + 1) : std::string());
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
