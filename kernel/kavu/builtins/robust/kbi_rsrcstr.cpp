// _parse_rsrcstr(): the localised interface text that a reference
// "resource kind key" names; any other text comes back unchanged.
#include <string>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/programs/cls/cls_builtin_member.h"

namespace {

// Each check returns at its first nonzero code, and the order matters: the data pointer is read
// only once the argument is known to be a single string value.
void kbi_parse_rsrcstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_parse_rsrcstr()";
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    // A string array's data holds pointers; element 0 is the only one here. Its bytes are copied
    // by length, and the std::string supplies the terminator that c_str() needs.
    const void *s = static_cast<void *const *>(v->data)[0];
    const std::string text(kv_str_bytes(s), static_cast<size_t>(kv_str_len(s)));
    const std::string out = cls_resource_text(text.c_str(), nullptr);
    kbi_return_text(n, out.data(), out.size());
}

}  // namespace

// The null row ends the table.
const KavuBuiltinImpl kbi_family_rsrcstr[] = {
    {"_parse_rsrcstr", kbi_parse_rsrcstr, 1, 1},
    {nullptr, nullptr},
};
