// The project-file reader (.krpr), the one the program opens projects
// with: the Java project store's openProject, run in a Java virtual machine
// of this process and reached through the kernel's bridge as the project
// manager and _proj_open() reach it. Every input is written as a project
// file and opened:
// - nothing reaches standard output or standard error, and no Java
//   exception is left over (none is printed);
// - a file that cannot be read answers -5 with one line, the reader's
//   "project file ... could not be read: ...";
// - a project opens without a word, its groups at most 256 levels deep,
//   and saved and opened again it gives the same tree.
// The reader is Java, outside the coverage the fuzzer's instrumentation
// sees; what it answered steers the inputs instead: each input's outcome
// (the answer, the kind of reason, the tree's size, its deepest level and
// the kinds of node it holds) is counted in libFuzzer's
// extra counters, so that an input giving a new outcome is kept as one
// reaching new code would be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/java/jvm.h"
#include "kernel/java/proj_model.h"
#include "tests/fuzz/fuzz_common.h"

// The virtual machine uses SIGSEGV itself and holds memory for good.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1";
}

namespace {

constexpr size_t kCounters = 1 << 14;
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t outcome_counters[kCounters];

// Counts one outcome, named by its text.
void outcome(const std::string &name)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    uint8_t &c = outcome_counters[h % kCounters];
    if (c < 255)
        ++c;
}

// The kind of a reason: its runs of digits written as "#" and what it
// quotes (names and text from the file) left out, so that each kind of
// failure counts once.
std::string reason_kind(const std::string &s)
{
    std::string out;
    bool quoted = false;
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
            out += c;
        } else if (quoted) {
            continue;
        } else if (c >= '0' && c <= '9') {
            if (out.empty() || out.back() != '#')
                out += '#';
        } else {
            out += c;
        }
    }
    return out;
}

// Standard output and standard error go to a file while it lives (or
// until put back); what reached them is asked for with written().
class std_streams_held {
public:
    std_streams_held()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        file_ = open("streams.txt", O_RDWR | O_CREAT | O_TRUNC, 0600);
        out_ = dup(1);
        err_ = dup(2);
        if (file_ < 0 || out_ < 0 || err_ < 0)
            __builtin_trap();
        dup2(file_, 1);
        dup2(file_, 2);
    }
    ~std_streams_held() { put_back(); }
    void put_back()
    {
        if (file_ < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
        close(file_);
        file_ = -1;
    }
    off_t written() const
    {
        struct stat st;
        return file_ >= 0 && fstat(file_, &st) == 0 ? st.st_size : -1;
    }
    // A broken promise: the streams back, what reached them and why shown,
    // and the input reported as a crash.
    [[noreturn]] void fail(const char *why)
    {
        put_back();
        std::fprintf(stderr, "project file reader: %s; its standard streams held:\n", why);
        if (FILE *f = std::fopen("streams.txt", "rb")) {
            char b[4096];
            for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;)
                std::fwrite(b, 1, n, stderr);
            std::fclose(f);
        }
        __builtin_trap();
    }

private:
    int file_, out_, err_;
};

// One node as the tree shows it (the project's path, its file, left out).
struct row_t {
    int type, level, collapsed, relative;
    std::string name, path;
    bool operator==(const row_t &o) const
    {
        return type == o.type && level == o.level && collapsed == o.collapsed && relative == o.relative &&
               name == o.name && path == o.path;
    }
};

std::vector<row_t> rows_of(int id)
{
    std::vector<row_t> rows;
    const int n = java_projects_getTreeSize(id);
    for (int r = 0; r < n; ++r)
        rows.push_back({java_projects_getNodeType(id, r), java_projects_getNodeLevel(id, r),
                        java_projects_getNodeIsCollapsed(id, r), java_projects_getNodePathIsRel(id, r),
                        java_projects_getNodeName(id, r), r == 0 ? "" : java_projects_getNodePath(id, r, 0)});
    return rows;
}

void start_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("KORVA_PREFS", "/nonexistent-korva-fuzz/settings", 1);
    // The toolkit's classes, the project store among them, come from the
    // build's installation folder.
    sysdirs.korva = KORVA_BUILD_DIR;
    fuzz::output_sink sink;
    JNIEnv *env = nullptr;
    if (jvm_attach(&env) != 0)
        __builtin_trap();
}

// The text of what was shown, its lines joined (a line the stream wrapped
// goes on after "> ").
std::vector<std::string> shown(kmcl_capture &cap)
{
    std::vector<std::string> lines;
    for (const std::string &l : kmcl_capture_end(&cap)) {
        if (!lines.empty() && l.compare(0, 2, "> ") == 0)
            lines.back() += l.substr(2);
        else if (!l.empty())
            lines.push_back(l);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    start_once();
    fuzz::write_file("input.krpr", std::string(reinterpret_cast<const char *>(data), size));
    std::string here(4096, '\0');
    if (!getcwd(here.data(), here.size()))
        __builtin_trap();
    here.resize(std::char_traits<char>::length(here.c_str()));
    const std::string path = here + "/input.krpr";

    kmcl_capture cap;
    kmcl_capture_begin(&cap, 255);
    std_streams_held held;
    const int id = java_projects_openProject(path, 0);
    const std::vector<std::string> said = shown(cap);
    if (held.written() != 0)
        held.fail("the reader wrote on a standard stream");
    outcome("answer " + std::to_string(id < 0 ? id : 0));
    if (id < 0) {
        const std::string head = "project file " + path + " could not be read: ";
        if (id != -5 || said.size() != 1 || said[0].compare(0, head.size(), head) != 0)
            held.fail(("a failure not said once: " + std::to_string(id) + ", " + std::to_string(said.size()) +
                       " lines: " + (said.empty() ? "" : said[0])).c_str());
        outcome("reason " + reason_kind(said[0].substr(head.size())));
        return 0;
    }
    if (!said.empty())
        held.fail(("a project opened with a message: " + said[0]).c_str());

    // Saved and opened again: the same rows.
    const std::vector<row_t> rows = rows_of(id);
    kmcl_capture_begin(&cap, 255);
    const int saved = java_projects_saveProject(id, here + "/again.krpr");
    const int again = saved == 0 ? java_projects_openProject(here + "/again.krpr", 0) : -1;
    const std::vector<std::string> again_said = shown(cap);
    if (saved != 0 || again < 0 || !again_said.empty())
        held.fail(("the project saved did not open again: " + std::to_string(saved) + ", " + std::to_string(again) +
                   (again_said.empty() ? "" : ", " + again_said[0]))
                      .c_str());
    if (!(rows_of(again) == rows))
        held.fail("the project saved opened as another tree");
    java_projects_closeProject(again);

    // Every group within 256 levels, the collapsed ones opened to be seen.
    int deepest = 0, kinds = 0, collapsed = 0;
    for (int r = 0; r < java_projects_getTreeSize(id); ++r) {
        const int type = java_projects_getNodeType(id, r), level = java_projects_getNodeLevel(id, r);
        if (type < 0 || level < 0 || ((type == 1 || type == 3) && level > 256) || level > 257)
            held.fail(("a node of kind " + std::to_string(type) + " at level " + std::to_string(level)).c_str());
        deepest = std::max(deepest, level);
        kinds |= 1 << type;
        if (type != 0 && java_projects_getNodeIsCollapsed(id, r) == 1) {
            ++collapsed;
            java_projects_chgNodeCollapsed(id, r);
        }
    }
    if (held.written() != 0)
        held.fail("the model wrote on a standard stream");
    const int nodes = java_projects_getTreeSize(id);
    java_projects_closeProject(id);
    outcome("deepest " + std::to_string(deepest));
    outcome("kinds " + std::to_string(kinds));
    outcome("collapsed " + std::to_string(collapsed > 8 ? 8 : collapsed));
    outcome("nodes " + std::to_string(64 - __builtin_clzll(static_cast<uint64_t>(nodes) | 1)));
    return 0;
}
