// Temporary names and files of the kernel.
#include "kernel/interp/core/files/temp_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "platform/fs.h"
#include "platform/paths.h"

temp_state tempfiles;

namespace {

bool make_below(std::string base)
{
    if (base.empty())
        return false;
    if (base.back() != '/')
        base += '/';
    std::string tmpl = base + "korva-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        return false;
    tempfiles.dir = std::string(buf.data()) + "/";
    return true;
}

int unlink_one(const char *name) { return ::unlink(name) == 0 ? 0 : 1; }

}  // namespace

int temp_dir_make()
{
    std::string base, cwd;
    plat_temp_dir(base);
    if (make_below(base))
        return 0;
    if (plat_getcwd(cwd) == 0 && make_below(cwd))
        return 0;
    return make_below("/tmp") ? 0 : 1;
}

void temp_dir_remove()
{
    if (tempfiles.dir.empty())
        return;
    std::string dir = tempfiles.dir;
    dir.pop_back();
    plat_remove_tree(dir.c_str(), unlink_one);
    tempfiles.dir.clear();
}

bool temp_dir_probe()
{
    tempfiles.pid = plat_pid();
    char name[PATH_BUF_SIZE];
    if (temp_filename(name, '_', 0, 0, sizeof name) != 0)
        return false;
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, "", 1) == 1;
    return (::close(fd) == 0) && ok;
}

int temp_file_next(char *buffer)
{
    int32_t &c = interp.tempfile_count;
    c = c >= TEMP_FILE_WRAP ? 1 : c + 1;
    if (temp_filename(buffer, '_', c, 0, PATH_BUF_SIZE) != 0)
        return 2;
    if (path_make_absolute(buffer, PATH_BUF_SIZE) != 0)
        return 2;
    tempfiles.issued.insert(buffer);
    return 0;
}

bool temp_file_is_issued(const char *path)
{
    if (path == nullptr || tempfiles.dir.empty())
        return false;
    std::string p = path;
    return p.compare(0, tempfiles.dir.size(), tempfiles.dir) == 0 && tempfiles.issued.count(p) != 0;
}

void temp_files_drop(int32_t level)
{
    int32_t old = interp.tempfile_count;
    if (old < level)
        return;
    char name[PATH_BUF_SIZE];
    for (int32_t n = level + 1; n <= old; ++n) {
        if (temp_filename(name, '_', n, 0, sizeof name) != 0)
            continue;
        path_make_absolute(name, sizeof name);
        file_unlink(name);
        tempfiles.issued.erase(name);
    }
    interp.tempfile_count = level;
}

char *temp_name_new(char *buffer)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int32_t v = interp.tempname_count;
    buffer[0] = buffer[1] = '_';
    for (int i = 7; i >= 2; --i) {
        buffer[i] = digits[v % 36];
        v /= 36;
    }
    buffer[8] = '\0';
    int32_t &c = interp.tempname_count;
    c = c >= TEMP_NAME_LAST ? 0 : c + 1;
    return buffer;
}

bool temp_name_is_newer(const char *name, int32_t level)
{
    if (!name || name[0] != '_' || name[1] != '_' || std::strlen(name) != 8)
        return false;
    int64_t v = 0;
    for (int i = 2; i < 8; ++i) {
        char c = name[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
        if (d < 0)
            return false;
        v = v * 36 + d;
    }
    int64_t counter = interp.tempname_count;
    if (counter >= level)
        return v >= level && v < counter;
    return v < counter || (v >= level && v < (int64_t)TEMP_NAME_LAST + 1);
}
