// Natives of com.korva.kfi.Kavu: Java code reads global Kavu variables
// (sizes, element type, single elements and whole contents). Rows and
// columns are numbered from 0. Nothing here writes Kavu values.
#include <string>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"
#include "kernel/kavu/builtins/bridge/jni_kavu.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"

namespace {

// Looks up a Kavu global by name afresh on each call and copies what Java asks for into new Java
// objects, so Java never holds a pointer into Kavu data. The natives keep no state between calls,
// so a size fetched earlier may no longer hold, and the element readers test type and bounds
// again. Element reads go through real_at and string_at, which hide whether a value is a view,
// while complex values are read straight from their two blocks. A miss gives a neutral result (-1,
// missing, null or an empty string) and not an error code. The table at the end binds the
// functions to their Java names.
const KavuValue *global_of(JNIEnv *env, jstring jname)
{
    jni_text name(env, jname);
    return name ? kv_find_global(name.get()) : nullptr;
}

// Callers must have tested v for null. In a 2 x 3 value (1, 2) is inside and (2, 0) is not; a
// value with no rows or columns has nothing inside.
bool inside(const KavuValue *v, jlong i, jlong j) { return i >= 0 && i < v->rows && j >= 0 && j < v->cols; }

double real_at(const KavuValue *v, int64_t i, int64_t j)
{
    // A view is read through its accessor; otherwise the elements lie row by row, so (1, 2) of a 2
    // x 3 value is slot 1 * 3 + 2 = 5. There is no bounds check here.
    return v->view ? kv_view_get(v, i, j) : static_cast<const double *>(v->data)[i * v->cols + j];
}

std::string string_at(const KavuValue *v, int64_t i, int64_t j)
{
    if (v->view)
        return kv_sview_get_at(v, i, j);
    // A string matrix holds one pointer per element, and the bytes are copied by their stored
    // length.
    const void *s = static_cast<void *const *>(v->data)[i * v->cols + j];
    return std::string(kv_str_bytes(s), (size_t)kv_str_len(s));
}

jlong JNICALL k_rows(JNIEnv *env, jclass, jstring name)
{
    const KavuValue *v = global_of(env, name);
    // -1 means that there is no such global, which keeps it apart from an existing global with 0
    // rows.
    return v && v->rows >= 0 ? v->rows : -1;
}

jlong JNICALL k_cols(JNIEnv *env, jclass, jstring name)
{
    const KavuValue *v = global_of(env, name);
    return v && v->cols >= 0 ? v->cols : -1;
}

jdouble JNICALL k_real_at(JNIEnv *env, jclass, jstring name, jlong i, jlong j)
{
    const KavuValue *v = global_of(env, name);
    // The order matters: the null test must come before the field reads, and the type test before
    // data is read as doubles. Java cannot tell a refused position from a stored missing value.
    if (!v || v->eltype != KV_REAL || !inside(v, i, j))
        return dsa_missing_k(0);
    return real_at(v, i, j);
}

jdoubleArray JNICALL k_comp_at(JNIEnv *env, jclass, jstring name, jlong i, jlong j)
{
    const KavuValue *v = global_of(env, name);
    if (!v || v->eltype != KV_COMPLEX || !inside(v, i, j))
        return nullptr;
    const double *d = static_cast<const double *>(v->data);
    // All real parts come first, then all imaginary parts in a second block of the same shape. For
    // (1, 2) of a 2 x 3 value the slots are 5 and (2 + 1) * 3 + 2 = 11.
    const double pair[2] = {d[i * v->cols + j], d[(v->rows + i) * v->cols + j]};
    jdoubleArray a = env->NewDoubleArray(2);
    // A null array means that the JVM could not allocate it and has an exception pending, so no
    // further array call may be made.
    if (a)
        env->SetDoubleArrayRegion(a, 0, 2, pair);
    return a;
}

jstring JNICALL k_string_at(JNIEnv *env, jclass, jstring name, jlong i, jlong j)
{
    const KavuValue *v = global_of(env, name);
    if (!v || v->eltype != KV_STRING || !inside(v, i, j))
        return jni_new_string(env, "");
    return jni_new_string(env, string_at(v, i, j).c_str());
}

jstring JNICALL k_eltype(JNIEnv *env, jclass, jstring name)
{
    const KavuValue *v = global_of(env, name);
    if (!v)
        return jni_new_string(env, "");
    // A type outside the list reads "unknown", while a name without a global gives the empty
    // string above.
    const char *t = "unknown";
    switch (v->eltype) {
    case KV_REAL: t = "real"; break;
    case KV_COMPLEX: t = "complex"; break;
    case KV_STRING: t = "string"; break;
    case KV_POINTER: t = "pointer"; break;
    case KV_STRUCT: t = "struct"; break;
    case KV_CLASS: t = "class"; break;
    default: break;
    }
    return jni_new_string(env, t);
}

// rows x cols, or -1 when the array would be too long. A global without
// elements gives an empty array.
int64_t element_count(const KavuValue *v, int per)
{
    const int64_t n = v->rows * v->cols;
    // per is the number of Java array slots an element takes, since Java array lengths are 32-bit.
    // With per 2, 1073741824 elements would need 2147483648 slots and are refused, though the same
    // count passes with per 1. The result counts elements, not slots.
    return v->rows < 0 || v->cols < 0 || n * per >= 2147483647 ? -1 : n;
}

jdoubleArray JNICALL k_real(JNIEnv *env, jclass, jstring name)
{
    const KavuValue *v = global_of(env, name);
    if (!v || v->eltype != KV_REAL)
        return nullptr;
    const int64_t n = element_count(v, 1);
    if (n < 0)
        return nullptr;
    // The values are gathered in row order first, because a view has to be read element by
    // element, and then reach Java in one copy.
    std::vector<double> buf((size_t)n);
    for (int64_t i = 0, k = 0; i < v->rows; ++i)
        for (int64_t j = 0; j < v->cols; ++j)
            buf[(size_t)k++] = real_at(v, i, j);
    jdoubleArray a = env->NewDoubleArray((jsize)n);
    if (a && n > 0)
        env->SetDoubleArrayRegion(a, 0, (jsize)n, buf.data());
    return a;
}

jdoubleArray JNICALL k_comp(JNIEnv *env, jclass, jstring name)
{
    const KavuValue *v = global_of(env, name);
    if (!v || v->eltype != KV_COMPLEX)
        return nullptr;
    const int64_t n = element_count(v, 2);
    if (n < 0)
        return nullptr;
    const double *d = static_cast<const double *>(v->data);
    std::vector<double> buf((size_t)(2 * n));
    for (int64_t k = 0; k < n; ++k) {
        buf[(size_t)(2 * k)] = d[k];
        // The two blocks become pairs: for n = 2 the stored re0, re1, im0, im1 turn into re0, im0,
        // re1, im1.
        buf[(size_t)(2 * k + 1)] = d[n + k];
    }
    jdoubleArray a = env->NewDoubleArray((jsize)(2 * n));
    if (a && n > 0)
        env->SetDoubleArrayRegion(a, 0, (jsize)(2 * n), buf.data());
    return a;
}

jobjectArray JNICALL k_string(JNIEnv *env, jclass, jstring name)
{
    const KavuValue *v = global_of(env, name);
    if (!v || v->eltype != KV_STRING)
        return nullptr;
    const int64_t n = element_count(v, 1);
    if (n < 0)
        return nullptr;
    jobjectArray a = jni_new_string_array(env, (int)n);
    for (int64_t i = 0, k = 0; a && i < v->rows; ++i)
        for (int64_t j = 0; j < v->cols; ++j) {
            jstring s = jni_new_string(env, string_at(v, i, j).c_str());
            if (!s)
                return nullptr;
            env->SetObjectArrayElement(a, (jsize)k++, s);
            // Each string leaves a local reference behind; without this release a large matrix
            // would pile up one per element until the native returns.
            env->DeleteLocalRef(s);
        }
    return a;
}

// Each descriptor must agree with its function's parameters and result, as J is a jlong, D a
// jdouble and [D a jdoubleArray. The JVM calls through the pointer without checking its C++ type.
const JNINativeMethod natives[] = {
    JNI_NATIVE("getKavuRowTotal", "(Ljava/lang/String;)J", k_rows),
    JNI_NATIVE("getKavuColTotal", "(Ljava/lang/String;)J", k_cols),
    JNI_NATIVE("getKavuRealAt", "(Ljava/lang/String;JJ)D", k_real_at),
    JNI_NATIVE("getKavuCompAt", "(Ljava/lang/String;JJ)[D", k_comp_at),
    JNI_NATIVE("getKavuStringAt", "(Ljava/lang/String;JJ)Ljava/lang/String;", k_string_at),
    JNI_NATIVE("getKavuEltype", "(Ljava/lang/String;)Ljava/lang/String;", k_eltype),
    JNI_NATIVE("getKavuReal", "(Ljava/lang/String;)[D", k_real),
    JNI_NATIVE("getKavuComp", "(Ljava/lang/String;)[D", k_comp),
    JNI_NATIVE("getKavuString", "(Ljava/lang/String;)[Ljava/lang/String;", k_string),
};

}  // namespace

int jni_register_kavu(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/Kavu", natives, (int)(sizeof natives / sizeof natives[0]));
}
