// Natives of com.korva.kfi.Matrix: named matrices with their row and column
// names. Readers take a matrix reference (name, r(name), e(name) or
// return(name)); writers work on global matrices. Element indexes are
// 0-based.
#include <cstdlib>

#include "kernel/interp/core/err_msg.h"
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/java/jni_globalbase.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"
#include "kernel/matrix/cmds/mat_macfn.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"

namespace {

// The global matrix of that name in h; false when absent.
bool global_matrix(const char *name, matrix_handle *h)
{
    // The lookup has no argument for the class and takes it from this shared state, so it is set
    // before every lookup. It stays at global afterwards.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return mat_lookup(name, h) != nullptr;
}

// The elements come back as one flat array without its shape, which Java asks for separately
// through m_rows and m_cols. When the array cannot be made, null is returned with Java's exception
// pending.
jdoubleArray JNICALL m_get(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    if (!name)
        return nullptr;
    int64_t n = 0;
    // Mode 0 asks for the number of elements, where size_of passes 1 for rows and 2 for columns. A
    // Java array is indexed by a 32-bit int, so a larger count is refused here before the jsize
    // casts could cut it.
    if (mat_lookup_spec(name.get(), &n, 0) || n <= 0 || n > 2147483647)
        return nullptr;
    std::vector<double> buf((size_t)n);
    if (mat_fetch_spec(name.get(), buf.data()))
        return nullptr;
    jdoubleArray a = env->NewDoubleArray((jsize)n);
    if (a)
        env->SetDoubleArrayRegion(a, 0, (jsize)n, buf.data());
    return a;
}

// -1 stands both for a name that could not be converted and for a reference that finds no matrix.
jint size_of(JNIEnv *env, jstring jname, int mode)
{
    jni_text name(env, jname);
    if (!name)
        return -1;
    int64_t n = 0;
    return mat_lookup_spec(name.get(), &n, mode) ? -1 : (jint)n;
}
jint JNICALL m_rows(JNIEnv *env, jclass, jstring name) { return size_of(env, name, 1); }
jint JNICALL m_cols(JNIEnv *env, jclass, jstring name) { return size_of(env, name, 2); }

jobjectArray names_array(JNIEnv *env, jstring jname, int columns)
{
    jni_text name(env, jname);
    if (!name || !jni_string_class(env))
        return nullptr;
    int64_t n = 0;
    // The size itself is not used: the call only makes sure that the reference finds a matrix. The
    // array is sized from the names that come back.
    if (mat_lookup_spec(name.get(), &n, columns ? 2 : 1))
        return nullptr;
    std::vector<const char *> names;
    // The entries of names are bare pointers, so buffer is kept in the same scope until the last
    // one has been converted.
    std::vector<char> buffer;
    if (mat_macfn_names_ext(name.get(), &names, &buffer, columns))
        return nullptr;
    jobjectArray a = jni_new_string_array(env, (int)names.size());
    for (size_t i = 0; a && i < names.size(); ++i) {
        jstring s = jni_new_string(env, names[i]);
        if (!s)
            return nullptr;
        env->SetObjectArrayElement(a, (jsize)i, s);
        // Each reference is released at once. Otherwise a matrix with thousands of columns would
        // hold as many local references until the native returns.
        env->DeleteLocalRef(s);
    }
    return a;
}
jobjectArray JNICALL m_row_names(JNIEnv *env, jclass, jstring name) { return names_array(env, name, 0); }
jobjectArray JNICALL m_col_names(JNIEnv *env, jclass, jstring name) { return names_array(env, name, 1); }

// The new names are built in a work stripe and put in place only when every
// element has parsed, so that a refused call leaves the matrix with the
// names it had: a stripe shorter than its matrix would fail every later
// command that reads it.
constexpr const char *WORK_STRIPE = "<jni_names>";

// Replaces all names of one side at once, rows for columns 0 and columns for 1. The array must
// match that side exactly: two names for a matrix of three rows give 503.
jint set_names(JNIEnv *env, jstring jname, jobjectArray values, int columns)
{
    jni_text name(env, jname);
    if (!name)
        return 0;
    ms_desc_scope parsed;
    if (!parsed.p)
        return err_report(950);
    // Names are set on global matrices only, found by their plain name.
    matrix_handle h;
    if (!global_matrix(name.get(), &h))
        return 111;
    const int32_t n = columns ? h.cols : h.rows;
    if (!values || env->GetArrayLength(values) != n)
        return 503;
    // 10 is the stripe of the rows and 11 that of the columns. The work stripe is made with the
    // same kind as the one it will replace.
    const int kind = columns ? 11 : 10;
    ms_drop(WORK_STRIPE, kind, 0);
    // Several returns follow, and this drops the work stripe on each of them. The same name is
    // used again by the next call, so nothing may stay behind under it.
    struct work_drop {
        int kind;
        ~work_drop() { ms_drop(WORK_STRIPE, kind, 0); }
    } dropped{kind};
    ms_stripe *ms = ms_create(WORK_STRIPE, kind, n);
    if (!ms)
        return 950;
    ms_desc_clear(parsed.p);
    for (jsize i = 0; i < (jsize)n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(values, i));
        jni_text text(env, s);
        if (s)
            env->DeleteLocalRef(s);
        // An element that cannot be converted gives no name, and the
        // stripe would come out short of the matrix.
        if (!text)
            return 503;
        // Every element starts with a zeroed parse context, so nothing carries over from the name
        // before it.
        parse_ctx pc{};
        if (int rc = ms_desc_parse(&pc, parsed.p, text.get(), interp.version, 1, 0, 1))
            return rc;
        if (int rc = ms_append_desc(ms, parsed.p))
            return rc;
    }
    // This runs once, after the last element and before the copy. A failure here still leaves the
    // matrix with its own names.
    if (int rc = ms_finalize_fv(ms))
        return rc;
    return ms_copy_named(name.get(), kind, WORK_STRIPE, kind, 0);
}
jint JNICALL m_set_row_names(JNIEnv *env, jclass, jstring name, jobjectArray v) { return set_names(env, name, v, 0); }
jint JNICALL m_set_col_names(JNIEnv *env, jclass, jstring name, jobjectArray v) { return set_names(env, name, v, 1); }

jint JNICALL m_create(JNIEnv *env, jclass, jstring jname, jint rows, jint cols, jdouble value, jboolean symmetric)
{
    jni_text name(env, jname);
    if (!name)
        return 0;
    if (!jglobal_name_ok(name.get()))
        return 198;
    // The flag counts only for a square matrix: 3 by 3 can become symmetric, while 3 by 2 gets
    // full storage without an error.
    const uint32_t storage = symmetric && rows == cols ? MAT_SYMMETRIC : MAT_FULL;
    matrix_handle h;
    if (int rc = mat_create_global(&h, name.get(), storage, rows, cols))
        return rc;
    // How many elements are stored depends on the storage type, so the count is asked for instead
    // of taken as rows times columns. One value fills them all, so their order does not matter.
    const int64_t count = mat_data_count(h.storage, h.rows, h.cols, h.entries);
    for (int64_t k = 0; k < count; ++k)
        h.data[k] = value;
    return 0;
}

jint JNICALL m_store_at(JNIEnv *env, jclass, jstring jname, jint row, jint col, jdouble value)
{
    jni_text name(env, jname);
    if (!name)
        return 0;
    if (!jglobal_name_ok(name.get()))
        return 198;
    matrix_handle h;
    if (!global_matrix(name.get(), &h))
        return 111;
    // Any other storage type is refused before the indexes are looked at, so 498 comes ahead of
    // 503.
    if (h.storage != MAT_FULL && h.storage != MAT_SYMMETRIC)
        return 498;
    // In a matrix of 3 rows and 2 columns, row 2 with column 1 is the last element, and row 3
    // gives 503.
    if (row < 0 || row >= h.rows || col < 0 || col >= h.cols)
        return 503;
    mat_put_el(&h, row, col, value);
    return 0;
}

jint JNICALL m_to_full(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    if (!name)
        return 0;
    if (!jglobal_name_ok(name.get()))
        return 198;
    matrix_handle h;
    if (!global_matrix(name.get(), &h))
        return 111;
    // A matrix that is already full counts as done, so a repeated call does no harm.
    if (h.storage == MAT_FULL)
        return 0;
    if (h.storage != MAT_SYMMETRIC)
        return 498;
    if (h.rows > ksettings.matsize || h.cols > ksettings.matsize)
        return 908;
    // The elements are read through h into a separate buffer, which is complete before mat_store
    // writes a matrix under the same name. The factors are widened first, so that the product is
    // not formed in 32 bits.
    std::vector<double> full((size_t)h.rows * (size_t)h.cols);
    // The buffer is filled row by row: in a 3 by 3 matrix, row 1 and column 2 go to 1 * 3 + 2 = 5.
    for (int32_t r = 0; r < h.rows; ++r)
        for (int32_t c = 0; c < h.cols; ++c)
            full[(size_t)r * (size_t)h.cols + (size_t)c] = mat_el(&h, r, c);
    // The class is set again just before the store, so that the result goes to the global matrices
    // whatever the calls in between have left here.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store(name.get(), MAT_FULL, full.data(), h.cols, 0, h.rows - 1, 0, h.cols - 1))
        return 950;
    return 0;
}

// getMatrixRow and getMatrixCol are tied to the counts of rows and columns, not to the elements of
// a single one.
const JNINativeMethod natives[] = {
    JNI_NATIVE("getMatrix", "(Ljava/lang/String;)[D", m_get),
    JNI_NATIVE("getMatrixRow", "(Ljava/lang/String;)I", m_rows),
    JNI_NATIVE("getMatrixCol", "(Ljava/lang/String;)I", m_cols),
    JNI_NATIVE("getMatrixRowNames", "(Ljava/lang/String;)[Ljava/lang/String;", m_row_names),
    JNI_NATIVE("getMatrixColNames", "(Ljava/lang/String;)[Ljava/lang/String;", m_col_names),
    JNI_NATIVE("setMatrixRowNames", "(Ljava/lang/String;[Ljava/lang/String;)I", m_set_row_names),
    JNI_NATIVE("setMatrixColNames", "(Ljava/lang/String;[Ljava/lang/String;)I", m_set_col_names),
    JNI_NATIVE("createMatrix", "(Ljava/lang/String;IIDZ)I", m_create),
    JNI_NATIVE("storeMatrixAt", "(Ljava/lang/String;IID)I", m_store_at),
    JNI_NATIVE("convertSymmetricToStd", "(Ljava/lang/String;)I", m_to_full),
};

}  // namespace

int jni_register_matrix(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/Matrix", natives, (int)(sizeof natives / sizeof natives[0]));
}
