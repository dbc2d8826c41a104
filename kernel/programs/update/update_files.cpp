/*
 * Does the disk work of an update: locking a folder while it is written, unpacking archives in
 * private folders, putting downloaded files in place and recording the date. update_locked
 * brackets a caller's step between install_lock and update_unlock, and update_place_file makes the
 * parent folders before it copies. Failures come back as return codes. No state is kept here, but
 * update_extract moves the process's current folder while it works.
 */
#include "kernel/programs/update/update_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/programs/zip/zip_archive.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr size_t PROGRESS_WIDTH = 38;

}  // namespace

std::string update_with_slash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

void update_unlock(const std::string &folder) { file_unlink((update_with_slash(folder) + "locked").c_str()); }

// When the lock is refused, the step does not run and nothing is unlocked, so a lock held
// elsewhere stays. The release is a plain call after the step, so the step must report failure
// through its return code.
int update_locked(const std::string &folder, bool create, const std::function<int()> &step)
{
    if (int rc = install_lock(folder.c_str(), create ? 1 : 0)) return rc;
    const int rc = step();
    update_unlock(folder);
    return rc;
}

std::string update_temp_root() { return update_install_dir() + ".tmp/"; }

std::string update_temp_folder(const std::string &root, const char *component)
{
    return update_with_slash(root) + component + "/";
}

void update_temp_clear(const std::string &folder) { path_remove_tree(folder.c_str()); }

int date_tracking_write(const std::string &folder, const std::string &date)
{
    const std::string path = update_with_slash(folder) + UPDATE_DATE_FILE;
    ::unlink(path.c_str());
    // The old file is unlinked first so that O_EXCL can succeed, and a symbolic link of that name
    // is removed, not written through. If the name reappears in between, the open fails and gives
    // 603.
    int fd = file_open_mode(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) return 603;
    const std::string line = date + "\n";
    const int n = static_cast<int>(line.size());
    bool ok = fd_write_all(fd, line.data(), n) == n;
    // The close stands before "&& ok" so that it runs even after a short write; a failing close
    // counts as a failed write too.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return 603;
    }
    return 0;
}

int update_work_folder(std::string *out)
{
    if (tempfiles.dir.empty() && temp_dir_make() != 0) return file_error_rc(603, "");
    // tempfiles.dir is joined without a separator, so it must already end in "/". mkdtemp replaces
    // the six X in place, hence the writable copy with its own NUL.
    std::string tmpl = tempfiles.dir + "STUP_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        err_print("cannot write in directory " + tempfiles.dir + "\n");
        return 603;
    }
    *out = std::string(buf.data()) + "/";
    return 0;
}

void update_work_folder_remove(std::string *folder)
{
    if (folder->empty()) return;
    path_remove_tree(folder->c_str());
    folder->clear();
}

int update_extract(const std::string &folder, const std::string &archive, const char *member)
{
    std::string back;
    plat_getcwd(back);
    zip_job job;
    int rc = zip_job_set_text(&job.archive, archive.c_str());
    job.overwrite = 1;
    // zip_extract writes into the current folder, so the process moves there first. A relative
    // archive path would then be looked up from folder, so callers should pass an absolute one.
    if (rc == 0 && ::chdir(folder.c_str()) != 0) rc = 170;
    if (rc == 0) {
        rc = zip_extract(&job, member, 1);
        if (::chdir(back.c_str()) == 0) if (status_bar.show) status_bar.show(back.c_str());
    }
    zip_job_free(&job);
    if (rc == 909) return rc;
    if (rc) err_print("error extracting contents from " + archive + "\n");
    return rc;
}

void update_make_parents(const std::string &target)
{
    size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    const std::string dir = target.substr(0, slash);
    if (!plat_is_dir(dir.c_str())) plat_make_dirs(dir, 0777);
}

int update_place_file(const std::string &source, const std::string &target)
{
    update_make_parents(target);
    if (file_kind_text(target.c_str())) return copytextfile(source.c_str(), target.c_str());
    return url_copy(source.c_str(), target.c_str(), FOPEN_QUIET);
}

std::string update_progress(const std::string &text)
{
    // A text of 30 characters gains 8 blanks; one of 38 or more is returned uncut, which also
    // keeps the unsigned subtraction from wrapping.
    return text.size() >= PROGRESS_WIDTH ? text : text + std::string(PROGRESS_WIDTH - text.size(), ' ');
}

void update_text(const std::string &text) { disp_text_at(LEVEL_TEXT, text); }
void update_kmcl(const std::string &kmcl) { disp_kmcl_at(LEVEL_TEXT, kmcl); }

std::string update_url_escape(const std::string &source, bool is_url)
{
    if (!is_url) return source;
    std::string out;
    for (char c : source) {
        if (c == '#') out += "%23";
        else out += c;
    }
    return out;
}
