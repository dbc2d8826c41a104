// The native side of the project model: one calling sequence for every
// static method of com/korva/projmanager/Projects.
#include "kernel/java/proj_model.h"

#include <jni.h>

#include <algorithm>
#include <cstdlib>

#include <utility>

#include "kernel/java/jni_static_call.h"
#include "kernel/java/jvm.h"

namespace {

// Turns kernel requests on a project tree into static Java calls and brings the answers back as
// C++ values. The functions by name and the proj_handle methods pack their arguments as proj_arg
// values and pass them with a JNI signature to proj_call_int, proj_call_text or proj_call_rows,
// which differ in the kind of answer they ask of the shared function call. That function attaches
// the thread, converts the arguments, runs the method, reads the answer, releases its references
// and only then reports a Java exception. The link between calls is the integer project id, which
// a proj_handle keeps together with the project's path.
constexpr const char *kProjects = "com/korva/projmanager/Projects";

// Selects both the JNI call made and the way its answer is read. INT uses the int call; TEXT and
// ROWS both use the object call and differ in whether the object is read as a string or as an int
// array.
enum class ret_kind { INT, TEXT, ROWS };

// The common sequence. For TEXT the text goes to *text; for ROWS the
// answer's elements to *rows (see the header).
int call(const char *method, const char *sig, const std::vector<proj_arg> &args, ret_kind kind,
         std::string *text, std::vector<int32_t> *rows)
{
    // Cleared before anything can fail, so that the early returns below leave an empty text rather
    // than the caller's old one.
    if (text)
        text->clear();
    JNIEnv *env = nullptr;
    // The attach code is negated to keep it apart from an id, a count or the 5100 of a Java
    // exception: a refusal with 5008 comes back as -5008.
    if (int rc = jvm_attach(&env))
        return -rc;
    jclass cls = env->FindClass(kProjects);
    if (!cls) {
        // Prints and clears the pending class loading error. The 5100 it returns is dropped, as a
        // missing class has a code of its own.
        jni_exception_rc(env, 0);
        return PROJ_NO_CLASS;
    }
    // One slot for each argument, in the order of the signature. JNI does not check the slots
    // against it, so the kinds in args must match sig one for one: "(I[I)I" needs an INT and then
    // an INTS.
    std::vector<jvalue> values(args.size());
    // Local references are released by themselves only when a native method returns to Java. A
    // kernel thread that calls in from outside has no such return, so each reference made here is
    // noted and deleted below.
    std::vector<jobject> locals;
    int result = 0;
    bool made = true;
    for (size_t k = 0; k < args.size() && made; ++k) {
        const proj_arg &a = args[k];
        if (a.kind == proj_arg::INT) {
            values[k].i = a.i;
        } else if (a.kind == proj_arg::TEXT) {
            // The length is passed explicitly, so a NUL byte inside the text does not end it
            // early.
            jstring s = jni_new_string(env, a.s.data(), static_cast<int64_t>(a.s.size()));
            if (!s) {
                made = false;
                break;
            }
            locals.push_back(s);
            values[k].l = s;
        } else {
            // An empty list still becomes an array of length 0, so the Java method receives an
            // array and not null.
            jintArray arr = env->NewIntArray(static_cast<jsize>(a.ints.size()));
            if (!arr) {
                made = false;
                break;
            }
            if (!a.ints.empty())
                env->SetIntArrayRegion(arr, 0, static_cast<jsize>(a.ints.size()),
                                       reinterpret_cast<const jint *>(a.ints.data()));
            locals.push_back(arr);
            values[k].l = arr;
        }
    }
    if (!made) {
        // A text that is no Java string: the method is not called.
        if (env->ExceptionCheck())
            env->ExceptionClear();
        result = PROJ_NO_CLASS;
    } else if (jmethodID m = env->GetStaticMethodID(cls, method, sig)) {
        // If the method throws, this value means nothing; the exception is still pending and
        // jni_exception_rc puts 5100 in its place.
        if (kind == ret_kind::INT) {
            result = env->CallStaticIntMethodA(cls, m, values.data());
        } else {
            jobject o = env->CallStaticObjectMethodA(cls, m, values.data());
            if (env->ExceptionCheck()) {
                // Only a filler: the exception stays pending until the references are released,
                // and jni_exception_rc then replaces the 0 with 5100.
                result = 0;
            } else if (!o) {
                result = -1;
            } else if (kind == ret_kind::TEXT) {
                // The copy is malloc'ed and ends at a NUL, so it is freed here, and a Java string
                // that holds a zero character is taken only up to it.
                char *utf8 = jni_get_string(env, static_cast<jstring>(o));
                if (utf8) {
                    *text = utf8;
                    free(utf8);
                    jni_cut_utf8(*text, PROJ_TEXT_MAX);
                    result = 0;
                } else {
                    // The conversion failed. Without a pending exception the answer is -1; an
                    // OutOfMemoryError thrown by jni_get_string is still pending and makes it
                    // 5100.
                    result = -1;
                }
            } else {
                auto arr = static_cast<jintArray>(o);
                const jsize len = env->GetArrayLength(arr);
                // The size of *rows on entry is the room for the answer. With 5 elements, an
                // answer of 7 gives -1 and copies nothing, while an answer of 3 fills the first
                // three, leaves the other two as they were and gives 3.
                if (static_cast<size_t>(len) > rows->size()) {
                    result = -1;
                } else {
                    if (len > 0)
                        env->GetIntArrayRegion(arr, 0, len, reinterpret_cast<jint *>(rows->data()));
                    result = len;
                }
            }
            if (o)
                locals.push_back(o);
        }
    }
    // Done before the exception is reported, which JNI permits: DeleteLocalRef is one of the few
    // calls allowed while an exception is pending. The list also holds the method's answer.
    for (jobject o : locals)
        env->DeleteLocalRef(o);
    env->DeleteLocalRef(cls);
    // A missing method leaves its NoSuchMethodError pending: 5100 too.
    result = jni_exception_rc(env, result);
    if (result == PROJ_THREW && text)
        text->clear();
    return result;
}

// Puts the project id in front of the other arguments, since the Java methods called this way take
// it first: id 7 with row 2 and a name becomes 7, 2, name, matching "(IILjava/lang/String;)I".
std::vector<proj_arg> with_id(int id, std::vector<proj_arg> rest)
{
    rest.insert(rest.begin(), proj_int(id));
    return rest;
}

// For callers that need no return code: a failure and a text that is really empty both come back
// as an empty string. Where the difference matters, as in OpenProject2, proj_call_text is used
// directly.
std::string text_of(const char *method, const char *sig, const std::vector<proj_arg> &args)
{
    std::string out;
    if (proj_call_text(method, sig, args, &out) != 0)
        out.clear();
    return out;
}

}  // namespace

// Sets no kind, so it relies on INT being the kind of a fresh proj_arg; with another default, call
// would not read i.
proj_arg proj_int(int32_t v)
{
    proj_arg a;
    a.i = v;
    return a;
}

proj_arg proj_text(std::string s)
{
    proj_arg a;
    a.kind = proj_arg::TEXT;
    a.s = std::move(s);
    return a;
}

proj_arg proj_ints(std::vector<int32_t> v)
{
    proj_arg a;
    a.kind = proj_arg::INTS;
    a.ints = std::move(v);
    return a;
}

// No place for a text or rows is passed, which call allows for INT: it reads rows only for ROWS
// and tests text for null before clearing it.
int proj_call_int(const char *method, const char *sig, const std::vector<proj_arg> &args)
{
    return call(method, sig, args, ret_kind::INT, nullptr, nullptr);
}

// Any code but 0 leaves *out empty, so an earlier value never survives a failed call. out must not
// be null.
int proj_call_text(const char *method, const char *sig, const std::vector<proj_arg> &args, std::string *out)
{
    std::string text;
    int rc = call(method, sig, args, ret_kind::TEXT, &text, nullptr);
    *out = rc == 0 ? text : std::string();
    return rc;
}

int proj_call_rows(const char *method, const char *sig, const std::vector<proj_arg> &args,
                   std::vector<int32_t> *rows)
{
    // A working copy of the same size, because call takes the vector's size as the most elements
    // it may write.
    std::vector<int32_t> got(*rows);
    int rc = call(method, sig, args, ret_kind::ROWS, nullptr, &got);
    if (rc >= 0)
        std::copy(got.begin(), got.begin() + rc, rows->begin());
    return rc;
}

// Calls by name -------------------------------------------------------------

int java_projects_newProject(const std::string &name, const std::string &path, int flag)
{
    return proj_call_int("newProject", "(Ljava/lang/String;Ljava/lang/String;I)I",
                         {proj_text(name), proj_text(path), proj_int(flag)});
}

int java_projects_openProject(const std::string &path, int flag)
{
    return proj_call_int("openProject", "(Ljava/lang/String;I)I", {proj_text(path), proj_int(flag)});
}

int java_projects_saveProject(int id, const std::string &path)
{
    return proj_call_int("saveProject", "(ILjava/lang/String;)I", {proj_int(id), proj_text(path)});
}

// The C++ name and the Java name are given separately and nothing compares them when this is
// built. A misspelt method shows only when called, as a NoSuchMethodError that is printed and
// returned as 5100.
#define PROJ_ID_CALL(fn, method) \
    int fn(int id) { return proj_call_int(method, "(I)I", {proj_int(id)}); }
#define PROJ_ROW_CALL(fn, method) \
    int fn(int id, int row) { return proj_call_int(method, "(II)I", {proj_int(id), proj_int(row)}); }

// Each use defines a whole function, so no semicolon follows. This one becomes int
// java_projects_closeProject(int id), calling closeProject with "(I)I".
PROJ_ID_CALL(java_projects_closeProject, "closeProject")
PROJ_ID_CALL(java_projects_getTreeDepthList, "getTreeDepthList")
PROJ_ID_CALL(java_projects_getTreeSize, "getTreeSize")
PROJ_ID_CALL(java_projects_isInUse, "isInUse")
PROJ_ID_CALL(java_projects_isDirty, "isDirty")
PROJ_ID_CALL(java_projects_isNew, "isNew")
PROJ_ROW_CALL(java_projects_getNodeType, "getNodeType")
PROJ_ROW_CALL(java_projects_getNodeIsCollapsed, "getNodeIsCollapsed")
PROJ_ROW_CALL(java_projects_getNodeLevel, "getNodeLevel")
PROJ_ROW_CALL(java_projects_getNodePathIsRel, "getNodePathIsRel")
PROJ_ROW_CALL(java_projects_removeNode, "removeNode")
PROJ_ROW_CALL(java_projects_chgNodeCollapsed, "chgNodeCollapsed")
PROJ_ROW_CALL(java_projects_getNodeParent, "getNodeParent")
PROJ_ROW_CALL(java_projects_getNodeNoOfChildFiltered, "getNodeNoOfChildFiltered")
PROJ_ROW_CALL(java_projects_isLastChild, "isLastChild")
PROJ_ROW_CALL(java_projects_getNodeVirtualLevel, "getNodeVirtualLevel")
PROJ_ROW_CALL(java_projects_findPathStatus, "findPathStatus")

int java_projects_addNodeAt(int id, int parent, const std::string &name, int kind, const std::string &path, int at,
                            int relative)
{
    return proj_call_int("addNodeAt", "(IILjava/lang/String;ILjava/lang/String;II)I",
                         {proj_int(id), proj_int(parent), proj_text(name), proj_int(kind), proj_text(path),
                          proj_int(at), proj_int(relative)});
}

int java_projects_addNewGroupWithSelection(int id, const std::vector<int32_t> &rows, const std::string &name,
                                           const std::string &filter, int ignore_case, int match_any, int mode)
{
    // Java overloads are told apart by the signature alone. This one takes the filter settings
    // too; proj_handle::AddNewGroupWithSelection calls the shorter form of the same name.
    return proj_call_int("addNewGroupWithSelection", "(I[ILjava/lang/String;Ljava/lang/String;III)I",
                         {proj_int(id), proj_ints(rows), proj_text(name), proj_text(filter), proj_int(ignore_case),
                          proj_int(match_any), proj_int(mode)});
}

std::string java_projects_getNodeName(int id, int row)
{
    return text_of("getNodeName", "(II)Ljava/lang/String;", {proj_int(id), proj_int(row)});
}

std::string java_projects_getNodePath(int id, int row, int absolute)
{
    return text_of("getNodePath", "(III)Ljava/lang/String;", {proj_int(id), proj_int(row), proj_int(absolute)});
}

int java_projects_removeNodesWithFilter(int id, const std::vector<int32_t> &rows)
{
    return proj_call_int("removeNodesWithFilter", "(I[I)I", {proj_int(id), proj_ints(rows)});
}

int java_projects_chgFileNodesPathStatus(int id, int row, bool relative)
{
    // The Java methods take an array of rows, so the single row is wrapped in a list of one.
    return proj_call_int(relative ? "chgFileNodesPathStatusToRel" : "chgFileNodesPathStatusToAbs", "(I[I)I",
                         {proj_int(id), proj_ints({row})});
}

int java_projects_sortNode(int id, int group, std::vector<int32_t> *rows)
{
    // rows is both input and output: its values are copied into the argument before the call, and
    // its size limits how long an answer is accepted.
    return proj_call_rows("sortNode", "(II[I)[I", {proj_int(id), proj_int(group), proj_ints(*rows)}, rows);
}

int java_projects_moveNodes(int id, std::vector<int32_t> *rows, int target, bool filtered)
{
    // Both Java methods share one signature, so only the name depends on filtered. The array comes
    // before the target here, while sortNode takes it last.
    return proj_call_rows(filtered ? "moveFilteredNodes" : "moveNodes", "(I[II)[I",
                          {proj_int(id), proj_ints(*rows), proj_int(target)}, rows);
}

// The handle ------------------------------------------------------------------

proj_handle::proj_handle(const std::string &name, const std::string &file)
{
    id = java_projects_newProject(name, file, 0);
    // After a negative answer id keeps the code itself, such as -5008, and path stays empty.
    path = id >= 0 ? file : std::string();
}

void proj_handle::OpenProject2(const std::string &file, const std::string &base)
{
    id = proj_call_int("openProject2", "(Ljava/lang/String;Ljava/lang/String;I)I",
                       {proj_text(file), proj_text(base), proj_int(0)});
    if (id < 0) {
        path.clear();
        return;
    }
    // The path is asked of the model instead of being taken from file; SaveProject later saves to
    // what is stored here.
    std::string full;
    if (proj_call_text("getProjectPath", "(I)Ljava/lang/String;", {proj_int(id)}, &full) != 0) {
        // The model keeps the project open; the pane has no path for it.
        id = -1;
        path.clear();
        return;
    }
    path = full;
}

int proj_handle::SaveProject()
{
    return java_projects_saveProject(id, path);
}

std::string proj_handle::GetNodeName(int row) const
{
    return java_projects_getNodeName(id, row);
}

std::string proj_handle::GetNodePath(int row, int absolute) const
{
    return java_projects_getNodePath(id, row, absolute);
}

std::string proj_handle::GetTempNodePath() const
{
    return text_of("getTempNodePath", "(I)Ljava/lang/String;", {proj_int(id)});
}

std::string proj_handle::GetNodeParentPath(int row) const
{
    return text_of("getNodeParentPath", "(II)Ljava/lang/String;", {proj_int(id), proj_int(row)});
}

std::string proj_handle::GetNodeExtension(int row) const
{
    return text_of("getNodeExtension", "(II)Ljava/lang/String;", {proj_int(id), proj_int(row)});
}

int proj_handle::ChgNodeName(int row, const std::string &name)
{
    return proj_call_int("chgNodeName", "(IILjava/lang/String;)I", with_id(id, {proj_int(row), proj_text(name)}));
}

int proj_handle::ChgNodeNameWithFilter(int row, const std::string &name, const std::string &filter,
                                          int ignore_case, int match_any, int mode)
{
    return proj_call_int("chgNodeNameWithFilter", "(IILjava/lang/String;Ljava/lang/String;III)I",
                         with_id(id, {proj_int(row), proj_text(name), proj_text(filter), proj_int(ignore_case),
                                      proj_int(match_any), proj_int(mode)}));
}

int proj_handle::ChgNodePath(int row, const std::string &file)
{
    return proj_call_int("chgNodePath", "(IILjava/lang/String;)I", with_id(id, {proj_int(row), proj_text(file)}));
}

int proj_handle::SetNodePathWithFilter(int row, const std::string &file, const std::string &filter,
                                          int ignore_case, int match_any, int mode)
{
    return proj_call_int("setNodePathWithFilter", "(IILjava/lang/String;Ljava/lang/String;III)I",
                         with_id(id, {proj_int(row), proj_text(file), proj_text(filter), proj_int(ignore_case),
                                      proj_int(match_any), proj_int(mode)}));
}

int proj_handle::AddNewGroup(int parent, const std::string &name)
{
    return proj_call_int("addNewGroup", "(IILjava/lang/String;II)I",
                         with_id(id, {proj_int(parent), proj_text(name), proj_int(1), proj_int(1)}));
}

int proj_handle::AddNewGroupWithSelection(const int32_t *rows, int count, const std::string &name)
{
    // Shortened in a copy, as name is const, and with the same limit that call applies to texts
    // coming from Java.
    std::string cut = name;
    jni_cut_utf8(cut, PROJ_TEXT_MAX);
    // A count of zero or less gives an empty list, and rows is then not read.
    std::vector<int32_t> list(rows, rows + (count > 0 ? count : 0));
    return proj_call_int("addNewGroupWithSelection", "(I[ILjava/lang/String;)I",
                         with_id(id, {proj_ints(std::move(list)), proj_text(cut)}));
}

int proj_handle::FilterTree(const std::string &filter, int ignore_case, int match_any, int mode)
{
    return proj_call_int("filterTree", "(ILjava/lang/String;III)I",
                         with_id(id, {proj_text(filter), proj_int(ignore_case), proj_int(match_any), proj_int(mode)}));
}

int proj_handle::FindInTree(int from, int bound, const std::string &text, int ignore_case, int match_any,
                               int mode, int backwards)
{
    return proj_call_int("findInTree", "(IIILjava/lang/String;IIII)I",
                         with_id(id, {proj_int(from), proj_int(bound), proj_text(text), proj_int(ignore_case),
                                      proj_int(match_any), proj_int(mode), proj_int(backwards)}));
}

int proj_handle::AddFileAtFilter(int group, const std::string &file, const std::string &filter, int flag)
{
    // flag is the middle one of the three closing integers; the 1 before it and the 0 after it are
    // fixed, so callers cannot choose them.
    return proj_call_int("addFileAtFilter", "(IILjava/lang/String;Ljava/lang/String;III)I",
                         with_id(id, {proj_int(group), proj_text(file), proj_text(filter), proj_int(1),
                                      proj_int(flag), proj_int(0)}));
}

int proj_handle::AddDir(int row, const std::string &folder, int flag)
{
    return proj_call_int("addDir", "(IILjava/lang/String;II)I",
                         with_id(id, {proj_int(row), proj_text(folder), proj_int(flag), proj_int(-1)}));
}

int proj_handle::AddFolderFiltered(int row, const std::string &folder, int flag, const std::string &filter,
                                      int ignore_case, int match_any, int mode)
{
    // The fixed 1 between flag and filter fills the fifth slot of the signature. Without it the
    // filter text would land where Java expects an int.
    return proj_call_int("addFolderFiltered", "(IILjava/lang/String;IILjava/lang/String;III)I",
                         with_id(id, {proj_int(row), proj_text(folder), proj_int(flag), proj_int(1),
                                      proj_text(filter), proj_int(ignore_case), proj_int(match_any),
                                      proj_int(mode)}));
}

int proj_handle::IsFileExistInGroup(int group, const std::string &file, const std::string &second)
{
    return proj_call_int("isFileExistInGroup", "(IILjava/lang/String;Ljava/lang/String;)I",
                         with_id(id, {proj_int(group), proj_text(file), proj_text(second)}));
}

// Sorts by the kind of the node and does not use the Java method sortNode, which
// java_projects_sortNode calls with a list of rows.
int SortNode(proj_handle *handle, int row)
{
    const int kind = java_projects_getNodeType(handle->id, row);
    // Covers a type of 0 and the negative failure codes alike, so a -5008 from the attach also
    // ends as -1.
    if (kind <= 0)
        return -1;
    if (kind == PROJ_NODE_GROUP)
        return proj_call_int("sortTree", "(II)I", {proj_int(handle->id), proj_int(row)});
    // The whole project is sorted, so only its id is passed and row has served just to find the
    // kind.
    if (kind == PROJ_NODE_PROJECT)
        return proj_call_int("sortProject", "(I)I", {proj_int(handle->id)});
    // A node that is neither group nor project is left unsorted, with a code distinct from the -1
    // above.
    return -2;
}
