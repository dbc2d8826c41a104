// DOS EPS files: a 32-byte head, the PostScript, then the TIFF preview.
#include "kernel/graphics/export/eps_preview.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

#include "kernel/graphics/export/ps_device.h"
#include "kernel/graphics/export/tiff_writer.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

bool read_all(int fd, std::string *out)
{
    if (lseek(fd, 0, SEEK_SET) < 0) return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buf, static_cast<size_t>(n));
    }
}

// A new file of the private temporary folder, created exclusively: a name
// that exists already is passed over for the next one.
int temp_create(std::string *name)
{
    for (int tries = 0; tries < 100; ++tries) {
        char buf[PATH_BUF_SIZE];
        if (temp_file_next(buf)) return -1;
        const int fd = open(buf, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = buf;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

int eps_add_preview(gr_device *dev, const ps_device *record, const char *file)
{
    std::string eps;
    {
        std::string n = file;
        n.push_back('\0');
        const int in = file_open(n.data(), 0);
        if (in < 0) return -in;
        const bool ok = read_all(in, &eps);
        file_close(in);
        if (!ok) {
            err_print(std::string("file ") + file + " could not be read\n");
            return 692;
        }
    }
    const double W = record->xmag / 100.0 * record->xsize_in * 72 * record->mag / 100.0;
    const double H = record->ymag / 100.0 * record->ysize_in * 72 * record->mag / 100.0;
    // The magnifications have no range: a page beyond the 32-bit integers
    // has no picture of that many pixels.
    if (!(std::fabs(W) < 2147483648.0) || !(std::fabs(H) < 2147483648.0)) return 691;
    std::string tiff_name, tiff;
    const int t = temp_create(&tiff_name);
    if (t < 0) return 691;
    const bool made = tiff_export(dev, t, true, static_cast<int>(W), static_cast<int>(H)) == 0 && read_all(t, &tiff);
    close(t);
    unlink(tiff_name.c_str());
    if (!made || tiff.empty()) return 691;
    // The combined file beside the EPS file replaces it once complete.
    std::string temp;
    const int c = file_temp_beside(file, &temp);
    bool ok = c >= 0;
    if (ok) {
        const std::string head = eps_dos_header(static_cast<uint32_t>(eps.size()), static_cast<uint32_t>(tiff.size()));
        for (const std::string *part : {&head, static_cast<const std::string *>(&eps), static_cast<const std::string *>(&tiff)})
            for (size_t at = 0; ok && at < part->size();) {
                const int n = static_cast<int>(std::min<size_t>(part->size() - at, 1 << 20));
                ok = fd_write_all(c, part->data() + at, n) == n;
                at += static_cast<size_t>(n);
            }
        ok = close(c) == 0 && ok;
        if (!ok) unlink(temp.c_str());
    }
    if (!ok || file_rename_over(temp, file) != 0) {
        err_print(std::string("file ") + file + " I/O error on write\n");
        return 693;
    }
    return 0;
}
