// javacall, jniinit and the calls of the Javacall class.
#include "kernel/java/javacall.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/java/jvm.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "platform/console.h"

namespace {

// Runs static Java methods for the javacall command and manages the virtual machine's start,
// garbage collection and class-path queries. cmd_javacall parses the names, the data selection and
// the options, then javacall_load puts the class name in dotted form and javacall_invoke calls the
// Java loader. During that call a break_watch thread turns Break into a Java interrupt. Java
// exceptions are reported and cleared before control returns to the interpreter. The syntax
// context stays filled in the global object because native methods read it during the call.
void err_line(const char *text)
{
    interp.output_level = 3;
    disp_text(text);
    disp_newline();
}

// True when name is a Java name as javacall takes it: identifiers (letters,
// digits, "_" and "$", not starting with a digit; bytes beyond ASCII count
// as letters, as Java allows letters of every script), joined by dots or,
// for a class, slashes.
bool java_name_ok(const std::string &name, bool qualified)
{
    // start is true while an identifier still needs its first character. That one flag refuses a
    // leading digit, a doubled separator as in "a..b" and, through the final return, a trailing
    // dot or an empty name.
    bool start = true;
    // The bytes are taken as unsigned because isalpha and isdigit are undefined for negative
    // values, and because the test for bytes beyond ASCII compares with 0x80.
    for (unsigned char c : name) {
        if (qualified && (c == '.' || c == '/')) {
            if (start)
                return false;
            start = true;
            continue;
        }
        const bool letter = std::isalpha(c) || c == '_' || c == '$' || c >= 0x80;
        if (!letter && !(std::isdigit(c) && !start))
            return false;
        start = false;
    }
    return !start;
}

// The class or method word of javacall: the next token, a leading quote
// dropped. A word that goes on past the token (a separator such as "/" or
// "-" inside it) or is no Java name is refused with "<word> invalid Java
// class name" (or method name), 198; an empty word (also "") is left to
// the caller.
int javacall_name_word(std::string &out, bool qualified)
{
    out = tok_next(&interp.parse, SYNTAX_SEP_STD);
    const bool quoted = !out.empty() && out[0] == '"';
    if (quoted)
        out.erase(0, 1);
    if (out.empty())
        return 0;
    std::string word = out;
    // An unquoted word is refused when characters follow the token directly. If the token is "my"
    // and "-class" comes next, word becomes "my-class", differs from out, and the message shows
    // the word as typed. A quoted word skips this and is judged by the name rule alone.
    if (!quoted) {
        // The rest of the word as it was typed, up to a blank or a comma.
        const char *p = interp.parse.position;
        while (*p && *p != ' ' && *p != ',')
            word += *p++;
    }
    if (word == out && java_name_ok(out, qualified))
        return 0;
    err_print(word + (qualified ? " invalid Java class name\n" : " invalid Java method name\n"));
    return 198;
}

}  // namespace

// For the text "a b" c with its double quotes, the first word is a b, the second is c, and out
// becomes a b;c. On 198 out may already hold the words before the unclosed quote, so it is usable
// only after 0.
int javacall_split_list(const char *text, std::string &out)
{
    out.clear();
    const char *p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        std::string word;
        if (*p == '"') {
            const char *close = std::strchr(p + 1, '"');
            if (!close)
                return 198;
            word.assign(p + 1, close);
            p = close + 1;
        } else if (p[0] == '`' && p[1] == '"') {
            // Compound quotes nest, so the closing pair is found by depth. In `"a `"b"' c"' the
            // depth goes 1, 2, 1, 0 and the word is a `"b"' c, with the inner quotes kept.
            int depth = 0;
            const char *q = p;
            const char *close = nullptr;
            while (*q) {
                if (q[0] == '`' && q[1] == '"') {
                    ++depth;
                    q += 2;
                } else if (q[0] == '"' && q[1] == '\'') {
                    if (--depth == 0) {
                        close = q;
                        break;
                    }
                    q += 2;
                } else {
                    ++q;
                }
            }
            if (!close)
                return 198;
            word.assign(p + 2, close);
            p = close + 2;
        } else {
            const char *end = std::strchr(p, ' ');
            if (!end)
                end = p + std::strlen(p);
            word.assign(p, end);
            p = end;
        }
        if (!out.empty())
            out += ';';
        out += word;
    }
    return 0;
}

std::vector<std::string> javacall_arg_words(const char *args)
{
    std::vector<std::string> words;
    if (!args)
        return words;
    // The tokenizer gets a writable pointer, so it works on a private copy, which has to outlive
    // the loop. Each token is copied into words before the next one is read.
    std::string copy = args;
    parse_ctx pc;
    parse_ctx_point(&pc, copy.data());
    for (;;) {
        const char *t = tok_next(&pc, " ");
        if (!*t)
            break;
        // A quoted token still carries its opening quote, which is skipped here. A token of
        // nothing but that quote is therefore not taken for the end of the text and adds an empty
        // word.
        words.emplace_back(t[0] == '"' ? t + 1 : t);
    }
    return words;
}

namespace {

// When the pending exception is the exit guard's refusal of System.exit
// (com.korva.ExitGuard.Refused), its message as one error line instead of
// a stack trace; true then. The exception stays pending.
bool exit_refusal_report(JNIEnv *env)
{
    jthrowable ex = env->ExceptionOccurred();
    if (!ex)
        return false;
    // Looking up classes and calling methods is not allowed in JNI while an exception is pending,
    // so it is held in ex, cleared, and thrown again at the end.
    env->ExceptionClear();
    bool refused = false;
    if (jclass cls = env->FindClass("com/korva/ExitGuard$Refused")) {
        refused = env->IsInstanceOf(ex, cls);
        jmethodID get = refused ? env->GetMethodID(cls, "getMessage", "()Ljava/lang/String;") : nullptr;
        auto text = get ? static_cast<jstring>(env->CallObjectMethod(ex, get)) : nullptr;
        // getMessage can itself throw or answer null; bytes is then null and the fixed text is
        // printed.
        char *bytes = text && !env->ExceptionCheck() ? jni_get_string(env, text) : nullptr;
        if (refused)
            err_line(bytes ? bytes : "Java code may not end the program");
        std::free(bytes);
        if (text)
            env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
    }
    // A failed lookup above leaves an exception of its own. It is dropped so that the original one
    // is pending again for the caller's report.
    env->ExceptionClear();
    env->Throw(ex);
    env->DeleteLocalRef(ex);
    return refused;
}

// Nothing polls for Break while Java code runs on the kernel's thread, so
// a watcher beside the call interrupts that Java thread when Break comes:
// a sleep, a wait or an interruptible read ends, and the call returns.
class break_watch {
public:
    // Must be built on the thread that makes the Java call, since currentThread decides whom the
    // watcher interrupts. If a lookup fails, no watcher starts and the call simply runs without
    // Break. The constructor clears any pending exception, so none that matters may be pending
    // here.
    explicit break_watch(JNIEnv *env) : env_(env)
    {
        jclass t = env->FindClass("java/lang/Thread");
        jmethodID current = t ? env->GetStaticMethodID(t, "currentThread", "()Ljava/lang/Thread;") : nullptr;
        interrupt_ = t ? env->GetMethodID(t, "interrupt", "()V") : nullptr;
        interrupted_ = t ? env->GetStaticMethodID(t, "interrupted", "()Z") : nullptr;
        jobject self = current && interrupt_ && interrupted_ ? env->CallStaticObjectMethod(t, current) : nullptr;
        if (self) {
            // Local references are valid only on the thread that made them, so the watcher thread
            // needs global ones.
            thread_class_ = static_cast<jclass>(env->NewGlobalRef(t));
            target_ = env->NewGlobalRef(self);
            env->DeleteLocalRef(self);
        }
        if (t)
            env->DeleteLocalRef(t);
        env->ExceptionClear();
        // Started last and from the constructor's body, because the mutex, the condition variable
        // and the flags are declared after worker_ and have to exist before run uses them.
        if (target_ && thread_class_)
            worker_ = std::thread(&break_watch::run, this);
    }
    ~break_watch()
    {
        // Covers a scope left without broke: destroying a std::thread that is still joinable ends
        // the program. After broke the thread is already joined and this is skipped.
        if (worker_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_);
                done_ = true;
            }
            cv_.notify_one();
            worker_.join();
        }
        if (target_)
            env_->DeleteGlobalRef(target_);
        if (thread_class_)
            env_->DeleteGlobalRef(thread_class_);
    }
    // After the call: true when Break interrupted it. The thread's
    // interrupt status is cleared; an exception of the call stays pending.
    bool broke()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        if (worker_.joinable())
            worker_.join();
        // The join above has ended the watcher, so fired_ can be read without the lock.
        if (!fired_)
            return false;
        // Thread.interrupted clears the status of the thread that calls it, so it has to run here
        // and not on the watcher. A status left set would make the next sleep or wait in later
        // Java code throw at once. The exception of the call is put aside meanwhile, as no method
        // may be called with one pending.
        jthrowable pending = env_->ExceptionOccurred();
        env_->ExceptionClear();
        env_->CallStaticBooleanMethod(thread_class_, interrupted_);
        env_->ExceptionClear();
        if (pending) {
            env_->Throw(pending);
            env_->DeleteLocalRef(pending);
        }
        return true;
    }

private:
    void run()
    {
        // A JNIEnv belongs to one thread, so the watcher attaches to get its own. As a daemon
        // thread it does not hold up a shutdown of the virtual machine.
        JNIEnv *env = nullptr;
        if (jvm_handle->AttachCurrentThreadAsDaemon(reinterpret_cast<void **>(&env), nullptr) != JNI_OK)
            return;
        std::unique_lock<std::mutex> lock(m_);
        while (!done_) {
            // Interrupts at most once for each watched call; fired_ stays set so that broke can
            // report it.
            if (!fired_ && console_break_pending()) {
                fired_ = true;
                env->CallVoidMethod(target_, interrupt_);
                env->ExceptionClear();
            }
            // Nothing signals a Break to this thread, so it looks every 20 milliseconds. The wait
            // gives up the lock, which lets broke or the destructor set done_ and wake it at once.
            cv_.wait_for(lock, std::chrono::milliseconds(20));
        }
        lock.unlock();
        jvm_handle->DetachCurrentThread();
    }

    JNIEnv *env_;
    jclass thread_class_ = nullptr;
    jobject target_ = nullptr;
    jmethodID interrupt_ = nullptr, interrupted_ = nullptr;
    std::thread worker_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false, fired_ = false;
};

int javacall_invoke(const char *class_name, const char *method, const char *args, const char *jars,
                    const char *classpath_list)
{
    JNIEnv *env = nullptr;
    if (int rc = jvm_attach(&env))
        return rc;
    std::string classpath;
    if (int rc = jar_find_along_adopath(classpath, jars ? jars : "", interp.version < 1500))
        return err_report(rc);
    if (classpath_list && *classpath_list) {
        std::string extra = classpath_list;
        if (classpath.size() + extra.size() + 1 < CLASSPATH_MAX)
            classpath += extra + ";";
    }
    int result = 0;
    bool broke = false;
    jclass cls = env->FindClass("com/korva/Javacall");
    if (cls) {
        const std::vector<std::string> words = javacall_arg_words(args);
        // Each object is made only if the one before it succeeded, because a failure leaves an
        // exception pending. The nulls pass down the chain to made, the call is skipped, and the
        // exception is reported below.
        jstring jclass_name = jni_new_string(env, class_name);
        jstring jmethod = jclass_name ? jni_new_string(env, method) : nullptr;
        jstring jpath = jmethod ? jni_new_string(env, classpath.c_str()) : nullptr;
        jstring jsep = jpath ? jni_new_string(env, ";") : nullptr;
        jstring jempty = jsep ? jni_new_string(env, "") : nullptr;
        jobjectArray jargs = nullptr;
        if (jempty)
            jargs = env->NewObjectArray((jsize)words.size(), jni_string_class(env), jempty);
        jmethodID load = jargs ? env->GetStaticMethodID(cls, "load",
                                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                                        "Ljava/lang/String;[Ljava/lang/String;)I")
                               : nullptr;
        bool made = load != nullptr;
        for (size_t i = 0; made && i < words.size(); ++i) {
            jstring w = jni_new_string(env, words[i].c_str());
            if (!w) {
                made = false;
                break;
            }
            env->SetObjectArrayElement(jargs, (jsize)i, w);
            // Released inside the loop so that a long args() text does not pile up one local
            // reference for each word.
            env->DeleteLocalRef(w);
        }
        // Checked before the watcher is built, since its constructor would clear an exception
        // raised while the array was filled.
        if (made && !env->ExceptionCheck()) {
            break_watch watch(env);
            result = env->CallStaticIntMethod(cls, load, jclass_name, jmethod, jpath, jsep, jargs);
            broke = watch.broke();
        }
        for (jobject r : {(jobject)jclass_name, (jobject)jmethod, (jobject)jpath, (jobject)jsep, (jobject)jempty,
                          (jobject)jargs})
            if (r)
                env->DeleteLocalRef(r);
        env->DeleteLocalRef(cls);
    }
    // Java code that Break ended with an exception ends with the command's
    // Break; code that answered the Break itself keeps its own result.
    if (broke && env->ExceptionCheck() && win_break_now()) {
        env->ExceptionClear();
        return 1;
    }
    // An exception overrides the number in result. The refusal check comes first and leaves the
    // exception pending, so the general report still finds it when the check answers false.
    if (env->ExceptionCheck()) {
        if (!exit_refusal_report(env))
            jni_exception_report(env);
        env->ExceptionClear();
        return 5100;
    }
    return result;
}

}  // namespace

int javacall_load(const char *class_name, const char *method, const char *args, const char *jars,
                  const char *classpath_list)
{
    // Class names reach the Java loader in dotted form: com/a/B becomes com.a.B. A null name
    // becomes an empty one.
    std::string dotted = class_name ? class_name : "";
    for (char &c : dotted)
        if (c == '/')
            c = '.';
    return javacall_invoke(dotted.c_str(), method, args, jars, classpath_list);
}

int cmd_javacall(int)
{
    // 2. Class and method, each a Java name.
    std::string cls, method;
    if (int rc = javacall_name_word(cls, true))
        return rc;
    if (cls.empty())
        return err_report(5006);
    if (int rc = javacall_name_word(method, false))
        return rc;
    if (method.empty())
        return err_report(5007);
    // 3. varlist, if and in, left in the global context for the natives.
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc))
        return rc;
    // The settings are filled in before syntax_parse, which reads the command's remaining parts by
    // them; weights, using and an expression are not accepted.
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, sc))
        return rc;
    // 4. The options.
    const int cap = 1 << 20;
    // The buffers start zeroed, so an option that was not given reads as an empty string in the
    // tests and list splits below. At 1 MiB each they are kept off the stack.
    std::vector<char> args(cap), jars(cap), classpath(cap);
    // The answer for ui is not used; the option is asked for so that the leftover check, which has
    // to follow all option calls, does not refuse it.
    opt_switch(&interp.parse, sc, "ui", 2, 0);
    opt_string_arg_raw(&interp.parse, sc, "args", 4, args.data(), cap);
    opt_string_arg_raw(&interp.parse, sc, "jars", 3, jars.data(), cap);
    opt_string_arg_raw(&interp.parse, sc, "classpath", 9, classpath.data(), cap);
    const int systempath = opt_switch(&interp.parse, sc, "systempath", 3, 0);
    if (int rc = opt_report_leftover(&interp.parse, sc))
        return rc;
    // 5.
    if (interp.version >= 1500 && systempath != 1 && !jars[0] && !classpath[0]) {
        interp.output_level = 3;
        disp_kmcl("{error}either option {bf:jars()} or option {bf:classpath()} must be specified\n");
        return 198;
    }
    // 6. The lists.
    std::string path_list, jar_list;
    if (javacall_split_list(classpath.data(), path_list) || javacall_split_list(jars.data(), jar_list)) {
        if (interp.debug)
            err_line("javacall parsing - invalid quotes");
        return 198;
    }
    // 7.
    return javacall_load(cls.c_str(), method.c_str(), args.data(), jar_list.c_str(), path_list.c_str());
}

// done is set once the machine is attached, even when the collection throws and rc becomes 5100.
// Success has to be read from rc; a failed attach leaves done as the caller set it.
void jniinit_run(jniinit_request *req)
{
    JNIEnv *env = nullptr;
    req->rc = jvm_attach(&env);
    if (req->rc)
        return;
    if (req->collect) {
        if (jclass cls = env->FindClass("com/korva/kfi/KFIToolkit")) {
            if (jmethodID m = env->GetStaticMethodID(cls, "callGC", "()V"))
                env->CallStaticVoidMethod(cls, m);
            env->DeleteLocalRef(cls);
        }
        if (env->ExceptionCheck()) {
            jni_exception_report(env);
            env->ExceptionClear();
            req->rc = err_report(5100);
        }
    }
    req->done = 1;
}

int cmd_jniinit(int)
{
    jniinit_request req{interp.debug, 0, 0};
    jniinit_run(&req);
    return req.rc;
}

int javacall_discard()
{
    // jvm_attach can start a virtual machine, so the handle is tested first; there is nothing to
    // discard without one.
    if (!jvm_handle)
        return 0;
    JNIEnv *env = nullptr;
    int rc = jvm_attach(&env);
    if (rc == 0) {
        if (jclass cls = env->FindClass("com/korva/Javacall")) {
            if (jmethodID m = env->GetStaticMethodID(cls, "discard", "()V"))
                env->CallStaticVoidMethod(cls, m);
            env->DeleteLocalRef(cls);
        }
        if (env->ExceptionCheck()) {
            jni_exception_report(env);
            env->ExceptionClear();
            rc = err_report(5100);
        }
    }
    // Collecting after the discard lets Java reclaim classes that are no longer referenced. It
    // runs even when the discard failed, and its own code does not replace rc.
    if (jvm_handle) {
        jniinit_request req{1, 0, 0};
        jniinit_run(&req);
    }
    return rc;
}

// out must have room for at least one byte, as it is emptied before anything can fail. A path
// longer than size - 1 bytes is cut and still ends in a NUL. done is set on failure too, so rc
// tells the outcome.
void java_classpath_query(java_classpath_request *req)
{
    req->out[0] = '\0';
    JNIEnv *env = nullptr;
    req->rc = jvm_attach(&env);
    if (req->rc == 0) {
        jstring got = nullptr;
        if (req->system) {
            if (jclass cls = env->FindClass("java/lang/System")) {
                jstring key = env->NewStringUTF("java.class.path");
                jmethodID m = env->GetStaticMethodID(cls, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
                if (key && m)
                    got = static_cast<jstring>(env->CallStaticObjectMethod(cls, m, key));
                if (key)
                    env->DeleteLocalRef(key);
                env->DeleteLocalRef(cls);
            }
        } else if (jclass cls = env->FindClass("com/korva/Javacall")) {
            if (jmethodID m = env->GetStaticMethodID(cls, "getLastClasspath", "()Ljava/lang/String;"))
                got = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
            env->DeleteLocalRef(cls);
        }
        if (got && !env->ExceptionCheck()) {
            if (const char *s = env->GetStringUTFChars(got, nullptr)) {
                std::snprintf(req->out, (size_t)req->size, "%s", s);
                env->ReleaseStringUTFChars(got, s);
            }
        }
        if (got)
            env->DeleteLocalRef(got);
        req->rc = jni_exception_rc(env, req->rc);
    }
    req->done = 1;
}
