// The start of the Java virtual machine in a process of its own (each test
// of this file runs in its own process): registration with and without the
// toolkit classes on the class path. Skipped only when no Java runtime is
// found.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/java/javacall.h"
#include "kernel/java/jvm.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "tests/unit/interp/err_capture.h"

namespace {

bool have_jvm()
{
    char b[5286];
    return access(jvm_dll_path(b, sizeof b), R_OK) == 0;
}

// The installation folder the class path is built from, for one test.
class install_folder {
public:
    explicit install_folder(const std::string &dir) : saved_(sysdirs.korva) { sysdirs.korva = dir; }
    ~install_folder() { sysdirs.korva = saved_; }

private:
    std::string saved_;
};

TEST(JvmStart, WithoutTheToolkitTheFirstCallFailsAndTheNextAttaches)
{
    if (!have_jvm())
        GTEST_SKIP() << "no Java runtime";
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    char tmpl[] = "/tmp/korva-jvm-empty-XXXXXX";
    install_folder dir(mkdtemp(tmpl));
    err_capture cap;
    JNIEnv *env = nullptr;
    // The toolkit's classes are missing: registration's exception has no
    // stack trace printer either.
    EXPECT_EQ(jvm_attach(&env), 5100);
    EXPECT_EQ(cap.text(), "stacktrace not available\n");
    ASSERT_NE(jvm_handle, nullptr);
    EXPECT_EQ(jvm_attach(&env), 0);
    EXPECT_NE(env, nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST(JvmStart, WithTheToolkitNativesAreRegisteredOnce)
{
    if (!have_jvm())
        GTEST_SKIP() << "no Java runtime";
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    install_folder dir(KORVA_BUILD_DIR);
    err_capture cap;
    jniinit_request first{0, -1, 0};
    jniinit_run(&first);
    EXPECT_EQ(first.rc, 0);
    EXPECT_EQ(first.done, 1);
    JavaVM *vm = jvm_handle;
    ASSERT_NE(vm, nullptr);
    jniinit_request again{1, -1, 0};
    jniinit_run(&again);
    EXPECT_EQ(again.rc, 0);
    EXPECT_EQ(jvm_handle, vm);
    EXPECT_EQ(cap.text(), "");
    // A bound native answers: Data.getMissingValue is ".".
    JNIEnv *env = nullptr;
    ASSERT_EQ(jvm_attach(&env), 0);
    jclass data = env->FindClass("com/korva/kfi/Data");
    ASSERT_NE(data, nullptr);
    jmethodID m = env->GetStaticMethodID(data, "getMissingValue", "()D");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(env->CallStaticDoubleMethod(data, m), 0x1p1023);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST(JvmStart, TextCrossesAsUtf8BothWays)
{
    if (!have_jvm())
        GTEST_SKIP() << "no Java runtime";
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    install_folder dir(KORVA_BUILD_DIR);
    JNIEnv *env = nullptr;
    ASSERT_EQ(jvm_attach(&env), 0);
    // Characters of three and four bytes, and an embedded NUL that the
    // modified UTF-8 of NewStringUTF would change.
    const std::string text = std::string("\xE2\x82\xAC \xF0\x9F\x98\x80 a") + '\0' + "b";
    jstring s = jni_new_string(env, text.data(), (int64_t)text.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(env->GetStringLength(s), 8);  // the 4-byte character is two UTF-16 units
    char *back = jni_get_string(env, s);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back, text.size()), text);
    std::free(back);
    EXPECT_EQ(jni_get_string(env, nullptr), nullptr);
}

// System.exit(status) called through JNI; true when it threw the exit
// guard's refusal (then cleared).
bool exit_refused(JNIEnv *env, const char *cls_name, const char *method, const char *sig, jint status)
{
    jclass cls = env->FindClass(cls_name);
    jmethodID m = cls ? env->GetStaticMethodID(cls, method, sig) : nullptr;
    if (!m) return false;
    if (sig[1] == 'I' && sig[2] == ')')
        env->CallStaticVoidMethod(cls, m, status);
    jthrowable ex = env->ExceptionOccurred();
    env->ExceptionClear();
    jclass refused = env->FindClass("com/korva/ExitGuard$Refused");
    const bool is = ex && refused && env->IsInstanceOf(ex, refused);
    env->ExceptionClear();
    return is;
}

TEST(JvmStart, JavaCodeCannotEndTheProcess)
{
    if (!have_jvm())
        GTEST_SKIP() << "no Java runtime";
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    install_folder dir(KORVA_BUILD_DIR);
    JNIEnv *env = nullptr;
    ASSERT_EQ(jvm_attach(&env), 0);
    EXPECT_TRUE(exit_refused(env, "java/lang/System", "exit", "(I)V", 3));
    // Runtime.halt goes round the shutdown hooks but not round the guard.
    jclass rt = env->FindClass("java/lang/Runtime");
    jobject runtime = env->CallStaticObjectMethod(rt, env->GetStaticMethodID(rt, "getRuntime", "()Ljava/lang/Runtime;"));
    env->CallVoidMethod(runtime, env->GetMethodID(rt, "halt", "(I)V"), 4);
    jthrowable ex = env->ExceptionOccurred();
    env->ExceptionClear();
    EXPECT_TRUE(ex && env->IsInstanceOf(ex, env->FindClass("com/korva/ExitGuard$Refused")));
    env->ExceptionClear();
    // The process is still here, and Java still works.
    EXPECT_EQ(jvm_attach(&env), 0);
}

// Without the exit guard (the runtime's own Shutdown.beforeHalt bound
// again, as where the guard cannot be installed) System.exit ends the
// process with its status, and the exit hook says so first.
TEST(JvmStart, WithoutTheGuardTheExitIsAnnounced)
{
    if (!have_jvm())
        GTEST_SKIP() << "no Java runtime";
    char tmpl[] = "/tmp/korva-jvm-exit-XXXXXX";
    const std::string out = std::string(mkdtemp(tmpl)) + "/out.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
        sysdirs.korva = KORVA_BUILD_DIR;
        // What was displayed goes to the file when the process ends.
        static err_capture *cap = new err_capture;
        static std::string path = out;
        std::atexit([] { std::ofstream(path) << cap->text(); });
        JNIEnv *env = nullptr;
        if (jvm_attach(&env) != 0) _exit(97);
        char lib[5286];
        std::string java_lib = jvm_dll_path(lib, sizeof lib);
        java_lib.resize(java_lib.rfind("/server/"));
        void *java = dlopen((java_lib + "/libjava.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        void *own = java ? dlsym(java, "Java_java_lang_Shutdown_beforeHalt") : nullptr;
        if (!own) _exit(96);
        JNINativeMethod m{const_cast<char *>("beforeHalt"), const_cast<char *>("()V"), own};
        if (env->RegisterNatives(env->FindClass("java/lang/Shutdown"), &m, 1) != 0) _exit(95);
        exit_refused(env, "java/lang/System", "exit", "(I)V", 3);
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("ends the program with status 3"), std::string::npos) << text.str();
    (void)std::system(("rm -rf '" + out.substr(0, out.rfind('/')) + "'").c_str());
}

// The trial start runs the launcher once for a launcher and its options: a
// start tried again with them says the launcher's words again without
// running it, and another heap setting runs it anew. The launcher here is
// a script beside a link to the runtime's library that counts its runs and
// refuses to start.
TEST(JvmStart, TrialStartRunsTheLauncherOncePerSetting)
{
    if (!have_jvm())
        GTEST_SKIP() << "no Java runtime";
    char real[5286];
    setenv("KORVA_PREFS", "/nonexistent-korva-test/settings", 1);
    const std::string lib = jvm_dll_path(real, sizeof real);
    char tmpl[] = "/tmp/korva-jvm-trial-XXXXXX";
    const std::string home = mkdtemp(tmpl);
    setenv("KORVA_PREFS", (home + "/settings").c_str(), 1);
    ASSERT_EQ(std::system(("mkdir -p '" + home + "/lib/server' '" + home + "/bin'").c_str()), 0);
    ASSERT_EQ(symlink(lib.c_str(), (home + "/lib/server/libjvm.so").c_str()), 0);
    const std::string runs = home + "/runs";
    {
        std::ofstream java(home + "/bin/java");
        java << "#!/bin/sh\necho run >> '" << runs << "'\necho 'No {start} here' >&2\nexit 1\n";
    }
    ASSERT_EQ(chmod((home + "/bin/java").c_str(), 0755), 0);
    winpref_set("java", "java_vmpath_64", (home + "/lib/server/libjvm.so").c_str());
    install_folder dir(home);
    const auto run_count = [&] {
        std::ifstream in(runs);
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    };
    JNIEnv *env = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
        err_capture cap;
        EXPECT_EQ(jvm_attach(&env), 5003);
        EXPECT_EQ(cap.text(), "No {start} here\nunable to create Java virtual machine\n") << attempt;
    }
    EXPECT_EQ(run_count(), 1);
    winpref_set("java", "java_heapmax_64", "512");
    {
        err_capture cap;
        EXPECT_EQ(jvm_attach(&env), 5003);
    }
    EXPECT_EQ(run_count(), 2);
    EXPECT_EQ(jvm_handle, nullptr);
    (void)std::system(("rm -rf '" + home + "'").c_str());
}

}  // namespace
