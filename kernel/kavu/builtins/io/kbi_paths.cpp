// Built-ins of paths and URLs: the tests pathisurl, pathisabs,
// pathasciisuffix and pathkorvasuffix; the pieces pathsuffix, pathrmsuffix,
// pathbasename and adosubdir; pathjoin and prochome (the file layer's
// rules: "/" separates folders, "~" is the home folder); and relative
// paths, resolution, URL encoding, URIs and folder creation and removal
// (path_relativize, _pathresolve, urlencode, urldecode, geturi,
// path_create, path_remove), whose failures all stop with 9904.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/java/java_bridge.h"
#include "kernel/kavu/builtins/io/kbi_pathutil.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

// Longest result text: answers are cut to this many bytes.
constexpr size_t KBI_PATH_MAX = 5286;

std::string array_text(const KavuValue *v)
{
    const void *e = static_cast<void *const *>(v->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// A plain string scalar: a matrix (3102), not a view (3103), of strings
// (3254), 1 x 1 (3204).
int plain_text(int32_t n, int32_t k, std::string *out)
{
    const KavuValue *v = kv_arg(n, k);
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    *out = array_text(v);
    return 0;
}

// A string scalar that may be a view: a matrix (3102), then a non-string
// is 3254 before the shape is looked at, then 1 x 1 (3204).
int any_text(int32_t n, int32_t k, std::string *out)
{
    const KavuValue *v = kv_arg(n, k);
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    *out = v->view ? std::string(kv_sview_get_at(v, 0, 0)) : array_text(v);
    return 0;
}

// A real scalar that may be a view, cut to an integer: 3102, 3204, 3253.
int any_int(int32_t n, int32_t k, long long *out)
{
    const KavuValue *v = kv_arg(n, k);
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    const double x = kbi_real_at(v, 0, 0);
    *out = kbi_missing(x) || std::fabs(x) > 9e18 ? 0 : static_cast<long long>(x);
    return 0;
}

void give_text(int32_t n, const std::string &s)
{
    kbi_return_text(n, s.data(), s.size() > KBI_PATH_MAX ? KBI_PATH_MAX : s.size());
}

// The one-text built-ins of the plain family share this frame.
template <typename F>
void one_text(int32_t n, const char *name, F f)
{
    kv_vm.running_builtin = name;
    std::string s;
    if (int rc = plain_text(n, 1, &s)) return kbi_fail(rc);
    f(s);
}

void kbi_pathisurl(int32_t n, int32_t)
{
    one_text(n, "pathisurl()", [n](const std::string &s) { kbi_return_real(n, path_is_url(s.c_str()) ? 1 : 0); });
}

void kbi_pathisabs(int32_t n, int32_t)
{
    one_text(n, "pathisabs()", [n](const std::string &s) { kbi_return_real(n, path_is_absolute(s.c_str()) ? 1 : 0); });
}

void kbi_pathasciisuffix(int32_t n, int32_t)
{
    one_text(n, "pathasciisuffix()", [n](const std::string &s) { kbi_return_real(n, file_kind_text(s.c_str()) ? 1 : 0); });
}

void kbi_pathkorvasuffix(int32_t n, int32_t)
{
    one_text(n, "pathkorvasuffix()",
             [n](const std::string &s) { kbi_return_real(n, file_kind_installable(s.c_str()) ? 1 : 0); });
}

void kbi_pathsuffix(int32_t n, int32_t)
{
    one_text(n, "pathsuffix()", [n](const std::string &s) {
        char ext[16];
        file_extension(ext, s.c_str(), 12);
        kbi_return_text(n, ext);
    });
}

void kbi_pathrmsuffix(int32_t n, int32_t)
{
    one_text(n, "pathrmsuffix()", [n](const std::string &s) {
        if (s.size() > KBI_PATH_MAX) return kbi_fail(3300);
        size_t cut = s.size();
        for (size_t i = s.size(); i-- > 1;) {
            if (s[i] == '/') break;
            if (s[i] == '.') {
                cut = i;
                break;
            }
        }
        kbi_return_text(n, s.data(), cut);
    });
}

void kbi_pathbasename(int32_t n, int32_t)
{
    one_text(n, "pathbasename()", [n](const std::string &s) {
        if (s.size() > KBI_PATH_MAX) return kbi_fail(3300);
        const size_t slash = s.rfind('/');
        give_text(n, slash == std::string::npos ? s : s.substr(slash + 1));
    });
}

void kbi_adosubdir(int32_t n, int32_t)
{
    one_text(n, "adosubdir()", [n](const std::string &s) {
        char out[16];
        kbi_return_text(n, adopath_subdir(s.c_str(), out));
    });
}

void kbi_pathjoin(int32_t n, int32_t)
{
    kv_vm.running_builtin = "pathjoin()";
    std::string dir, rel;
    if (int rc = plain_text(n, 1, &dir)) return kbi_fail(rc);
    if (int rc = plain_text(n, 2, &rel)) return kbi_fail(rc);
    if (dir.size() + rel.size() >= KBI_PATH_MAX + 1) return kbi_fail(3300);
    std::vector<char> out(PATH_BUF_SIZE);
    if (path_join(out.data(), dir.c_str(), rel.c_str(), KBI_PATH_MAX + 1) != 0) return kbi_fail(3300);
    kbi_return_text(n, out.data());
}

void kbi_prochome(int32_t n, int32_t)
{
    kv_vm.running_builtin = "prochome()";
    std::string path;
    if (int rc = plain_text(n, 1, &path)) return kbi_fail(rc);
    const KavuValue *f = kv_arg(n, 2);
    if (int rc = kbi_need_value(f)) return kbi_fail(rc);
    if (int rc = kbi_need_array(f)) return kbi_fail(rc);
    if (int rc = kbi_need_real(f)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(f)) return kbi_fail(rc);
    if (path.size() >= KBI_PATH_MAX + 1) return kbi_fail(3300);
    const double flag = kv_real(const_cast<KavuValue *>(f))[0];
    // The flag cut to an integer is nonzero exactly when its magnitude
    // reaches 1.
    const int keep_dot = kbi_missing(flag) || !(std::fabs(flag) < 1.0) ? 1 : 0;
    std::vector<char> buf(PATH_BUF_SIZE);
    std::memcpy(buf.data(), path.c_str(), path.size() + 1);
    // Only a path beginning with "~/" changes; a home folder that cannot
    // be found leaves it as it is.
    if (path.compare(0, 2, "~/") == 0) {
        if (path_expand_home(buf.data(), keep_dot, KBI_PATH_MAX + 1) == 2) return kbi_fail(3300);
    }
    kbi_return_text(n, buf.data());
}

// The natively answered utilities.

void kbi_path_relativize(int32_t n, int32_t)
{
    kv_vm.running_builtin = "path_relativize()";
    std::string a, b, sep;
    if (int rc = any_text(n, 1, &a)) return kbi_fail(rc);
    if (int rc = any_text(n, 2, &b)) return kbi_fail(rc);
    if (int rc = any_text(n, 3, &sep)) return kbi_fail(rc);
    long long i4 = 0, i5 = 0;
    if (n >= 4)
        if (int rc = any_int(n, 4, &i4)) return kbi_fail(rc);
    if (n >= 5)
        if (int rc = any_int(n, 5, &i5)) return kbi_fail(rc);
    // The answer is the first text relative to the second; the integers
    // are accepted and change nothing here.
    std::string out;
    if (kbi_pu_relative(a, b, sep, &out) != 0) out.clear();
    give_text(n, out);
}

void kbi_urlencode(int32_t n, int32_t)
{
    kv_vm.running_builtin = "urlencode()";
    std::string s;
    if (int rc = any_text(n, 1, &s)) return kbi_fail(rc);
    long long flag = 0;
    if (n >= 2)
        if (int rc = any_int(n, 2, &flag)) return kbi_fail(rc);
    give_text(n, kbi_pu_urlencode(s, flag == 0));
}

void kbi_urldecode(int32_t n, int32_t)
{
    kv_vm.running_builtin = "urldecode()";
    std::string s, out;
    if (int rc = any_text(n, 1, &s)) return kbi_fail(rc);
    if (kbi_pu_urldecode(s, &out) != 0) return kbi_fail(9904);
    give_text(n, out);
}

void kbi__pathresolve(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_pathresolve()";
    std::string base, path;
    if (int rc = any_text(n, 1, &base)) return kbi_fail(rc);
    if (int rc = any_text(n, 2, &path)) return kbi_fail(rc);
    give_text(n, kbi_pu_resolve(base, path));
}

void kbi_geturi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "geturi()";
    std::string path;
    if (int rc = any_text(n, 1, &path)) return kbi_fail(rc);
    std::vector<char> out(KBI_PATH_MAX + 1);
    if (java_path_get_uri(path.c_str(), out.data(), out.size()) != 0) return kbi_fail(9904);
    kbi_return_text(n, out.data());
}

void kbi_path_create(int32_t n, int32_t)
{
    kv_vm.running_builtin = "path_create()";
    std::string path, second;
    if (int rc = any_text(n, 1, &path)) return kbi_fail(rc);
    if (n >= 2)
        if (int rc = any_text(n, 2, &second)) return kbi_fail(rc);
    const int r = kbi_pu_make_directory(path);
    if (r < 0) return kbi_fail(9904);
    kbi_return_real(n, r);
}

void kbi_path_remove(int32_t n, int32_t)
{
    kv_vm.running_builtin = "path_remove()";
    std::string path;
    if (int rc = any_text(n, 1, &path)) return kbi_fail(rc);
    const int r = kbi_pu_remove(path);
    if (r < 0) return kbi_fail(9904);
    kbi_return_real(n, r);
}

}  // namespace

const KavuBuiltinImpl kbi_family_paths[] = {
    {"pathisurl", kbi_pathisurl, 1, 1},
    {"pathisabs", kbi_pathisabs, 1, 1},
    {"pathasciisuffix", kbi_pathasciisuffix, 1, 1},
    {"pathkorvasuffix", kbi_pathkorvasuffix, 1, 1},
    {"pathsuffix", kbi_pathsuffix, 1, 1},
    {"pathrmsuffix", kbi_pathrmsuffix, 1, 1},
    {"pathbasename", kbi_pathbasename, 1, 1},
    {"adosubdir", kbi_adosubdir, 1, 1},
    {"pathjoin", kbi_pathjoin, 2, 2},
    {"prochome", kbi_prochome, 2, 2},
    {"path_relativize", kbi_path_relativize, 3, 5},
    {"path_create", kbi_path_create, 1, 2},
    {"path_remove", kbi_path_remove, 1, 1},
    {"urlencode", kbi_urlencode, 1, 2},
    {"urldecode", kbi_urldecode, 1, 1},
    {"_pathresolve", kbi__pathresolve, 2, 2},
    {"geturi", kbi_geturi, 1, 1},
    {nullptr, nullptr},
};
