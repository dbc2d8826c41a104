// Start of the Java virtual machine and the JNI call layer.
#include "kernel/java/jvm.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/java/java_bridge.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jni_register.h"
#include "kernel/output/output_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/c_locale.h"
#include "platform/process.h"
#include "platform/fs.h"

JavaVM *jvm_handle = nullptr;

namespace {

jclass string_class = nullptr;
jmethodID string_get_bytes = nullptr;

// The integer value of a whole setting text, or dflt.
long pref_int(const char *name, long dflt)
{
    char buf[64];
    winpref_get("java", name, "", buf, sizeof buf);
    char *end = nullptr;
    long v = std::strtol(buf, &end, 10);
    return end != buf && *end == '\0' ? v : dflt;
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lib/server/libjvm.so under a Java home folder.
std::string jvm_lib_of_home(std::string home)
{
    if (home.empty() || home.back() != '/')
        home += '/';
    return home + "lib/server/libjvm.so";
}

// The library of the JDK that holds the first executable "java" on the
// PATH: the link resolved to the real file, its bin folder's parent as the
// home; empty when none is found.
std::string jvm_lib_beside_path_java()
{
    const char *path = std::getenv("PATH");
    if (!path)
        return {};
    std::string dirs = path;
    size_t from = 0;
    while (from <= dirs.size()) {
        size_t colon = dirs.find(':', from);
        if (colon == std::string::npos)
            colon = dirs.size();
        std::string dir = dirs.substr(from, colon - from);
        from = colon + 1;
        if (dir.empty())
            dir = ".";
        const std::string exe = dir + "/java";
        if (access(exe.c_str(), X_OK) != 0 || !file_exists(exe))
            continue;
        char *real = realpath(exe.c_str(), nullptr);
        if (!real)
            continue;
        std::string bin = real;
        std::free(real);
        size_t slash = bin.find_last_of('/');
        if (slash == std::string::npos)
            continue;
        bin.resize(slash);  // .../bin
        slash = bin.find_last_of('/');
        if (slash == std::string::npos)
            continue;
        std::string lib = jvm_lib_of_home(bin.substr(0, slash));
        if (file_exists(lib))
            return lib;
    }
    return {};
}

void err_line(const char *text)
{
    interp.output_level = 3;
    disp_text(text);
    disp_newline();
}

using create_vm_fn = jint (*)(JavaVM **, void **, void *);

// The class path the virtual machine starts with: the archives of the
// installation's utilities folder and its jar subfolder, joined with ":".
int start_classpath(std::string &out)
{
    std::string listed;
    if (int rc = jvm_classpath_build(listed))
        return rc;
    out.clear();
    size_t from = 0;
    while (from < listed.size()) {
        size_t semi = listed.find(';', from);
        if (semi == std::string::npos)
            semi = listed.size();
        if (semi > from) {
            if (!out.empty())
                out += ':';
            out.append(listed, from, semi - from);
        }
        from = semi + 1;
    }
    return 0;
}

// Called by the virtual machine when it ends the process (an exit that
// got past the exit guard, where the guard could not be installed): the
// process cannot be kept, so the user is told before it ends.
void JNICALL jvm_exit_hook(jint status)
{
    char line[160];
    std::snprintf(line, sizeof line,
                  "Java ends the program with status %d (System.exit); the data in memory are lost", (int)status);
    err_line(line);
    disp_flush();
}

// The exit guard's class and its refusal, held for refuse_exit: that runs
// on the thread of whatever Java code asked to exit, where FindClass would
// look in the runtime's own classes only.
jclass guard_class = nullptr;
jmethodID guard_refusal = nullptr;

// Takes the place of the runtime's java.lang.Shutdown.beforeHalt, the first
// step of Runtime.exit (System.exit's too) and of Runtime.halt, taken before
// any shutdown hook runs or the runtime marks itself as ending: it throws
// com.korva.ExitGuard's refusal instead, so the call fails in the Java code
// that made it and the program, its data and the virtual machine go on.
void JNICALL refuse_exit(JNIEnv *env, jclass)
{
    jobject refusal = guard_refusal ? env->CallStaticObjectMethod(guard_class, guard_refusal) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        refusal = nullptr;
    }
    if (refusal) {
        env->Throw(static_cast<jthrowable>(refusal));
        env->DeleteLocalRef(refusal);
    } else if (jclass cls = env->FindClass("java/lang/SecurityException")) {
        env->ThrowNew(cls, "Java code may not end the program");
        env->DeleteLocalRef(cls);
    }
}

// Installs the exit guard, on every runtime release (none lets a security
// manager refuse exits any more): Shutdown.beforeHalt is bound to
// refuse_exit. The runtime warns about a rebinding of its own natives;
// the start's -Xlog option keeps that warning out of the Results. True
// when the guard is in force; without it the exit hook speaks.
bool exit_guard_install(JNIEnv *env)
{
    if (jclass cls = env->FindClass("com/korva/ExitGuard")) {
        guard_refusal = env->GetStaticMethodID(cls, "refusal", "()Lcom/korva/ExitGuard$Refused;");
        if (guard_refusal)
            guard_class = static_cast<jclass>(env->NewGlobalRef(cls));
        env->DeleteLocalRef(cls);
    }
    env->ExceptionClear();
    bool on = false;
    if (jclass shutdown = env->FindClass("java/lang/Shutdown")) {
        JNINativeMethod m{const_cast<char *>("beforeHalt"), const_cast<char *>("()V"),
                          reinterpret_cast<void *>(&refuse_exit)};
        on = env->RegisterNatives(shutdown, &m, 1) == 0;
        env->DeleteLocalRef(shutdown);
    }
    env->ExceptionClear();
    return on;
}

// The launcher beside a library lib/<kind>/libjvm.so of a Java home:
// <home>/bin/java; empty when the library lies elsewhere or there is none.
std::string launcher_of_lib(const std::string &lib)
{
    std::string home = lib;
    for (int up = 0; up < 3; ++up) {
        const size_t slash = home.find_last_of('/');
        if (slash == std::string::npos)
            return {};
        home.resize(slash);
    }
    const std::string exe = home + "/bin/java";
    return access(exe.c_str(), X_OK) == 0 && file_exists(exe) ? exe : std::string();
}

// A virtual machine that cannot start (a heap it cannot reserve, an option
// its release refuses, a broken installation) ends the process it starts
// in, so the start is first tried in a process of its own: the launcher
// beside the library runs with the same options and -version. 0 when that
// started, and when there is no launcher (the start is then made here
// alone); else the launcher's lines are printed in the error style and
// 5003 returned. The launcher runs once for a launcher and its options:
// a start tried again with them gives the same answer without it.
int jvm_start_trial(const std::string &lib, const std::vector<std::string> &options)
{
    const std::string exe = launcher_of_lib(lib);
    if (exe.empty())
        return 0;
    std::vector<std::string> argv{exe};
    // The class path plays no part in the start and may be longer than
    // one argument can be.
    for (const std::string &o : options)
        if (o.compare(0, 18, "-Djava.class.path=") != 0)
            argv.push_back(o);
    argv.push_back("-version");
    std::string key;
    for (const std::string &a : argv)
        key += a + '\0';
    if (key != java.trial_key) {
        java.trial_said.clear();
        // JDK_JAVA_OPTIONS is read by the launcher alone.
        java.trial_status = plat_run_output(argv, {"JDK_JAVA_OPTIONS"}, &java.trial_said, 4096);
        java.trial_key = key;
    }
    if (java.trial_status == 0)
        return 0;
    std::string said = java.trial_said;
    if (!said.empty() && said.back() != '\n')
        said += '\n';
    print_lines_at_level(3, said.data(), disp_text);
    return err_report(5003);
}

}  // namespace

int jvm_heap_mb()
{
    long init = pref_int("java_heapinit_64", 32);
    if (init < 32)
        init = 32;
    long max = pref_int("java_heapmax_64", 384);
    long mb = init > max ? init : max;
    // A size beyond an int asks for the largest one (which the virtual
    // machine refuses) rather than a wrapped, smaller heap.
    if (mb > INT_MAX)
        mb = INT_MAX;
    return static_cast<int>(mb < 64 ? 64 : mb);
}

char *jvm_dll_path(char *buffer, int size)
{
    winpref_get("java", "java_vmpath_64", "", buffer, size);
    if (buffer[0])
        return buffer;
    // $JAVA_HOME, then Debian's default link, then the JDK whose java is on
    // the PATH; when none holds the library the first candidate is given,
    // so that the start fails on it.
    std::vector<std::string> homes;
    const char *home = std::getenv("JAVA_HOME");
    if (home && *home)
        homes.emplace_back(home);
    homes.emplace_back("/usr/lib/jvm/default-java");
    std::string first;
    for (size_t i = 0; i <= homes.size(); ++i) {
        std::string lib;
        if (i < homes.size()) {
            lib = jvm_lib_of_home(homes[i]);
        } else {
            lib = jvm_lib_beside_path_java();
            if (lib.empty())
                break;
        }
        if (first.empty())
            first = lib;
        if (file_exists(lib)) {
            first = lib;
            break;
        }
    }
    std::snprintf(buffer, (size_t)size, "%s", first.c_str());
    return buffer;
}

int jvm_attach(JNIEnv **env)
{
    *env = nullptr;
    // 1. No start while an update finishes; even a running machine is refused.
    if (java.update_in_progress) {
        if (interp.debug) {
            disp_text("JVM prevented from starting during updates.");
            disp_newline();
        }
        return err_report(5008);
    }
    // 2. Attach to the running machine.
    if (jvm_handle) {
        if (jvm_handle->AttachCurrentThread(reinterpret_cast<void **>(env), nullptr) < 0) {
            *env = nullptr;
            return err_report(5005);
        }
        return 0;
    }
    // 3. and 4. The class path.
    std::string classpath;
    if (int rc = start_classpath(classpath))
        return err_report(rc);
    if (classpath.size() >= CLASSPATH_MAX)
        return err_report(5001);
    // 6. The options, in their order.
    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + classpath);
    texts.push_back("-Xmx" + std::to_string(jvm_heap_mb()) + "M");
    texts.push_back("-Xss2M");
    texts.push_back("-XX:MinHeapFreeRatio=40");
    texts.push_back("-XX:MaxHeapFreeRatio=70");
    texts.push_back("-XX:ErrorFile=/dev/null");
    // The exit guard rebinds one of the runtime's natives, which it warns
    // about on standard output.
    texts.push_back("-Xlog:jni+resolve=off");
    // SIGINT (Break), SIGTERM and SIGHUP stay the program's: the runtime
    // would take them for an exit of its own.
    texts.push_back("-Xrs");
    // The runtime reaps child processes on a thread with a small stack of
    // its own; in this program, whose thread-local storage takes part of
    // every thread's stack, that thread overflows and dies, leaving its
    // children unreaped and their waits to time out. It takes the default
    // stack size instead.
    texts.push_back("-Djdk.lang.processReaperUseDefaultStackSize=true");
    if (setv.java_debugger)
        texts.push_back("-agentlib:jdwp=transport=dt_socket,server=y,suspend=n,address=127.0.0.1:8001");
    if (setv.java_jconsole)
        texts.push_back("-Dcom.sun.management.jmxremote");
    std::vector<JavaVMOption> options(texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        options[i].optionString = texts[i].data();
        options[i].extraInfo = nullptr;
    }
    // The virtual machine's exit hook: an exit that gets through is
    // announced before the process ends.
    static char exit_option[] = "exit";
    options[texts.size()].optionString = exit_option;
    options[texts.size()].extraInfo = reinterpret_cast<void *>(&jvm_exit_hook);
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_TRUE;
    // 7. The library must exist.
    char path[5286];
    jvm_dll_path(path, sizeof path);
    // A regular file, asked without waiting (the loader's open of a FIFO
    // would wait for a writer).
    if (!plat_regular_readable(path))
        return err_report(5004);
    // 8. to 11. Load it; the library stays loaded for the process.
    // A bare file name is the one just found in the current folder, not a
    // name for the library search path.
    std::string open_path = std::strchr(path, '/') ? path : std::string("./") + path;
    void *lib = dlopen(open_path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib)
        return err_report(5002);
    auto create = reinterpret_cast<create_vm_fn>(dlsym(lib, "JNI_CreateJavaVM"));
    if (!create)
        return err_report(5003);
    if (int rc = jvm_start_trial(open_path, texts))
        return rc;
    // 12.
    // The runtime sets the process's locale from the environment and takes
    // the user's character set for file names from it; the kernel's
    // thread holds the "C" locale again once it has started.
    jint created;
    {
        c_locale_foreign user_locale;
        created = create(&jvm_handle, reinterpret_cast<void **>(env), &args);
    }
    if (created < 0) {
        jvm_handle = nullptr;
        *env = nullptr;
        return err_report(5003);
    }
    setv.java_init = 1;
    // 13. The natives, once; then the guard against Java code ending the
    // process (without it the exit hook above speaks for it).
    const int rc = jni_register_all(*env);
    exit_guard_install(*env);
    return rc;
}

int jvm_heap_used_mb()
{
    JNIEnv *env = nullptr;
    if (jvm_attach(&env))
        return 0;
    jlong bytes = 0;
    if (jclass cls = env->FindClass("java/lang/Runtime")) {
        jmethodID get = env->GetStaticMethodID(cls, "getRuntime", "()Ljava/lang/Runtime;");
        jmethodID total = env->GetMethodID(cls, "totalMemory", "()J");
        jobject rt = get && total ? env->CallStaticObjectMethod(cls, get) : nullptr;
        if (rt) {
            bytes = env->CallLongMethod(rt, total);
            env->DeleteLocalRef(rt);
        }
        env->DeleteLocalRef(cls);
    }
    if (jni_exception_rc(env, 0))
        return 0;
    return static_cast<int>(bytes >> 20);
}

void print_lines_at_level(int level, char *text, int (*print)(const char *))
{
    out_state.output_level = (uint8_t)level;
    disp_set_style();
    print_lines_with(text, print);
}

void print_lines_with(char *text, int (*print)(const char *))
{
    char *line = text;
    while (*line) {
        char *lf = std::strchr(line, '\n');
        if (!lf) {
            print(line);
            break;
        }
        *lf = '\0';
        char *cr = lf > line && lf[-1] == '\r' ? lf - 1 : nullptr;
        if (cr)
            *cr = '\0';
        print(line);
        disp_newline();
        if (cr)
            *cr = '\r';
        *lf = '\n';
        line = lf + 1;
    }
    disp_flush();
}

void jni_exception_report(JNIEnv *env)
{
    jthrowable ex = env->ExceptionOccurred();
    if (!ex)
        return;
    auto not_available = [&](int level) {
        err_line("stacktrace not available");
        if (interp.debug) {
            char b[32];
            std::snprintf(b, sizeof b, "error level %d", level);
            err_line(b);
        }
    };
    // The stack trace is asked for with no exception pending.
    env->ExceptionClear();
    jclass ex_class = env->GetObjectClass(ex);
    if (!ex_class) {
        not_available(1);
        env->Throw(ex);
        env->DeleteLocalRef(ex);
        env->ExceptionDescribe();
        return;
    }
    env->DeleteLocalRef(ex_class);
    jclass toolkit = env->FindClass("com/korva/kfi/KFIToolkit");
    if (!toolkit) {
        env->ExceptionClear();
        not_available(2);
        env->Throw(ex);
        env->ExceptionDescribe();
        env->DeleteLocalRef(ex);
        return;
    }
    jmethodID m = env->GetStaticMethodID(toolkit, "stackTraceToString", "(Ljava/lang/Throwable;)Ljava/lang/String;");
    if (!m) {
        env->ExceptionClear();
        not_available(3);
        env->DeleteLocalRef(toolkit);
        env->Throw(ex);
        env->DeleteLocalRef(ex);
        env->ExceptionDescribe();
        return;
    }
    auto trace = static_cast<jstring>(env->CallStaticObjectMethod(toolkit, m, ex));
    env->DeleteLocalRef(toolkit);
    env->DeleteLocalRef(ex);
    env->ExceptionClear();
    if (!trace)
        return;
    if (char *text = jni_get_string(env, trace)) {
        if (*text)
            print_lines_with(text, disp_error_kmcl);
        std::free(text);
    }
    env->DeleteLocalRef(trace);
}

int jni_exception_rc(JNIEnv *env, int rc)
{
    if (!env || !env->ExceptionCheck())
        return rc;
    jni_exception_report(env);
    // The trace is printed once: what the virtual machine would describe
    // has already been shown.
    env->ExceptionClear();
    return 5100;
}

jclass jni_string_class(JNIEnv *env)
{
    if (string_class)
        return string_class;
    if (env->EnsureLocalCapacity(2) < 0)
        return nullptr;
    jclass local = env->FindClass("java/lang/String");
    if (!local)
        return nullptr;
    string_class = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return string_class;
}

char *jni_get_string(JNIEnv *env, jstring s)
{
    if (!s)
        return nullptr;
    jclass cls = jni_string_class(env);
    if (!cls)
        return nullptr;
    if (!string_get_bytes) {
        string_get_bytes = env->GetMethodID(cls, "getBytes", "(Ljava/lang/String;)[B");
        if (!string_get_bytes) {
            env->ExceptionClear();
            return nullptr;
        }
    }
    jstring charset = env->NewStringUTF("UTF-8");
    if (!charset) {
        env->ExceptionClear();
        return nullptr;
    }
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(s, string_get_bytes, charset));
    env->DeleteLocalRef(charset);
    if (env->ExceptionCheck() || !bytes) {
        env->ExceptionClear();
        if (bytes)
            env->DeleteLocalRef(bytes);
        return nullptr;
    }
    jsize n = env->GetArrayLength(bytes);
    char *out = static_cast<char *>(std::malloc((size_t)n + 1));
    if (!out) {
        env->DeleteLocalRef(bytes);
        jclass oom = env->FindClass("java/lang/OutOfMemoryError");
        if (oom)
            env->ThrowNew(oom, nullptr);
        return nullptr;
    }
    env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte *>(out));
    out[n] = '\0';
    env->DeleteLocalRef(bytes);
    return out;
}

jstring jni_new_string(JNIEnv *env, const char *text, int64_t len)
{
    if (!text)
        return nullptr;
    jclass cls = jni_string_class(env);
    if (!cls)
        return nullptr;
    jsize n = static_cast<jsize>(len < 0 ? (int64_t)std::strlen(text) : len);
    jbyteArray bytes = env->NewByteArray(n);
    if (!bytes)
        return nullptr;
    env->SetByteArrayRegion(bytes, 0, n, reinterpret_cast<const jbyte *>(text));
    jstring charset = env->NewStringUTF("UTF-8");
    jmethodID ctor = env->GetMethodID(cls, "<init>", "([BLjava/lang/String;)V");
    jstring out = nullptr;
    if (charset && ctor)
        out = static_cast<jstring>(env->NewObject(cls, ctor, bytes, charset));
    env->DeleteLocalRef(bytes);
    if (charset)
        env->DeleteLocalRef(charset);
    return env->ExceptionCheck() ? nullptr : out;
}

bool jni_array_given(JNIEnv *env, jarray a)
{
    if (a)
        return true;
    if (jclass npe = env->FindClass("java/lang/NullPointerException"))
        env->ThrowNew(npe, nullptr);
    return false;
}

char *jni_get_byte_array(JNIEnv *env, jbyteArray a, int *len)
{
    *len = 0;
    if (!jni_array_given(env, a))
        return nullptr;
    jsize n = env->GetArrayLength(a);
    *len = n;
    char *out = static_cast<char *>(std::malloc(n > 0 ? (size_t)n : 1));
    if (!out) {
        if (jclass oom = env->FindClass("java/lang/OutOfMemoryError"))
            env->ThrowNew(oom, nullptr);
        return nullptr;
    }
    env->GetByteArrayRegion(a, 0, n, reinterpret_cast<jbyte *>(out));
    return out;
}

char *jni_get_byte_array_region(JNIEnv *env, jbyteArray a, int start, int count, int *len)
{
    *len = 0;
    if (!jni_array_given(env, a))
        return nullptr;
    jsize n = env->GetArrayLength(a);
    *len = n;
    char *out = static_cast<char *>(std::malloc(n > 0 ? (size_t)n : 1));
    if (!out) {
        if (jclass oom = env->FindClass("java/lang/OutOfMemoryError"))
            env->ThrowNew(oom, nullptr);
        return nullptr;
    }
    if (start < 0 || count < 0 || (int64_t)start + count > n) {
        if (jclass ioob = env->FindClass("java/lang/IndexOutOfBoundsException"))
            env->ThrowNew(ioob, nullptr);
        return out;
    }
    env->GetByteArrayRegion(a, start, count, reinterpret_cast<jbyte *>(out));
    return out;
}

jobject jni_new_double(JNIEnv *env, double x)
{
    jclass cls = env->FindClass("java/lang/Double");
    if (!cls)
        return nullptr;
    jobject out = nullptr;
    if (jmethodID ctor = env->GetMethodID(cls, "<init>", "(D)V"))
        out = env->NewObject(cls, ctor, x);
    env->DeleteLocalRef(cls);
    return out;
}

jobjectArray jni_new_string_array(JNIEnv *env, int n)
{
    jclass cls = jni_string_class(env);
    jstring empty = cls ? jni_new_string(env, "") : nullptr;
    if (!empty)
        return nullptr;
    jobjectArray a = env->NewObjectArray(n, cls, empty);
    env->DeleteLocalRef(empty);
    return a;
}
