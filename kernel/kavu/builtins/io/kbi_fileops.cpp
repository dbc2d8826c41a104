// Built-ins that work on files by name: fsize and _fsize (the size in
// bytes, measured 64-bit), tmpfilename (a fresh name in the run's private
// temporary folder, from the counter the command language's temporary
// files use) and unlink / _unlink (delete a file). A twin whose name
// begins with an underscore returns the negative error code where its
// plain twin stops the statement.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_files.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// The text of a string scalar argument (a view read at its first element).
std::string text_of(const KavuValue *v)
{
    if (v->view) return kv_sview_get_at(v, 0, 0);
    const void *e = static_cast<void *const *>(v->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// The checks of a file-name argument: a matrix (3102), 1 x 1 (3204), a
// string (3254), in that order.
int name_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_string(v);
}

void fsize_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_fsize()" : "fsize()";
    const KavuValue *v = kv_arg(n, 1);
    int rc;
    if (twin) {
        // The string test comes first: a real 1 x 2 is -3254, not -3204.
        rc = kbi_need_string(v) ? 3254 : kbi_need_scalar(v) ? 3204 : kbi_need_value(v);
    } else {
        rc = name_arg(v);
    }
    if (rc) {
        if (twin) return kbi_return_real(n, -rc);
        return kbi_fail(rc);
    }
    const std::string name = text_of(v);
    const int64_t size = kv_file_size(name.c_str());
    if (size < 0 && !twin) return kbi_fail(static_cast<int32_t>(-size));
    kbi_return_real(n, static_cast<double>(size));
}

void kbi_fsize(int32_t n, int32_t) { fsize_body(n, false); }
void kbi__fsize(int32_t n, int32_t) { fsize_body(n, true); }

void kbi_tmpfilename(int32_t n, int32_t)
{
    kv_vm.running_builtin = "tmpfilename()";
    std::vector<char> name(PATH_BUF_SIZE);
    if (temp_file_next(name.data()) != 0) return kbi_fail(3300);
    if (kbi_break_pending()) return;
    kbi_return_text(n, name.data());
}

// True when the text begins with one or more letters followed by "://".
bool letters_url(const std::string &s)
{
    size_t i = 0;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
    return i > 0 && s.compare(i, 3, "://") == 0;
}

// A file is read-only for deletion when the caller may not write it or
// it carries no write permission bit at all (a super-user passes the
// access test for every file, so the bits decide then).
bool read_only(const char *path, const struct stat &st)
{
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return access(path, W_OK) != 0;
}

// The shared body: 0, or the error code.
int unlink_name(const KavuValue *v)
{
    if (int rc = name_arg(v)) return rc;
    const std::string name = text_of(v);
    if (name.empty() || name.size() > 5287) return 3602;
    if (letters_url(name)) return 3621;
    std::vector<char> path(PATH_BUF_SIZE);
    std::memcpy(path.data(), name.c_str(), name.size() + 1);
    if (path_prefix_cwd(path.data()) != 0) return 3602;
    struct stat st;
    if (lstat(path.data(), &st) != 0) {
        // Nothing there is nothing to delete; a name that cannot be
        // examined for another reason (a folder on the way that may not be
        // searched) may hold a file that is then left in place.
        return errno == ENOENT || errno == ENOTDIR ? 0 : 3621;
    }
    if (!S_ISLNK(st.st_mode) && read_only(path.data(), st)) return 3621;
    if (file_unlink(path.data()) != 0) return 3621;
    // An existing file that is still there was not deleted.
    if (lstat(path.data(), &st) == 0) return 3621;
    return 0;
}

void unlink_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_unlink()" : "unlink()";
    const int rc = unlink_name(kv_arg(n, 1));
    if (rc && !twin) return kbi_fail(rc);
    kv_vm.error_word = 0;
    if (kbi_break_pending()) return;
    if (twin) return kbi_return_real(n, -rc);
    kbi_return_empty(n);
}

void kbi_unlink(int32_t n, int32_t) { unlink_body(n, false); }
void kbi__unlink(int32_t n, int32_t) { unlink_body(n, true); }

}  // namespace

const KavuBuiltinImpl kbi_family_fileops[] = {
    {"fsize", kbi_fsize, 1, 1},
    {"_fsize", kbi__fsize, 1, 1},
    {"tmpfilename", kbi_tmpfilename, 0, 0},
    {"unlink", kbi_unlink, 1, 1},
    {"_unlink", kbi__unlink, 1, 1},
    {nullptr, nullptr},
};
