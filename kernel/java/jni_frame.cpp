// Data frames for Java code: up to 100 named dataset stores beside the
// current dataset, which the kernel never makes current, and the natives
// of com.korva.kfi.DataFrame that read and write them. Frames live until
// Java code frees them.
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/java/jdata.h"
#include "kernel/java/jni_frame.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"
#include "kernel/output/text/disp.h"

namespace {

struct frame_entry {
    dsa_store *store = nullptr;  // null: a free entry
    char name[136] = {};
};
frame_entry frame_table[FRAME_MAX];

int dbg(const char *text, int rc)
{
    if (interp.debug) {
        interp.output_level = 3;
        disp_text(text);
        disp_newline();
    }
    return rc;
}

frame_entry *find_entry(const char *name)
{
    for (auto &e : frame_table)
        if (e.store && std::strcmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

}  // namespace

dsa_store *frame_find(const char *name)
{
    frame_entry *e = find_entry(name);
    return e ? e->store : nullptr;
}

int frame_allocate(const char *name)
{
    if (std::strchr(name, ' '))
        return 198;
    if (int rc = name_check(name, false))
        return rc;
    if (find_entry(name))
        return dbg("Name already in use", 111);
    frame_entry *slot = nullptr;
    for (auto &e : frame_table)
        if (!e.store) {
            slot = &e;
            break;
        }
    if (!slot)
        return dbg("maximum reached; no more data frames available", 111);
    dsa_store *s = dsa_create(0, 0);
    if (!s)
        return dbg("unable to allocate memory for data frame", 909);
    s->K_max = 32767;
    s->segment_size_sug = 1u << 20;
    if (int rc = dsa_start(s)) {
        if (interp.debug) {
            interp.output_level = 3;
            disp_text("unable to allocate data frame");
        }
        dsa_destroy(s);
        return rc;
    }
    dsa_set_noisy(s, 0);
    slot->store = s;
    std::strncpy(slot->name, name, 128);
    slot->name[128] = '\0';
    return 0;
}

int frame_free(const char *name)
{
    frame_entry *e = find_entry(name);
    if (!e)
        return 111;
    dsa_destroy(e->store);
    *e = frame_entry{};
    return 0;
}

namespace {

// The frame a native names: *rc 102 (name not convertible) or 111 (no such
// frame), reported when report is set.
dsa_store *frame_of(JNIEnv *env, jstring jname, int *rc, bool report)
{
    jni_text name(env, jname);
    *rc = 0;
    if (!name) {
        *rc = report ? err_report(102) : 102;
        return nullptr;
    }
    dsa_store *s = frame_find(name.get());
    if (!s)
        *rc = report ? err_report(111) : 111;
    return s;
}

jint JNICALL f_allocate(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    return name ? frame_allocate(name.get()) : 0;
}

jint JNICALL f_free(JNIEnv *env, jclass, jstring jname)
{
    jni_text name(env, jname);
    return name ? frame_free(name.get()) : 0;
}

jdouble JNICALL f_get_num(JNIEnv *env, jclass, jstring f, jint var, jlong obs)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    return s ? jdata_get_num(s, var, obs) : (double)rc;
}

jstring JNICALL f_get_str(JNIEnv *env, jclass, jstring f, jint var, jlong obs)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    char *t = nullptr;
    if (!s || jdata_get_str(s, var, obs, &t))
        return nullptr;
    return jni_take_string(env, t);
}

jboolean JNICALL f_is_strl_binary(JNIEnv *env, jclass, jstring f, jint var, jlong obs)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s)
        return JNI_FALSE;
    bool binary = false;
    if (jdata_is_strl_binary(s, var, obs, &binary)) {
        if (jclass io = env->FindClass("java/io/IOException"))
            env->ThrowNew(io, nullptr);
        return JNI_FALSE;
    }
    return binary;
}

jlong JNICALL f_bytes_size(JNIEnv *env, jclass, jstring f, jint var, jlong obs)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    int64_t size = 0;
    return s && !jdata_strl_size(s, var, obs, &size) ? size : 0;
}

jint JNICALL f_get_bytes(JNIEnv *env, jclass, jstring f, jint var, jlong obs, jbyteArray a, jint off, jint len,
                         jlong pos)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s || !jni_array_given(env, a))
        return 0;
    char *b = nullptr;
    int64_t m = 0;
    if (int code = jdata_get_bytes(s, var, obs, &b, &m, len, pos))
        return -code;
    if (m < 0)
        return -1;
    env->SetByteArrayRegion(a, off, (jsize)m, reinterpret_cast<const jbyte *>(b));
    std::free(b);
    return (jint)m;
}

jint JNICALL f_store_num(JNIEnv *env, jclass, jstring f, jint var, jlong obs, jdouble x)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    return s ? jdata_store_num(s, var, obs, x) : rc;
}

jint JNICALL f_store_str(JNIEnv *env, jclass, jstring f, jint var, jlong obs, jstring value)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s)
        return rc;
    jni_text t(env, value);
    return t ? jdata_store_str(s, var, obs, t.get()) : 0;
}

jint JNICALL f_allocate_bytes(JNIEnv *env, jclass, jstring f, jint var, jlong obs, jlong len, jboolean binary)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    return s ? jdata_store_strl(s, var, obs, nullptr, len, binary == JNI_TRUE) : rc;
}

jint JNICALL f_store_bytes(JNIEnv *env, jclass, jstring f, jint var, jlong obs, jbyteArray a, jint off, jint len,
                           jlong pos)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s)
        return rc == 111 ? err_report(111) : rc;
    int n = 0;
    char *b = jni_get_byte_array_region(env, a, off, len, &n);
    if (!b)
        return 0;
    if (!env->ExceptionCheck())
        rc = jdata_store_bytes(s, var, obs, b, len, pos);
    std::free(b);
    return rc;
}

jint JNICALL f_store_bytes_all(JNIEnv *env, jclass, jstring f, jint var, jlong obs, jbyteArray a, jboolean binary)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s)
        return rc == 111 ? err_report(111) : rc;
    int n = 0;
    char *b = jni_get_byte_array(env, a, &n);
    if (!b)
        return 0;
    rc = jdata_store_strl(s, var, obs, b, n, binary == JNI_TRUE);
    std::free(b);
    return rc;
}

jstring JNICALL f_get_format(JNIEnv *env, jclass, jstring f, jint var)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s)
        return nullptr;
    char *t = jdata_var_format(s, var);
    return t ? jni_take_string(env, t) : jni_new_string(env, "");
}

jint JNICALL f_set_format(JNIEnv *env, jclass, jstring f, jint var, jstring fmt)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s)
        return rc == 111 ? err_report(111) : rc;
    jni_text t(env, fmt);
    return t ? jdata_set_format(s, var, t.get()) : 0;
}

jint JNICALL f_drop_var(JNIEnv *env, jclass, jstring f, jint var)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, false);
    if (!s)
        return rc == 111 ? err_report(111) : rc;
    return jdata_drop_var(s, var);
}

jint JNICALL f_var_count(JNIEnv *env, jclass, jstring f)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    return s ? (jint)s->K : rc;
}

jlong JNICALL f_obs_total(JNIEnv *env, jclass, jstring f)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    return s ? (jlong)dsa_nobs(s) : rc;
}

jint JNICALL f_set_obs(JNIEnv *env, jclass, jstring f, jlong n)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    return s ? jdata_set_obs(s, n) : rc;
}

jint JNICALL f_get_type(JNIEnv *env, jclass cls, jstring f, jint var)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    if (!s)
        return rc;
    return jdata_type_const(env, cls, s, var);
}

jint add_var(JNIEnv *env, jstring f, jstring name, uint16_t type)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    if (!s)
        return rc;
    jni_text n(env, name);
    if (!n)
        return err_report(102);
    return data_add_variable(s, n.get(), type);
}
jint JNICALL f_add_double(JNIEnv *env, jclass, jstring f, jstring n) { return add_var(env, f, n, ST_DOUBLE); }
jint JNICALL f_add_float(JNIEnv *env, jclass, jstring f, jstring n) { return add_var(env, f, n, ST_FLOAT); }
jint JNICALL f_add_long(JNIEnv *env, jclass, jstring f, jstring n) { return add_var(env, f, n, ST_LONG); }
jint JNICALL f_add_int(JNIEnv *env, jclass, jstring f, jstring n) { return add_var(env, f, n, ST_INT); }
jint JNICALL f_add_byte(JNIEnv *env, jclass, jstring f, jstring n) { return add_var(env, f, n, ST_BYTE); }
jint JNICALL f_add_strl(JNIEnv *env, jclass, jstring f, jstring n) { return add_var(env, f, n, ST_STRL); }
jint JNICALL f_add_str(JNIEnv *env, jclass, jstring f, jstring n, jint w)
{
    if (w <= 0)
        return 198;
    return add_var(env, f, n, w < 2046 ? (uint16_t)w : ST_STRL);
}

jint JNICALL f_var_index(JNIEnv *env, jclass, jstring f, jstring name)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    if (!s)
        return -rc;
    jni_text n(env, name);
    return n ? jdata_var_exists(s, n.get()) : 0;
}

jstring JNICALL f_var_name(JNIEnv *env, jclass, jstring f, jint var)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, interp.debug);
    char *t = s ? jdata_var_name(s, var) : nullptr;
    return t ? jni_take_string(env, t) : jni_new_string(env, "");
}

// The storage type of a variable of the named frame (0 when none).
storage_type type_in(JNIEnv *env, jstring f, jint var)
{
    int rc = 0;
    dsa_store *s = frame_of(env, f, &rc, true);
    return s && var >= 1 && (uint32_t)var <= s->K ? s->typ[var - 1] : 0;
}
jint JNICALL f_str_width(JNIEnv *env, jclass, jstring f, jint var)
{
    storage_type t = type_in(env, f, var);
    return storage_type_is_str(t) ? t : 0;
}
jboolean JNICALL f_is_string(JNIEnv *env, jclass, jstring f, jint var)
{
    storage_type t = type_in(env, f, var);
    return storage_type_is_str(t) || t == ST_STRL;
}
jboolean JNICALL f_is_str(JNIEnv *env, jclass, jstring f, jint var) { return storage_type_is_str(type_in(env, f, var)); }
jboolean JNICALL f_is_strl(JNIEnv *env, jclass, jstring f, jint var) { return type_in(env, f, var) == ST_STRL; }

const JNINativeMethod natives[] = {
    JNI_NATIVE("allocate", "(Ljava/lang/String;)I", f_allocate),
    JNI_NATIVE("free", "(Ljava/lang/String;)I", f_free),
    JNI_NATIVE("getNum", "(Ljava/lang/String;IJ)D", f_get_num),
    JNI_NATIVE("getStr", "(Ljava/lang/String;IJ)Ljava/lang/String;", f_get_str),
    JNI_NATIVE("isStrLBinary", "(Ljava/lang/String;IJ)Z", f_is_strl_binary),
    JNI_NATIVE("getBytesSize", "(Ljava/lang/String;IJ)J", f_bytes_size),
    JNI_NATIVE("getBytes", "(Ljava/lang/String;IJ[BIIJ)I", f_get_bytes),
    JNI_NATIVE("storeNum", "(Ljava/lang/String;IJD)I", f_store_num),
    JNI_NATIVE("storeStr", "(Ljava/lang/String;IJLjava/lang/String;)I", f_store_str),
    JNI_NATIVE("allocateBytes", "(Ljava/lang/String;IJJZ)I", f_allocate_bytes),
    JNI_NATIVE("storeBytes", "(Ljava/lang/String;IJ[BIIJ)I", f_store_bytes),
    JNI_NATIVE("storeBytes", "(Ljava/lang/String;IJ[BZ)I", f_store_bytes_all),
    JNI_NATIVE("getVarFormat", "(Ljava/lang/String;I)Ljava/lang/String;", f_get_format),
    JNI_NATIVE("setVarFormat", "(Ljava/lang/String;ILjava/lang/String;)I", f_set_format),
    JNI_NATIVE("dropVar", "(Ljava/lang/String;I)I", f_drop_var),
    JNI_NATIVE("getVarCount", "(Ljava/lang/String;)I", f_var_count),
    JNI_NATIVE("getObsTotal", "(Ljava/lang/String;)J", f_obs_total),
    JNI_NATIVE("setObsTotal", "(Ljava/lang/String;J)I", f_set_obs),
    JNI_NATIVE("getType", "(Ljava/lang/String;I)I", f_get_type),
    JNI_NATIVE("addVarDouble", "(Ljava/lang/String;Ljava/lang/String;)I", f_add_double),
    JNI_NATIVE("addVarFloat", "(Ljava/lang/String;Ljava/lang/String;)I", f_add_float),
    JNI_NATIVE("addVarLong", "(Ljava/lang/String;Ljava/lang/String;)I", f_add_long),
    JNI_NATIVE("addVarInt", "(Ljava/lang/String;Ljava/lang/String;)I", f_add_int),
    JNI_NATIVE("addVarByte", "(Ljava/lang/String;Ljava/lang/String;)I", f_add_byte),
    JNI_NATIVE("addVarStr", "(Ljava/lang/String;Ljava/lang/String;I)I", f_add_str),
    JNI_NATIVE("addVarStrL", "(Ljava/lang/String;Ljava/lang/String;)I", f_add_strl),
    JNI_NATIVE("getVarIndex", "(Ljava/lang/String;Ljava/lang/String;)I", f_var_index),
    JNI_NATIVE("getVarName", "(Ljava/lang/String;I)Ljava/lang/String;", f_var_name),
    JNI_NATIVE("getStrVarWidth", "(Ljava/lang/String;I)I", f_str_width),
    JNI_NATIVE("isVarTypeString", "(Ljava/lang/String;I)Z", f_is_string),
    JNI_NATIVE("isVarTypeStr", "(Ljava/lang/String;I)Z", f_is_str),
    JNI_NATIVE("isVarTypeStrL", "(Ljava/lang/String;I)Z", f_is_strl),
};

}  // namespace

int jni_register_frame(JNIEnv *env)
{
    return jni_register_class(env, "com/korva/kfi/DataFrame", natives, (int)(sizeof natives / sizeof natives[0]));
}
