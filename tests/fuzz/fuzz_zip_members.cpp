// Zip archives from outside: the input is written to a file and opened as
// an archive; its member listing is read and every name checked, then the
// archive is extracted quietly inside a folder of its own. Nothing may
// appear beside that folder, and every name the check passes must be
// relative and free of ".." components.
#include <dirent.h>
#include <minizip/unzip.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/programs/zip/zip_archive.h"
#include "platform/fs.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

int entries_in(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (struct dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
    closedir(d);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    static const std::string root = "/tmp/korva_fuzz_zip_" + std::to_string(getpid());
    static const std::string archive = root + ".zip";
    static const std::string box = root + "/box";
    // The name check alone, on the raw bytes.
    if (zip_member_name_safe(reinterpret_cast<const char *>(data), size)) {
        if (size == 0 || data[0] == '/' || std::memchr(data, '\\', size)) __builtin_trap();
    }
    FILE *f = std::fopen(archive.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    unzFile uf = unzOpen64(archive.c_str());
    if (uf) {
        std::vector<std::string> names;
        zip_list_members(uf, &names);
        for (const std::string &n : names) {
            if (!zip_member_name_safe(n.data(), n.size())) continue;
            const std::string w = "/" + n + "/";
            if (n[0] == '/' || w.find("/../") != std::string::npos) __builtin_trap();
        }
        unzClose(uf);
    }
    plat_remove_tree(root.c_str(), nullptr);
    if (plat_make_dirs(box, 0700) != 0) return 0;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(box.c_str()) != 0) return 0;
    zip_job job;
    if (zip_job_set_text(&job.archive, archive.c_str()) == 0) zip_extract(&job, nullptr, 1);
    zip_job_free(&job);
    if (chdir(cwd) != 0) __builtin_trap();
    // Whatever the archive held stays inside the box.
    if (entries_in(root) != 1) __builtin_trap();
    plat_remove_tree(root.c_str(), nullptr);
    return 0;
}
