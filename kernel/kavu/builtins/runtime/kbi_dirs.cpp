// Directory built-ins: _mkdir(), _chdir(), pwd(), direxists(), _rmdir()
// and dir(). The underscore forms answer a return code (693 or 170)
// instead of stopping the statement.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/strings/str_names.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Longest path, in bytes, that the built-ins here accept; exactly this length still passes.
constexpr size_t PATH_MAX_BYTES = 5286;

// Copies the text by its stored length into a string of the caller's, so trimming and expanding
// never touch the argument itself. A zero byte inside counts towards the length tests, though
// c_str() users stop at it.
int path_arg(const KavuValue *v, std::string *out)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    const void *e = static_cast<void *const *>(v->data)[0];
    out->assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
    return 0;
}

int option_arg(const KavuValue *v, bool *on)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_plain_view(v)) return rc;
    *on = kbi_scalar_value(v) != 0.0;
    return 0;
}

// Expands a leading "~" (false when the home folder is unknown or the
// result does not fit); keep_dot false also removes one trailing ".".
bool expand_home(std::string *p, bool keep_dot)
{
    std::vector<char> buf(PATH_BUF_SIZE);
    // The strict bound leaves room for the closing zero byte, which the copy below includes. On
    // failure the caller's path is unchanged.
    if (p->size() >= buf.size()) return false;
    std::memcpy(buf.data(), p->c_str(), p->size() + 1);
    if (path_expand_home(buf.data(), keep_dot ? 1 : 0, buf.size()) != 0) return false;
    *p = buf.data();
    return true;
}

// The home expansion of the folder commands that change or remove a
// folder: a final "." component (the folder itself, as in "data/.") goes
// before and after a leading "~" is expanded; a name that merely ends in a
// dot keeps it, since here it names another file. False when the path is
// too long for the expansion.
bool expand_home_folder(std::string *p)
{
    // "data/." becomes "data/" and "." becomes empty, while "data." and ".." stay, since no
    // separator stands before their last dot.
    auto drop_dot = [](std::string *q) {
        if (*q == ".") q->clear();
        else if (q->size() >= 2 && q->back() == '.' && ((*q)[q->size() - 2] == '/' || (*q)[q->size() - 2] == '\\'))
            q->pop_back();
    };
    // An empty path counts as success here, so callers must refuse it themselves: _chdir() tests
    // for it, _rmdir() leaves it to strip_final_separator().
    if (p->empty()) return true;
    drop_dot(p);
    if (!expand_home(p, true)) return false;
    drop_dot(p);
    return true;
}

// The path without one final "/"; false for an empty path or "/" alone.
bool strip_final_separator(std::string *p)
{
    if (p->empty()) return false;
    // Only one separator goes, so "a//" becomes "a/". A lone backslash is refused just like a lone
    // "/".
    if (p->back() == '/' || p->back() == '\\') {
        if (p->size() == 1) return false;
        p->pop_back();
    }
    return true;
}

void kbi_mkdir(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mkdir()";
    std::string p;
    bool pub = false;
    if (int rc = path_arg(kv_arg(n, 1), &p)) return kbi_fail(rc);
    // The option is checked before the disk is touched, so a bad one raises its error without
    // leaving a new folder behind.
    if (n == 2)
        if (int rc = option_arg(kv_arg(n, 2), &pub)) return kbi_fail(rc);
    p = std::string(text_trim_left_view(p));
    // Sits between the two trims: what is trimmed on the left does not count towards the limit,
    // what is trimmed on the right does.
    if (p.size() > PATH_MAX_BYTES) return kbi_return_real(n, 693);
    p = text_trim_right(p);
    if (!expand_home(&p, true) || !strip_final_separator(&p)) return kbi_return_real(n, 693);
    if (ustr_mkdir(p.c_str()) != 0) return kbi_return_real(n, 693);
    // A public folder is readable and searchable by all, writable by its
    // owner, as the folder commands make it.
    if (pub && chmod(p.c_str(), 0755) != 0) return kbi_return_real(n, 693);
    // A break is looked for only after the work is done; it suppresses the return code but the
    // folder stays.
    if (kbi_break_pending()) return;
    kbi_return_real(n, 0);
}

void kbi_chdir(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_chdir()";
    std::string p;
    if (int rc = path_arg(kv_arg(n, 1), &p)) return kbi_fail(rc);
    p = std::string(text_trim_left_view(p));
    if (p.size() > PATH_MAX_BYTES) return kbi_return_real(n, 170);
    p = text_trim_right(p);
    // "." and ".." bypass the expansion because it would empty ".", and an empty path answers 170
    // below.
    if (p != "." && p != ".." && !expand_home_folder(&p)) return kbi_return_real(n, 170);
    if (p.empty() || chdir(p.c_str()) != 0) return kbi_return_real(n, 170);
    if (kbi_break_pending()) return;
    kbi_return_real(n, 0);
}

void kbi_pwd(int32_t n, int32_t)
{
    kv_vm.running_builtin = "pwd()";
    std::vector<char> buf(PATH_MAX_BYTES + 1);
    std::string t;
    if (getcwd(buf.data(), buf.size())) t = buf.data();
    // "/data" becomes "/data/" and the root stays "/". An empty text, left when getcwd() fails,
    // gets no slash, so failure is not mistaken for the root.
    if (!t.empty() && t.back() != '/') t += '/';
    // Tested after the slash is added: a folder name of exactly 5286 bytes grows to 5287 and gives
    // an empty text, not a cut one.
    if (t.size() > PATH_MAX_BYTES) t.clear();
    if (kbi_break_pending()) return;
    kbi_return_text(n, t.data(), t.size());
}

void kbi_direxists(int32_t n, int32_t)
{
    kv_vm.running_builtin = "direxists()";
    std::string p;
    if (int rc = path_arg(kv_arg(n, 1), &p)) return kbi_fail(rc);
    if (p.empty()) p = ".";
    if (p.size() > PATH_MAX_BYTES) {
        if (kbi_break_pending()) return;
        return kbi_return_real(n, 0);
    }
    dir_iter it;
    // Existence means that the folder can be opened, so one that cannot be opened answers 0. The
    // iterator is closed only where opening succeeded.
    if (expand_home(&p, true) && !dir_iter_open(&it, p.c_str(), true)) {
        dir_iter_close(&it);
        return kbi_return_real(n, 1);
    }
    if (kbi_break_pending()) return;
    kbi_return_real(n, 0);
}

void kbi_rmdir(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_rmdir()";
    std::string p;
    if (int rc = path_arg(kv_arg(n, 1), &p)) return kbi_fail(rc);
    if (p.size() > PATH_MAX_BYTES) return kbi_return_real(n, 693);
    // "data/." turns into "data/" and then "data"; rmdir() itself rejects a path whose last
    // component is ".".
    if (!expand_home_folder(&p) || !strip_final_separator(&p)) return kbi_return_real(n, 693);
    // rmdir() removes empty folders only, so a folder with contents answers 693.
    if (rmdir(p.c_str()) != 0) return kbi_return_real(n, 693);
    if (kbi_break_pending()) return;
    kbi_return_real(n, 0);
}

// Caps the names kept, not the entries looked at; matches beyond it are left out without an error.
constexpr int DIR_MAX_NAMES = 10000;

void kbi_dir(int32_t n, int32_t)
{
    kv_vm.running_builtin = "dir()";
    std::string dir, type, pattern;
    bool prefix = false;
    if (int rc = path_arg(kv_arg(n, 1), &dir)) return kbi_fail(rc);
    if (int rc = path_arg(kv_arg(n, 2), &type)) return kbi_fail(rc);
    if (int rc = path_arg(kv_arg(n, 3), &pattern)) return kbi_fail(rc);
    if (n == 4)
        if (int rc = option_arg(kv_arg(n, 4), &prefix)) return kbi_fail(rc);
    std::vector<std::string> names;
    // The comparison is exact, so "Files" gives kind 0, which skips the search and returns a 0 x 1
    // result, not an error.
    const int kind = type == "files" ? 1 : type == "dirs" ? 2 : 0;
    if (dir.size() <= PATH_MAX_BYTES && kind != 0) {
        if (dir.empty()) dir = ".";
        if (pattern.empty()) pattern = "*";
        dir_iter it;
        if (!dir_iter_open(&it, dir.c_str(), true)) {
            dir_entry e;
            while (static_cast<int>(names.size()) < DIR_MAX_NAMES && !dir_iter_next(&it, kind, &e)) {
                const int64_t len = static_cast<int64_t>(std::strlen(e.name));
                // The pattern is matched against the bare name, before any folder is joined on.
                if (!ustr_wildcard_match(e.name, len, pattern.c_str(), static_cast<int64_t>(pattern.size()))) continue;
                if (prefix) {
                    std::vector<char> joined(PATH_BUF_SIZE);
                    // A name whose joined path cannot be built is dropped and the listing goes on.
                    if (path_join(joined.data(), dir.c_str(), e.name, joined.size()) != 0) continue;
                    names.emplace_back(joined.data());
                } else {
                    names.emplace_back(e.name);
                }
            }
            dir_iter_close(&it);
        }
    }
    // One row per name, in the order the iterator gave them; a folder that cannot be opened also
    // ends here with 0 rows.
    KavuValue *out = kv_new_matrix(KV_STRING, names.size(), 1);
    if (!out) return;
    void **el = static_cast<void **>(out->data);
    // If storing a name fails, the partly filled matrix is freed here, as it has not yet been
    // handed over as the result.
    for (size_t i = 0; i < names.size(); ++i)
        if (kv_str_set(el, static_cast<int64_t>(i), names[i].data(), static_cast<int32_t>(names[i].size()))) {
            kv_free_value(out);
            return;
        }
    kv_builtin_return(n, out);
}

}  // namespace

// The lower count of 3 for dir() matters: its handler reads arguments 1 to 3 without looking at n,
// and the fourth only when n is 4.
const KavuBuiltinImpl kbi_family_dirs[] = {
    {"_mkdir", kbi_mkdir, 1, 2},
    {"_chdir", kbi_chdir, 1, 1},
    {"pwd", kbi_pwd, 0, 0},
    {"direxists", kbi_direxists, 1, 1},
    {"_rmdir", kbi_rmdir, 1, 1},
    {"dir", kbi_dir, 3, 4},
    {nullptr, nullptr},
};
