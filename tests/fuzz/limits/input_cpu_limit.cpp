// The per-input time limit of the fuzz targets, counted in processor time.
// libFuzzer's own -timeout counts wall time, which a loaded machine
// stretches: an input that runs in milliseconds alone has been seen to
// stand for over ten seconds while the process waited for a processor.
// Every fuzz target is linked with --wrap=LLVMFuzzerTestOneInput, so that
// libFuzzer calls the entry below, which arms a timer of the processor
// time of the thread that runs the inputs (the kernel runs on it; a Java
// virtual machine's compiler and collector threads, which work on their
// own, are not counted) for the seconds that KORVA_FUZZ_INPUT_CPU gives,
// calls the target's own entry, and disarms the timer. An input that uses
// up its seconds is reported as libFuzzer reports a timeout, on the
// standard error the process started with (a target may point its own
// elsewhere while an input runs): the message, the input written to the
// artifact prefix as timeout-HASH, the stack, and exit code 70. Without
// KORVA_FUZZ_INPUT_CPU (or with 0) nothing is armed. The wall limit stays
// with libFuzzer's -timeout, set far beyond any stall, for an input that
// waits without using the processor.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

long limit_seconds = -1;              // -1: not read yet; 0: no limit
const uint8_t *input_data = nullptr;  // the input running now
size_t input_size = 0;
char artifact_prefix[4096] = "./";
int report_fd = 2;                    // the standard error the process started with
timer_t input_timer;

// Writing from the signal handler: only write(2) and plain copies.
void put(int fd, const char *s) { (void)!::write(fd, s, std::strlen(s)); }

void put_number(int fd, unsigned long long v, int base, int min_digits)
{
    char buf[32];
    int n = 0;
    do {
        buf[n++] = "0123456789abcdef"[v % static_cast<unsigned>(base)];
        v /= static_cast<unsigned>(base);
    } while (v && n < 32);
    while (n < min_digits && n < 32) buf[n++] = '0';
    char out[32];
    for (int i = 0; i < n; ++i) out[i] = buf[n - 1 - i];
    (void)!::write(fd, out, static_cast<size_t>(n));
}

// The -artifact_prefix= argument of the command line, as libFuzzer uses it.
void read_artifact_prefix()
{
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    static char args[65536];
    size_t len = 0;
    for (ssize_t k; len < sizeof args - 1 && (k = ::read(fd, args + len, sizeof args - 1 - len)) > 0;)
        len += static_cast<size_t>(k);
    ::close(fd);
    args[len] = '\0';
    static const char key[] = "-artifact_prefix=";
    for (size_t at = 0; at < len; at += std::strlen(args + at) + 1) {
        if (std::strncmp(args + at, key, sizeof key - 1) == 0) {
            std::strncpy(artifact_prefix, args + at + sizeof key - 1, sizeof artifact_prefix - 1);
            artifact_prefix[sizeof artifact_prefix - 1] = '\0';
        }
    }
}

void on_limit(int)
{
    const int err = report_fd;
    put(err, "==");
    put_number(err, static_cast<unsigned long long>(::getpid()), 10, 1);
    put(err, "== ERROR: libFuzzer: timeout after ");
    put_number(err, static_cast<unsigned long long>(limit_seconds), 10, 1);
    put(err, " seconds of processor time on one input (KORVA_FUZZ_INPUT_CPU)\n");
    // The input, named by a hash of its bytes, where libFuzzer puts its
    // timeout inputs.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < input_size; ++i) h = (h ^ input_data[i]) * 1099511628211ull;
    char path[sizeof artifact_prefix + 32];
    std::strcpy(path, artifact_prefix);
    std::strcat(path, "timeout-");
    char *digits = path + std::strlen(path);
    for (int i = 15; i >= 0; --i) *digits++ = "0123456789abcdef"[(h >> (4 * i)) & 15];
    *digits = '\0';
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        for (size_t at = 0; at < input_size;) {
            const ssize_t k = ::write(fd, input_data + at, input_size - at);
            if (k <= 0) break;
            at += static_cast<size_t>(k);
        }
        ::close(fd);
        put(err, "Test unit written to ");
        put(err, path);
        put(err, "\n");
    }
    __sanitizer_print_stack_trace();
    put(err, "SUMMARY: libFuzzer: timeout\n");
    ::_exit(70);
}

void arm(long seconds)
{
    itimerspec t{};
    t.it_value.tv_sec = seconds;
    ::timer_settime(input_timer, 0, &t, nullptr);
}

// The timer of this thread's processor time, signalling this thread; false
// when the system has none.
bool make_timer()
{
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = SIGPROF;
    ev._sigev_un._tid = ::gettid();   // sigev_notify_thread_id, which this C library does not name
    return ::timer_create(CLOCK_THREAD_CPUTIME_ID, &ev, &input_timer) == 0;
}

}  // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (limit_seconds < 0) {
        const char *v = std::getenv("KORVA_FUZZ_INPUT_CPU");
        limit_seconds = v ? std::strtol(v, nullptr, 10) : 0;
        if (limit_seconds < 0) limit_seconds = 0;
        if (limit_seconds > 0) {
            read_artifact_prefix();
            const int fd = ::fcntl(2, F_DUPFD_CLOEXEC, 100);
            if (fd >= 0) report_fd = fd;
            struct sigaction sa{};
            sa.sa_handler = on_limit;
            sigemptyset(&sa.sa_mask);
            ::sigaction(SIGPROF, &sa, nullptr);
            if (!make_timer()) {
                put(report_fd, "input_cpu_limit: no timer of the thread's processor time; no per-input limit\n");
                limit_seconds = 0;
            }
        }
    }
    if (limit_seconds == 0) return __real_LLVMFuzzerTestOneInput(data, size);
    input_data = data;
    input_size = size;
    arm(limit_seconds);
    const int rc = __real_LLVMFuzzerTestOneInput(data, size);
    arm(0);
    return rc;
}
