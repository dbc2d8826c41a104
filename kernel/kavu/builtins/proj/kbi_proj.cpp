// The project-manager built-ins _proj_*(): each checks its arguments, calls
// one static method of the Java project store com/korva/projmanager/Projects
// and answers its int as a real scalar, or -1 for a bad argument or any
// failure (no Kavu error, except for the index path of
// _proj_get_listindex()). Nodes are the model's rows (the nodes shown: a
// collapsed group hides its nodes) and its kinds (0 a file, 1 a group, 2
// the project, 3 a folder group), passed through as the model gives them.
#include <jni.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/java/jni_static_call.h"
#include "kernel/java/jvm.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"

namespace {

constexpr const char *kProjects = "com/korva/projmanager/Projects";
constexpr size_t kTextMax = 5286;
constexpr size_t kPathMax = 32;

// The arguments of one call; ok turns false at the first bad one.
struct proj_args {
    int32_t n;
    bool ok = true;
    explicit proj_args(int32_t count) : n(count) {}
    int32_t integer(int32_t k)
    {
        if (!ok) return 0;
        const KavuValue *v = kv_arg(n, k);
        ok = !kbi_need_value(v) && !kbi_need_scalar(v) && !kbi_need_real(v);
        return ok ? kbi_pdf_trunc(kbi_real_at(v, 0, 0)) : 0;
    }
    std::string text(int32_t k)
    {
        if (!ok) return {};
        const KavuValue *v = kv_arg(n, k);
        ok = !kbi_need_value(v) && !kbi_need_scalar(v) && !kbi_need_string(v);
        if (!ok) return {};
        if (v->view) return kv_sview_get_at(v, 0, 0);
        const void *e = static_cast<void *const *>(v->data)[0];
        if (!e) return {};
        const char *b = kv_str_bytes(e);
        return std::string(b, strnlen(b, static_cast<size_t>(kv_str_len(e))));
    }
};

bool enter(const char *name)
{
    kv_vm.running_builtin = name;
    // An error already pending is cleared: the answer is -1.
    return kv_vm.error_word == 0;
}

void answer(int32_t n, int rc)
{
    kv_vm.error_word = 0;
    kbi_return_real(n, rc < 0 ? -1 : rc);
}

// Makes out a 1 x 1 string holding text; false when it cannot be.
bool set_text(KavuValue *out, const std::string &text)
{
    if (kv_value_reshape(out, KV_STRING, 0, 1, 1)) return false;
    return !kv_str_set(static_cast<void **>(out->data), 0, text.data(), static_cast<int32_t>(text.size()));
}

// The built-ins that take integers and texts and answer an int. kinds:
// 'i' integer, 't' text, in argument order (the Java order).
struct proj_row {
    const char *name;
    const char *running;
    const char *kinds;
    const char *method;
    const char *sig;
};

constexpr proj_row kRows[] = {
    {"_proj_new", "_proj_new()", "tti", "newProject", "(Ljava/lang/String;Ljava/lang/String;I)I"},
    {"_proj_open", "_proj_open()", "ti", "openProject", "(Ljava/lang/String;I)I"},
    {"_proj_save", "_proj_save()", "it", "saveProject", "(ILjava/lang/String;)I"},
    {"_proj_get_list", "_proj_get_list()", "i", "getTreeDepthList", "(I)I"},
    {"_proj_get_size", "_proj_get_size()", "i", "getTreeSize", "(I)I"},
    {"_proj_get_node_pathisrel", "_proj_get_node_pathisrel()", "ii", "getNodePathIsRel", "(II)I"},
    {"_proj_get_node_type", "_proj_get_node_type()", "ii", "getNodeType", "(II)I"},
    {"_proj_get_node_collapsed", "_proj_get_node_collapsed()", "ii", "getNodeIsCollapsed", "(II)I"},
    {"_proj_chg_node_collapsed", "_proj_chg_node_collapsed()", "ii", "chgNodeCollapsed", "(II)I"},
    {"_proj_get_node_children_no", "_proj_get_node_children_no()", "ii", "getNodeNoOfChild", "(II)I"},
    {"_proj_get_node_level", "_proj_get_node_level()", "ii", "getNodeLevel", "(II)I"},
    {"_proj_remove_node", "_proj_remove_node()", "ii", "removeNode", "(II)I"},
    {"_proj_add_node", "_proj_add_node()", "iititii", "addNodeAt", "(IILjava/lang/String;ILjava/lang/String;II)I"},
};

constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

void run_row(const proj_row &row, int32_t n)
{
    if (!enter(row.running)) return answer(n, -1);
    proj_args a(n);
    std::vector<jni_arg> java;
    for (int32_t k = 1; k <= n; ++k)
        java.push_back(row.kinds[k - 1] == 't' ? jni_text_arg(a.text(k)) : jni_int_arg(a.integer(k)));
    if (!a.ok) return answer(n, -1);
    answer(n, jni_call_static(kProjects, row.method, row.sig, java));
}

template <size_t K>
void row_handler(int32_t n, int32_t)
{
    run_row(kRows[K], n);
}

// _proj_get_node_name(project, node, out) and
// _proj_get_node_path(project, node, flag, out).
void text_call(int32_t n, const char *running, const char *method, const char *sig, int32_t ints)
{
    if (!enter(running)) return answer(n, -1);
    proj_args a(n);
    std::vector<jni_arg> java;
    for (int32_t k = 1; k <= ints; ++k) java.push_back(jni_int_arg(a.integer(k)));
    if (!a.ok) return answer(n, -1);
    std::string text;
    const int rc = jni_call_static(kProjects, method, sig, java, &text, kTextMax);
    if (rc < 0) return answer(n, -1);
    if (!set_text(kv_arg(n, ints + 1), text)) return answer(n, -1);
    answer(n, 0);
}

void get_node_name(int32_t n, int32_t)
{
    text_call(n, "_proj_get_node_name()", "getNodeName", "(II)Ljava/lang/String;", 2);
}

void get_node_path(int32_t n, int32_t)
{
    text_call(n, "_proj_get_node_path()", "getNodePath", "(III)Ljava/lang/String;", 3);
}

// _proj_get_listindex(project, path): the list position of the node at an
// index path of at most 32 levels.
void get_listindex(int32_t n, int32_t)
{
    if (!enter("_proj_get_listindex()")) return answer(n, -1);
    proj_args a(n);
    const int32_t project = a.integer(1);
    if (!a.ok) return answer(n, -1);
    const KavuValue *v = kv_arg(n, 2);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (v->rows != 1 && v->cols != 1) return kbi_fail(3201);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    const int64_t count = v->rows * v->cols;
    // A deeper path than the tree may have names no node.
    if (count > static_cast<int64_t>(kPathMax)) return answer(n, -1);
    std::array<jint, kPathMax> path{};
    for (int64_t k = 0; k < count; ++k) path[static_cast<size_t>(k)] = kbi_pdf_trunc(kbi_real_flat(v, k));
    JNIEnv *env = nullptr;
    if (jvm_attach(&env)) return answer(n, -1);
    jclass cls = env->FindClass(kProjects);
    if (!cls) {
        jni_exception_rc(env, 0);
        return answer(n, -1);
    }
    int rc = -1;
    jintArray arr = env->NewIntArray(static_cast<jsize>(count));
    if (arr) {
        env->SetIntArrayRegion(arr, 0, static_cast<jsize>(count), path.data());
        if (jmethodID m = env->GetStaticMethodID(cls, "getListIndex", "(I[I)I")) {
            rc = env->CallStaticIntMethod(cls, m, project, arr);
            if (env->ExceptionCheck()) rc = 0;
        }
        env->DeleteLocalRef(arr);
    }
    env->DeleteLocalRef(cls);
    jni_exception_rc(env, rc);
    answer(n, rc);
}

// _proj_get_indexpath(project, position, out): the index path of a node
// into out as a row vector; its length.
void get_indexpath(int32_t n, int32_t)
{
    if (!enter("_proj_get_indexpath()")) return answer(n, -1);
    proj_args a(n);
    const int32_t project = a.integer(1);
    const int32_t position = a.integer(2);
    if (!a.ok) return answer(n, -1);
    JNIEnv *env = nullptr;
    if (jvm_attach(&env)) return answer(n, -1);
    jclass cls = env->FindClass(kProjects);
    if (!cls) {
        jni_exception_rc(env, 0);
        return answer(n, -1);
    }
    std::vector<jint> path;
    bool got = false;
    if (jmethodID m = env->GetStaticMethodID(cls, "getIndexPath", "(II)[I")) {
        auto arr = static_cast<jintArray>(env->CallStaticObjectMethod(cls, m, project, position));
        if (!env->ExceptionCheck() && arr) {
            const jsize len = env->GetArrayLength(arr);
            if (len <= static_cast<jsize>(kPathMax)) {
                path.resize(static_cast<size_t>(len));
                if (len > 0) env->GetIntArrayRegion(arr, 0, len, path.data());
                got = true;
            }
        }
        if (arr) env->DeleteLocalRef(arr);
    }
    env->DeleteLocalRef(cls);
    jni_exception_rc(env, 0);
    if (!got || path.empty()) return answer(n, -1);
    KavuValue *out = kv_arg(n, 3);
    if (kv_value_reshape(out, KV_REAL, 0, 1, path.size())) return answer(n, -1);
    for (size_t k = 0; k < path.size(); ++k) kv_real(out)[k] = path[k];
    answer(n, static_cast<int>(path.size()));
}

constexpr int16_t kinds_len(const char *s)
{
    int16_t k = 0;
    while (s[k]) ++k;
    return k;
}

template <size_t... K>
constexpr auto make_family(std::index_sequence<K...>)
{
    return std::array<KavuBuiltinImpl, kRowCount + 5>{{
        {kRows[K].name, row_handler<K>, kinds_len(kRows[K].kinds), kinds_len(kRows[K].kinds)}...,
        {"_proj_get_node_name", get_node_name, 3, 3},
        {"_proj_get_node_path", get_node_path, 4, 4},
        {"_proj_get_listindex", get_listindex, 2, 2},
        {"_proj_get_indexpath", get_indexpath, 3, 3},
        {nullptr, nullptr},
    }};
}

constexpr auto kFamily = make_family(std::make_index_sequence<kRowCount>{});

}  // namespace

// Constant-initialised, so it is set before any table that lists it.
extern const KavuBuiltinImpl *const kbi_family_proj = kFamily.data();
