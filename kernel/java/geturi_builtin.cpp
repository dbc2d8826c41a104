// geturi(path) of the expression language: see the header.
#include "kernel/java/geturi_builtin.h"

#include <cstring>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/strings/str_handlers.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/java/java_bridge.h"

namespace {

constexpr int PATH_ROOM = 5287;   // a path: its first 5,286 bytes

strval geturi_value(int k, const strval *s, const double *) { return bif_geturi(k, s[0]); }

}  // namespace

strval bif_geturi(int k, strval s)
{
    if (strval_type(s) == STRVAL_BINARY || strval_length(s) == 0) return strval_take(k);
    char path[PATH_ROOM];
    strval_copy_n(path, s, sizeof path);
    char uri[PATH_ROOM];
    if (java_path_get_uri(path, uri, sizeof uri) != 0) return strval_take(k);
    return str_of_type(k, STRVAL_TEXT, uri, static_cast<int64_t>(std::strlen(uri)));
}

void geturi_fn_install()
{
    expr_builtin_register(OP_geturi, h_str<1, 0, geturi_value>);
}
