// The readers of download sites: the input is written to a file and read
// as a table of contents, as a package description and as a tracking file;
// then the site page and each package page are rendered. The records'
// limits must hold whatever the input.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "kernel/programs/net/ado_cmd.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/programs/net/pkg_files.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

bool open_input(textline_reader *r, const std::string &path)
{
    return !textline_open(r, path.c_str(), TEXTLINE_READ, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_pkg_" + std::to_string(getpid()) + ".txt";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    netst.site = "http://site";
    textline_reader r;
    if (open_input(&r, path)) {
        toc_read(&net_toc, &r);
        textline_close(&r);
        if (net_toc.n_entries > TOC_ENTRIES_MAX || net_toc.n_desc > TOC_DESC_MAX || net_toc.pool_use >= TOC_POOL_SIZE)
            __builtin_trap();
        site_page(&net_toc);
    }
    static pkg_desc pkg;
    if (open_input(&r, path)) {
        pkg = pkg_desc{};
        if (pkg_read(&pkg, &r, PKG_MODE_PACKAGE) <= 0) pkg_page(&pkg, PKGPAGE_FULL | PKGPAGE_SITE);
        textline_close(&r);
        if (pkg.n_files > PKG_FILES_MAX || pkg.n_desc > PKG_DESC_MAX || pkg.pool_use >= PKG_POOL_SIZE) __builtin_trap();
    }
    if (open_input(&r, path)) {
        for (int entry = 1; entry < 1000; ++entry) {
            int rc = pkg_read(&pkg, &r, PKG_MODE_TRACKING);
            if (rc > 0) break;
            pkg.entry = entry;
            pkg_page(&pkg, PKGPAGE_FULL | PKGPAGE_INSTALLED);
            if (rc < 0) break;
        }
        textline_close(&r);
    }
    return 0;
}
