// Natives of com.korva.kfi.Data: the current dataset and the varlist, if
// and in of the javacall that runs the Java code.
#include <cstring>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/rename_cmd.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/java/jdata.h"
#include "kernel/java/jni_frame.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"

namespace {

dsa_store *cur() { return dsa_sys.cur; }
int K() { return cur() ? (int)cur()->K : 0; }
bool var_ok(int j) { return j >= 1 && j <= K(); }
storage_type type_of(int j) { return cur()->typ[j - 1]; }

// The class's TYPE_* constants, read until all are known.
enum { T_BYTE, T_INT, T_LONG, T_FLOAT, T_DOUBLE, T_STRL, T_STR, T_COUNT };
int type_consts[T_COUNT] = {-1, -1, -1, -1, -1, -1, -1};

int type_consts_read(JNIEnv *env, jclass cls)
{
    static const char *names[T_COUNT] = {"TYPE_BYTE", "TYPE_INT", "TYPE_LONG", "TYPE_FLOAT",
                                         "TYPE_DOUBLE", "TYPE_STRL", "TYPE_STR"};
    bool missing = false;
    for (int v : type_consts)
        missing |= v < 0;
    if (!missing)
        return 0;
    for (int k = 0; k < T_COUNT && !env->ExceptionCheck(); ++k)
        if (jfieldID f = env->GetStaticFieldID(cls, names[k], "I"))
            type_consts[k] = env->GetStaticIntField(cls, f);
    if (env->ExceptionCheck()) {
        jni_exception_report(env);
        env->ExceptionClear();
        return -5100;
    }
    return 0;
}

int type_const_of(storage_type t)
{
    switch (t) {
    case ST_STRL: return type_consts[T_STRL];
    case ST_DOUBLE: return type_consts[T_DOUBLE];
    case ST_FLOAT: return type_consts[T_FLOAT];
    case ST_LONG: return type_consts[T_LONG];
    case ST_INT: return type_consts[T_INT];
    case ST_BYTE: return type_consts[T_BYTE];
    default: return type_consts[T_STR];
    }
}

jdouble JNICALL d_get_num(JNIEnv *, jclass, jint var, jlong obs) { return jdata_get_num(cur(), var, obs); }

jstring JNICALL d_get_str(JNIEnv *env, jclass, jint var, jlong obs)
{
    char *t = nullptr;
    if (jdata_get_str(cur(), var, obs, &t))
        return nullptr;
    return jni_take_string(env, t);
}

jboolean JNICALL d_is_strl_binary(JNIEnv *env, jclass, jint var, jlong obs)
{
    bool binary = false;
    if (jdata_is_strl_binary(cur(), var, obs, &binary)) {
        if (jclass io = env->FindClass("java/io/IOException"))
            env->ThrowNew(io, nullptr);
        return JNI_FALSE;
    }
    return binary ? JNI_TRUE : JNI_FALSE;
}

jlong JNICALL d_get_bytes_size(JNIEnv *, jclass, jint var, jlong obs)
{
    int64_t size = 0;
    return jdata_strl_size(cur(), var, obs, &size) ? 0 : size;
}

jint JNICALL d_get_bytes(JNIEnv *env, jclass, jint var, jlong obs, jbyteArray a, jint off, jint len, jlong pos)
{
    if (!jni_array_given(env, a))
        return 0;
    const jsize alen = env->GetArrayLength(a);
    const int64_t n = len < alen ? len : alen;
    char *b = nullptr;
    int64_t m = 0;
    if (int rc = jdata_get_bytes(cur(), var, obs, &b, &m, n, pos))
        return -rc;
    if (m < 0)
        return -1;
    // Copied into the array at off (an IndexOutOfBoundsException when the
    // bytes do not fit there).
    env->SetByteArrayRegion(a, off, (jsize)m, reinterpret_cast<const jbyte *>(b));
    std::free(b);
    return (jint)m;
}

jstring JNICALL d_formatted(JNIEnv *env, jclass, jint var, jlong obs, jboolean use_label)
{
    return jni_take_string(env, jdata_value_text(var, obs, use_label == JNI_TRUE));
}

jint JNICALL d_allocate_bytes(JNIEnv *, jclass, jint var, jlong obs, jlong len, jboolean binary)
{
    return jdata_store_strl(cur(), var, obs, nullptr, len, binary == JNI_TRUE);
}

jint JNICALL d_store_bytes(JNIEnv *env, jclass, jint var, jlong obs, jbyteArray a, jint off, jint len, jlong pos)
{
    int n = 0;
    char *b = jni_get_byte_array_region(env, a, off, len, &n);
    if (!b)
        return 0;
    int rc = 0;
    // An out-of-range region leaves its exception pending and writes nothing.
    if (!env->ExceptionCheck())
        rc = jdata_store_bytes(cur(), var, obs, b, len, pos);
    std::free(b);
    return rc;
}

jint JNICALL d_store_num(JNIEnv *, jclass, jint var, jlong obs, jdouble x) { return jdata_store_num(cur(), var, obs, x); }

jint JNICALL d_store_str(JNIEnv *env, jclass, jint var, jlong obs, jstring s)
{
    jni_text t(env, s);
    return t ? jdata_store_str(cur(), var, obs, t.get()) : 0;
}

jint JNICALL d_store_bytes_all(JNIEnv *env, jclass, jint var, jlong obs, jbyteArray a, jboolean binary)
{
    int n = 0;
    char *b = jni_get_byte_array(env, a, &n);
    if (!b)
        return 0;
    int rc = jdata_store_strl(cur(), var, obs, b, n, binary == JNI_TRUE);
    std::free(b);
    return rc;
}

jint JNICALL d_get_var_count(JNIEnv *, jclass) { return K(); }
jlong JNICALL d_get_obs_total(JNIEnv *, jclass) { return cur() ? (jlong)dsa_nobs(cur()) : 0; }
jint JNICALL d_set_obs_total(JNIEnv *, jclass, jlong n) { return jdata_set_obs(cur(), n); }

jint JNICALL d_get_best_type(JNIEnv *env, jclass cls, jdouble x)
{
    if (int rc = type_consts_read(env, cls))
        return rc;
    switch (type_promote_for_value(ST_BYTE, x)) {
    case ST_DOUBLE: return type_consts[T_DOUBLE];
    case ST_FLOAT:
        return (storage_type)perm_settings.type == ST_DOUBLE ? type_consts[T_DOUBLE] : type_consts[T_FLOAT];
    case ST_LONG: return type_consts[T_LONG];
    case ST_INT: return type_consts[T_INT];
    case ST_BYTE: return type_consts[T_BYTE];
    default: return -1;
    }
}

jint JNICALL d_get_type(JNIEnv *env, jclass cls, jint var) { return jdata_type_const(env, cls, cur(), var); }

jint add_var(JNIEnv *env, jstring name, uint16_t type)
{
    jni_text n(env, name);
    if (!n)
        return err_report(102);
    return data_add_variable(cur(), n.get(), type);
}
jint JNICALL d_add_double(JNIEnv *env, jclass, jstring name) { return add_var(env, name, ST_DOUBLE); }
jint JNICALL d_add_float(JNIEnv *env, jclass, jstring name) { return add_var(env, name, ST_FLOAT); }
jint JNICALL d_add_long(JNIEnv *env, jclass, jstring name) { return add_var(env, name, ST_LONG); }
jint JNICALL d_add_int(JNIEnv *env, jclass, jstring name) { return add_var(env, name, ST_INT); }
jint JNICALL d_add_byte(JNIEnv *env, jclass, jstring name) { return add_var(env, name, ST_BYTE); }
jint JNICALL d_add_strl(JNIEnv *env, jclass, jstring name) { return add_var(env, name, ST_STRL); }
jint JNICALL d_add_str(JNIEnv *env, jclass, jstring name, jint w)
{
    if (w <= 0)
        return 198;
    return add_var(env, name, w < 2046 ? (uint16_t)w : ST_STRL);
}

jint JNICALL d_get_var_index(JNIEnv *env, jclass, jstring name)
{
    jni_text n(env, name);
    if (!n || !cur())
        return 0;
    if (interp.version >= 1500)
        return jdata_var_exists(cur(), n.get());
    // Older versions allow an abbreviation: the variable's number, or minus
    // the code of the failure (198 an invalid name, 111 an ambiguous or
    // unknown one) whatever the debug setting, which only decides whether
    // the failure's message is printed.
    if (interp.debug)
        return varname_lookup(n.get(), 1, false, cur()->nam.data, K());
    const int r = varname_lookup(n.get(), 11, false, cur()->nam.data, K());
    if (r >= 1 && r <= K())
        return r;
    const int rc = name_check(n.get(), false);
    return -(rc ? rc : 111);
}

jstring JNICALL d_get_var_name(JNIEnv *env, jclass, jint var)
{
    char *t = cur() ? jdata_var_name(cur(), var) : nullptr;
    return t ? jni_take_string(env, t) : jni_new_string(env, "");
}

jint JNICALL d_rename_var(JNIEnv *env, jclass, jint var, jstring name)
{
    if (!var_ok(var))
        return 111;
    jni_text n(env, name);
    return n ? var_rename(var, n.get()) : 0;
}

jstring JNICALL d_get_var_label(JNIEnv *env, jclass, jint var)
{
    if (!var_ok(var))
        return jni_new_string(env, "");
    char b[VARLAB_BUF_SIZE];
    b[0] = '\0';
    var_label_get(var, b);
    return jni_new_string(env, b);
}

jint JNICALL d_set_var_label(JNIEnv *env, jclass, jint var, jstring text)
{
    if (!var_ok(var))
        return 111;
    jni_text t(env, text);
    if (t)
        var_label_set(var, t.get(), nullptr);
    return 0;
}

jstring JNICALL d_get_var_format(JNIEnv *env, jclass, jint var)
{
    char *t = cur() ? jdata_var_format(cur(), var) : nullptr;
    return t ? jni_take_string(env, t) : jni_new_string(env, "");
}

jint JNICALL d_set_var_format(JNIEnv *env, jclass, jint var, jstring fmt)
{
    jni_text f(env, fmt);
    return f ? jdata_set_format(cur(), var, f.get()) : 0;
}

jint JNICALL d_drop_var(JNIEnv *, jclass, jint var) { return jdata_drop_var(cur(), var); }

jstring JNICALL d_make_var_name(JNIEnv *env, jclass, jstring text, jboolean keep_case)
{
    jni_text t(env, text);
    if (!t)
        return nullptr;
    char b[336] = {};
    std::strncpy(b, t.get(), 320);
    if (!name_check_strict(b, keep_case == JNI_TRUE))
        return nullptr;
    return jni_new_string(env, b);
}

jint JNICALL d_max_str_length(JNIEnv *, jclass) { return 2045; }
jint JNICALL d_max_vars(JNIEnv *, jclass) { return (jint)ksettings.maxvar; }
jboolean JNICALL d_is_string(JNIEnv *, jclass, jint var)
{
    return var_ok(var) && (storage_type_is_str(type_of(var)) || type_of(var) == ST_STRL);
}
jboolean JNICALL d_is_str(JNIEnv *, jclass, jint var) { return var_ok(var) && storage_type_is_str(type_of(var)); }
jint JNICALL d_str_width(JNIEnv *, jclass, jint var)
{
    return var_ok(var) && storage_type_is_str(type_of(var)) ? type_of(var) : 0;
}
jboolean JNICALL d_is_strl(JNIEnv *, jclass, jint var) { return var_ok(var) && type_of(var) == ST_STRL; }
jboolean JNICALL d_is_missing(JNIEnv *, jclass, jdouble x) { return x >= dsa_missing_k(0); }
jdouble JNICALL d_missing(JNIEnv *, jclass) { return dsa_missing_k(0); }

jobject JNICALL d_real_of_string(JNIEnv *env, jclass, jstring text)
{
    jni_text t(env, text);
    double x = 0;
    if (!t || num_text_to_double_opt(t.get(), &x, true))
        return nullptr;
    return jni_new_double(env, x);
}

jlong JNICALL d_in1(JNIEnv *, jclass) { return syntax_global.first; }
jlong JNICALL d_in2(JNIEnv *, jclass) { return syntax_global.last; }
jboolean JNICALL d_varlist_given(JNIEnv *, jclass) { return syntax_global.has_varlist == 1; }
jint JNICALL d_parsed_count(JNIEnv *, jclass) { return syntax_global.var_count; }
jint JNICALL d_map_parsed(JNIEnv *, jclass, jint i)
{
    const syntax_ctx &sc = syntax_global;
    if (sc.has_varlist != 1)
        return i;
    return i >= 1 && i <= sc.var_count ? sc.varlist[i - 1] : 0;
}
jboolean JNICALL d_if_true(JNIEnv *, jclass, jlong obs)
{
    syntax_ctx &sc = syntax_global;
    if (!sc.has_if || !sc.if_expr)
        return JNI_TRUE;
    return expr_eval_obs(&sc, sc.if_expr, obs) != 0.0;
}

const JNINativeMethod natives[] = {
    JNI_NATIVE("getNum", "(IJ)D", d_get_num),
    JNI_NATIVE("getStr", "(IJ)Ljava/lang/String;", d_get_str),
    JNI_NATIVE("isStrLBinary", "(IJ)Z", d_is_strl_binary),
    JNI_NATIVE("getBytesSize", "(IJ)J", d_get_bytes_size),
    JNI_NATIVE("getBytes", "(IJ[BIIJ)I", d_get_bytes),
    JNI_NATIVE("getFormattedValue", "(IJZ)Ljava/lang/String;", d_formatted),
    JNI_NATIVE("storeNum", "(IJD)I", d_store_num),
    JNI_NATIVE("storeStr", "(IJLjava/lang/String;)I", d_store_str),
    JNI_NATIVE("allocateBytes", "(IJJZ)I", d_allocate_bytes),
    JNI_NATIVE("storeBytes", "(IJ[BIIJ)I", d_store_bytes),
    JNI_NATIVE("storeBytes", "(IJ[BZ)I", d_store_bytes_all),
    JNI_NATIVE("getVarCount", "()I", d_get_var_count),
    JNI_NATIVE("getObsTotal", "()J", d_get_obs_total),
    JNI_NATIVE("setObsTotal", "(J)I", d_set_obs_total),
    JNI_NATIVE("getBestType", "(D)I", d_get_best_type),
    JNI_NATIVE("getType", "(I)I", d_get_type),
    JNI_NATIVE("addVarDouble", "(Ljava/lang/String;)I", d_add_double),
    JNI_NATIVE("addVarFloat", "(Ljava/lang/String;)I", d_add_float),
    JNI_NATIVE("addVarLong", "(Ljava/lang/String;)I", d_add_long),
    JNI_NATIVE("addVarInt", "(Ljava/lang/String;)I", d_add_int),
    JNI_NATIVE("addVarByte", "(Ljava/lang/String;)I", d_add_byte),
    JNI_NATIVE("addVarStr", "(Ljava/lang/String;I)I", d_add_str),
    JNI_NATIVE("addVarStrL", "(Ljava/lang/String;)I", d_add_strl),
    JNI_NATIVE("getVarIndex", "(Ljava/lang/String;)I", d_get_var_index),
    JNI_NATIVE("getVarName", "(I)Ljava/lang/String;", d_get_var_name),
    JNI_NATIVE("renameVar", "(ILjava/lang/String;)I", d_rename_var),
    JNI_NATIVE("getVarLabel", "(I)Ljava/lang/String;", d_get_var_label),
    JNI_NATIVE("setVarLabel", "(ILjava/lang/String;)I", d_set_var_label),
    JNI_NATIVE("getVarFormat", "(I)Ljava/lang/String;", d_get_var_format),
    JNI_NATIVE("setVarFormat", "(ILjava/lang/String;)I", d_set_var_format),
    JNI_NATIVE("dropVar", "(I)I", d_drop_var),
    JNI_NATIVE("makeVarName", "(Ljava/lang/String;Z)Ljava/lang/String;", d_make_var_name),
    JNI_NATIVE("getMaxStrLength", "()I", d_max_str_length),
    JNI_NATIVE("getMaxVars", "()I", d_max_vars),
    JNI_NATIVE("isVarTypeString", "(I)Z", d_is_string),
    JNI_NATIVE("isVarTypeStr", "(I)Z", d_is_str),
    JNI_NATIVE("getStrVarWidth", "(I)I", d_str_width),
    JNI_NATIVE("isVarTypeStrL", "(I)Z", d_is_strl),
    JNI_NATIVE("isValueMissing", "(D)Z", d_is_missing),
    JNI_NATIVE("getMissingValue", "()D", d_missing),
    JNI_NATIVE("getRealOfString", "(Ljava/lang/String;)Ljava/lang/Double;", d_real_of_string),
    JNI_NATIVE("getObsParsedIn1", "()J", d_in1),
    JNI_NATIVE("getObsParsedIn2", "()J", d_in2),
    JNI_NATIVE("isVarlistSpecified", "()Z", d_varlist_given),
    JNI_NATIVE("getParsedVarCount", "()I", d_parsed_count),
    JNI_NATIVE("mapParsedVarIndex", "(I)I", d_map_parsed),
    JNI_NATIVE("isParsedIfTrue", "(J)Z", d_if_true),
};

}  // namespace

int jdata_type_const(JNIEnv *env, jclass cls, const dsa_store *s, int var)
{
    if (int rc = type_consts_read(env, cls))
        return rc;
    // A number outside the store names no variable (as its siblings, 111).
    if (!s || var < 1 || (uint32_t)var > s->K)
        return -111;
    return type_const_of(s->typ[var - 1]);
}

int jni_register_data(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/Data", natives, (int)(sizeof natives / sizeof natives[0]));
}
