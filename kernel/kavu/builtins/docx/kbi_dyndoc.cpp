// _dyndoc_tohtml() and _dyndoc_flexmark(): a Markdown file to an HTML file
// through the Java converters com/korva/dyndoc/Kr2Dyndoc and Kr2Flexmark.
// Neither raises a Kavu error: every failure, a bad argument included,
// answers -1; otherwise the converter's answer.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "kernel/kavu/builtins/docx/kbi_docx.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The text of a 1 x 1 string value or string view; false for anything else.
bool path_arg(const KavuValue *v, std::string *out)
{
    if (kbi_need_value(v) || kbi_need_scalar(v) || kbi_need_string(v)) return false;
    if (v->view) {
        *out = kv_sview_get_at(v, 0, 0);
        return true;
    }
    const void *e = static_cast<void *const *>(v->data)[0];
    out->assign(kv_str_bytes(e), strnlen(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e))));
    return true;
}

bool same_existing_file(const std::string &a, const std::string &b)
{
    struct stat x {}, y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void convert(int32_t n, const char *name, const char *cls, const char *sig, bool reserved_arg)
{
    kv_vm.running_builtin = name;
    std::string in, out;
    int32_t flag = 1;
    bool ok = path_arg(kv_arg(n, 1), &in) && path_arg(kv_arg(n, 2), &out);
    if (ok && n >= 3) {
        const KavuValue *f = kv_arg(n, 3);
        ok = !kbi_need_value(f) && !kbi_need_scalar(f) && !kbi_need_real(f);
        if (ok) flag = kbi_pdf_trunc(kbi_real_at(f, 0, 0));
    }
    // The output must not overwrite its own input.
    if (ok && same_existing_file(in, out)) ok = false;
    int result = -1;
    if (ok) {
        std::vector<docx_jarg> args{docx_text(in), docx_text(out)};
        if (reserved_arg) args.push_back(docx_int(-1));
        args.push_back(docx_int(flag));
        const int status = docx_call_class(cls, "filetoHTML", sig, args);
        result = status < 0 ? -1 : status;
    }
    if (result == -1) kv_vm.error_word = 0;
    kbi_return_real(n, result);
}

void dyndoc_tohtml(int32_t n, int32_t)
{
    convert(n, "_dyndoc_tohtml()", "com/korva/dyndoc/Kr2Dyndoc", "(Ljava/lang/String;Ljava/lang/String;II)I", true);
}

void dyndoc_flexmark(int32_t n, int32_t)
{
    convert(n, "_dyndoc_flexmark()", "com/korva/dyndoc/Kr2Flexmark", "(Ljava/lang/String;Ljava/lang/String;I)I",
            false);
}

}  // namespace

extern const KavuBuiltinImpl kbi_family_dyndoc[] = {
    {"_dyndoc_tohtml", dyndoc_tohtml, 2, 3},
    {"_dyndoc_flexmark", dyndoc_flexmark, 2, 3},
    {nullptr, nullptr},
};
