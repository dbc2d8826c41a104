#include "kernel/estimation/result_macros.h"

#include <cstring>
#include <initializer_list>

#include "kernel/interp/interp_state.h"
#include "kernel/interp/nobj_store.h"

// The result classes keep their macros as named objects: pending return()
// macros of the running level at the local kind + 128, e() macros in kind
// 26, s() macros in kind 30; the payload is the value and its NUL. The
// scalars and matrices of the classes come with the estimation results.
namespace {

int put(const char *name, int kind, const char *value, int32_t attribute)
{
    size_t n = strlen(value);
    if (n == 0) {
        nobj_free(nobj_find_payload(name, kind));
        return 0;
    }
    void *p = nobj_realloc(name, kind, attribute >= 0 ? attribute : (int32_t)(n + 1), -1, -1, n + 1);
    if (p == nullptr)
        return 950;
    memcpy(p, value, n + 1);
    return 0;
}

}  // namespace

int retpend_set_macro(const char *name, const char *value, int32_t attribute)
{
    return put(name, interp.local_kind + 128, value, attribute);
}

void retpend_drop(const char *name)
{
    for (int k : {interp.local_kind + 64, interp.local_kind + 128, interp.local_kind + 192})
        nobj_free(nobj_find_payload(name, k));
}

int eret_set_macro(const char *name, const char *value, int32_t attribute)
{
    return put(name, NOBJ_EMACRO, value, attribute);
}

void eret_drop(const char *name)
{
    for (int k : {25, 26, 27})
        nobj_free(nobj_find_payload(name, k));
}

int sret_set_macro(const char *name, const char *value)
{
    return put(name, NOBJ_SMACRO, value, -1);
}
