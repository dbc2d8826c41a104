// Saving a PDF document to a file whole: the document is rendered into
// libharu's memory stream and copied to a temporary file beside the
// target with every write and the close checked (libharu's own file
// writer does not see a failing close), then renamed over the target.
#include "kernel/docs/pdf/pdf_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/interp/core/files/file_open.h"

int pdf_save_whole(HPDF_Doc doc, const std::string &path)
{
    // A folder of that name cannot be replaced by the document.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 2;
    std::string temp;
    const int fd = file_temp_beside(path.c_str(), &temp);
    if (fd < 0) return 2;
    bool ok = HPDF_SaveToStream(doc) == HPDF_OK && HPDF_ResetStream(doc) == HPDF_OK;
    HPDF_BYTE buf[65536];
    while (ok) {
        HPDF_UINT32 n = sizeof buf;
        const HPDF_STATUS st = HPDF_ReadFromStream(doc, buf, &n);
        if (st != HPDF_OK && st != HPDF_STREAM_EOF) {
            ok = false;
            break;
        }
        for (HPDF_UINT32 done = 0; ok && done < n;) {
            const ssize_t w = ::write(fd, buf + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += static_cast<HPDF_UINT32>(w);
        }
        if (st == HPDF_STREAM_EOF) break;
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        HPDF_ResetError(doc);
        return 1;
    }
    return file_rename_over(temp, path.c_str()) == 0 ? 0 : 1;
}
