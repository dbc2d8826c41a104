// The allocation sweep: every command of the table runs again and again
// with the allocator refusing its first request (of new or malloc), then
// its second, and so on until a run makes no request that is refused (see
// fail_alloc.h).
// Every run ends with a return code: nothing throws out of the kernel and
// the program does not end. A command that fails gives a code and leaves
// the data in memory as they were before it, loaders too; when only its
// closing report found no memory it may leave what it leaves when nothing
// is refused, never a half-changed dataset. A command that succeeds in
// spite of the refusal leaves what it leaves when nothing is refused.
// After every run the session goes on: the next commands run, and no
// level of commands running commands, of units or of local macros is left
// open, and the quiet setting of a prefix is put back. Each command is swept
// twice: with only the Nth request refused, and with every request from
// the Nth on refused, as when memory runs out for good.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/run_nesting.h"
#include "kernel/winhost/window/kernel_main.h"
#include "tests/alloc/fail_alloc.h"

namespace {

// A cell of an integer type: as an integer, or as a double.
void whole(char *num, size_t size, int value, bool as_integer)
{
    if (as_integer)
        std::snprintf(num, size, "%d", value);
    else
        std::snprintf(num, size, "%a", static_cast<double>(value));
}

// The dataset in memory: its variables with their types and every cell
// (with types false, the values alone, every number written as a double).
// The internal variables (named in parentheses, as the estimation sample's
// marker that every estimator makes as it starts) are left out.
std::string data_signature(bool types = true)
{
    const dsa_store *s = dsa_sys.cur;
    if (!s)
        return "no store";
    std::vector<uint32_t> shown;
    for (uint32_t v = 0; v < s->K; ++v)
        if (dsa_slot(s->nam, v)[0] != '(')
            shown.push_back(v);
    std::string out = "K=" + std::to_string(shown.size()) + " N=" + std::to_string(dsa_nobs(s)) + "\n";
    for (uint32_t v : shown)
        out += std::string(dsa_slot(s->nam, v)) + (types ? ":" + std::to_string(static_cast<int>(s->typ[v])) : "") + " ";
    out += "\n";
    std::vector<char> buf(4096);
    for (uint64_t r = 1; r <= dsa_nobs(s); ++r) {
        for (uint32_t v : shown) {
            const int iv = static_cast<int>(v + 1);
            char num[64];
            switch (s->typ[v]) {
            case ST_DOUBLE: std::snprintf(num, sizeof num, "%a", dsa_get_double(s, iv, r)); break;
            case ST_FLOAT: std::snprintf(num, sizeof num, "%a", static_cast<double>(dsa_get_float(s, iv, r))); break;
            case ST_LONG: whole(num, sizeof num, dsa_get_long(s, iv, r), types); break;
            case ST_INT: whole(num, sizeof num, dsa_get_int(s, iv, r), types); break;
            case ST_BYTE: whole(num, sizeof num, dsa_get_byte(s, iv, r), types); break;
            default: std::snprintf(num, sizeof num, "[%s]", dsa_get_str(s, iv, r, buf.data())); break;
            }
            out += num;
            out += ' ';
        }
        out += "\n";
    }
    return out;
}

// Runs one line as a typed line runs: expansion, dispatch, the report of
// its code. Its return code.
int run(const std::string &line)
{
    if (line.size() + 1 > interp.line_cap)
        return -1;
    std::memcpy(interp.cmdline, line.c_str(), line.size() + 1);
    parse_ctx_point(&interp.parse, interp.cmdline);
    cmd_execute_line();
    return interp.last_rc;
}

// The session once: started as the batch program starts it (its output
// goes to the batch log, and it notes no recent files), in a folder of its
// own that holds the files the commands read and is its home, its settings
// file's folder and its temporary folder.
class Session : public ::testing::Environment {
public:
    std::string dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/korva-alloc-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setenv("HOME", dir.c_str(), 1);
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
        setenv("KORVATMP", dir.c_str(), 1);
        static char arg0[] = "korva", arg1[] = "-q", arg2[] = "-b", arg3[] = "do", arg4[] = "session";
        static char *argv[] = {arg0, arg1, arg2, arg3, arg4, nullptr};
        std::memset(static_cast<void *>(&interp.parse), 0, sizeof interp.parse);
        ASSERT_EQ(kernel_init(5, argv), 1);
        const char *setup[] = {
            "set more off",
            "set processors 1",
            "set obs 30",
            "generate double x = _n",
            "generate y = mod(_n, 7) + x / 10",
            "generate byte g = mod(_n, 3)",
            "generate str6 s = \"s\" + string(_n)",
            "sort x",
            "save base, replace",
            "outsheet using base.csv, comma replace",
            "outfile x y g using base.raw, replace",
            "xmlsave base, replace",
            "fdasave base, replace",
            "keep x y",
            "replace x = x + 100 * (mod(_n, 2) == 0)",
            "sort x",
            "save more, replace",
            "use base, clear",
        };
        for (const char *line : setup)
            ASSERT_EQ(run(line), 0) << line;
        // The workbook of the Excel import's tests.
        const std::string copy = "cp '" KORVA_SOURCE_DIR "/tests/data/excel/book.xlsx' book.xlsx";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        FILE *u = std::fopen("unit.do", "w");
        ASSERT_NE(u, nullptr);
        std::fputs("local k = 3\nforvalues i = 1/`k' {\n  quietly summarize x if g == mod(`i', 3)\n}\n"
                   "capture program drop twice\nprogram twice\n  syntax varname\n  tempvar t\n"
                   "  generate double `t' = 2 * `1'\n  summarize `t'\nend\ntwice y\n",
                   u);
        std::fclose(u);
        FILE *w = std::fopen("writers.do", "w");
        ASSERT_NE(w, nullptr);
        std::fputs("capture postclose h\npostfile h double a str5 b using pf, replace\npost h (1) (\"u\")\n"
                   "postclose h\ncapture file close f\nfile open f using t.txt, write replace\n"
                   "file write f \"x\" _n\nfile close f\ncapture log close lg\n"
                   "log using lg.log, replace name(lg)\ndisplay 1\nlog close lg\n",
                   w);
        std::fclose(w);
        FILE *f = std::fopen("base.dct", "w");
        ASSERT_NE(f, nullptr);
        std::fputs("dictionary using base.raw {\n  double x\n  float y\n  byte g\n}\n", f);
        std::fclose(f);
    }
    void TearDown() override
    {
        if (chdir("/tmp") == 0 && !dir.empty()) {
            const std::string cmd = "rm -rf '" + dir + "'";
            if (std::system(cmd.c_str()) != 0)
                std::fprintf(stderr, "could not remove %s\n", dir.c_str());
        }
    }
};

[[maybe_unused]] const ::testing::Environment *const session = ::testing::AddGlobalTestEnvironment(new Session);

// KEEPS: a failure leaves the data as before. STEPS: a command that works
// variable by variable may have finished some of them, each whole, with
// the values unchanged (compress). NTH_ONLY: the Excel import, which keeps
// the data as KEEPS does but gives its workbook back through a further
// command after a failure, which cannot run when every request is refused,
// so it is swept with the Nth request alone refused.
enum kind { KEEPS, STEPS, NTH_ONLY };

struct sweep_case {
    const char *line;
    kind what;
};

// A command, its set-up (run unarmed before every run), the probes that
// show the session goes on.
void sweep(const sweep_case &c, bool persist)
{
    const std::string setup = "use base, clear";
    ASSERT_EQ(run(setup), 0);
    const std::string before = data_signature();
    const std::string before_values = data_signature(false);
    // The line is made before the allocator is armed.
    const std::string line = c.line;
    // The run with nothing refused: its code and what it leaves.
    const int rc_ok = run(line);
    const std::string after_ok = data_signature();
    int64_t refusals = 0, failed = 0, kept_bad = 0;
    for (int64_t n = 1; n < 2000000; ++n) {
        ASSERT_EQ(run(setup), 0) << c.line << " at " << n;
        ASSERT_EQ(data_signature(), before);
        const int depth = run_nest_depth();
        const int32_t units = interp.do_depth, locals = interp.local_kind;
        const uint8_t quiet = interp.quiet_level;
        int rc = -1;
        fail_alloc_arm(n, persist);
        try {
            rc = run(line);
        } catch (...) {
            fail_alloc_disarm();
            FAIL() << c.line << ": an exception left the kernel at request " << n << (persist ? " (and after)" : "");
        }
        const bool hit = fail_alloc_disarm();
        if (!hit) {
            EXPECT_EQ(rc, rc_ok) << c.line << ": the run past the last request";
            EXPECT_EQ(data_signature(), after_ok) << c.line;
            break;
        }
        ++refusals;
        EXPECT_EQ(run_nest_depth(), depth) << c.line << " at " << n;
        EXPECT_EQ(interp.do_depth, units) << c.line << " at " << n;
        EXPECT_EQ(interp.local_kind, locals) << c.line << " at " << n;
        EXPECT_EQ(interp.quiet_level, quiet) << c.line << " at " << n;
        const std::string now = data_signature();
        if (rc == 0) {
            EXPECT_EQ(now, after_ok) << c.line << ": succeeded at request " << n << " with other data";
        } else {
            ++failed;
            // A command whose work was done when memory was refused to its
            // report may leave its result; never a half-done one.
            const bool whole_steps = c.what == STEPS && data_signature(false) == before_values;
            if (now != before && now != after_ok && !whole_steps) {
                if (kept_bad == 0)
                    std::printf("%s: rc %d at request %lld left %s", c.line, rc, static_cast<long long>(n),
                                now.substr(0, now.find('\n') + 1).c_str());
                ++kept_bad;
                ADD_FAILURE() << c.line << ": rc " << rc << " at request " << n << " changed the data";
            }
        }
        // The session goes on.
        ASSERT_EQ(run("count"), 0) << c.line << " at " << n;
        if (std::strncmp(c.line, "kavu", 4) == 0) {
            ASSERT_EQ(run("kavu: 1 + 1"), 0) << c.line << " at " << n;
        }
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%-60s %s: %lld runs met a refusal, %lld failed%s\n", c.line,
                persist ? "from N on" : "only N", static_cast<long long>(refusals), static_cast<long long>(failed),
                kept_bad ? (", " + std::to_string(kept_bad) + " left other data").c_str() : "");
}

const sweep_case cases[] = {
    // Loaders.
    {"use base, clear", KEEPS},
    {"use more, clear", KEEPS},
    {"insheet using base.csv, clear", KEEPS},
    {"infile x y g using base.raw, clear", KEEPS},
    {"infile using base.dct, clear", KEEPS},
    {"infix x 1-10 using base.raw, clear", KEEPS},
    {"use x s using base if g == 1, clear", KEEPS},
    {"import excel book.xlsx, sheet(\"Sales\") cellrange(B3:E63) firstrow clear", NTH_ONLY},
    {"xmluse base, clear", KEEPS},
    {"fdause base, clear", KEEPS},
    // Writers.
    {"save out, replace", KEEPS},
    {"saveold out, replace", KEEPS},
    {"outsheet using out.csv, comma replace", KEEPS},
    {"outfile using out.raw, replace", KEEPS},
    {"xmlsave out, replace", KEEPS},
    {"fdasave out, replace", KEEPS},
    {"_export_delimited x s using out.txt, replace", KEEPS},
    // postfile and post, file write, a log: each begins by closing what
    // an earlier run that failed left open.
    {"do writers", KEEPS},
    // Changes of the data.
    {"sort y x", KEEPS},
    {"generate double z = x * y", KEEPS},
    {"replace y = y * 2 if g == 1", KEEPS},
    {"expand 2", KEEPS},
    {"_append using more", KEEPS},
    {"_merge x using more", KEEPS},
    {"keep if g == 1", KEEPS},
    {"compress", STEPS},
    // Prefixes: their settings come back whatever the command met.
    {"capture noisily summarize x y", KEEPS},
    {"quietly tabulate g", KEEPS},
    // The estimators' fronts and summaries.
    {"summarize x y", KEEPS},
    {"tabulate g", KEEPS},
    {"correlate x y", KEEPS},
    {"_regress y x g", KEEPS},
    {"_logit g x", KEEPS},
    {"_probit g x y", KEEPS},
    {"tabulate g s", KEEPS},
    // Units of lines: a do-file with a loop, a program with a temporary
    // variable.
    {"do unit", KEEPS},
    {"run unit", KEEPS},
    // Kavu statements.
    {"kavu: A = J(40, 40, 1); B = A * A'; st_numscalar(\"t\", sum(B))", KEEPS},
    {"kavu: X = st_data(., (\"x\", \"y\")); st_matrix(\"M\", cross(X, X))", KEEPS},
    {"kavu: s = invtokens(strofreal(1..200)); t = tokens(s)", KEEPS},
    {"matrix A = (1, 2 \\ 3, 4) * (5, 6 \\ 7, 8)", KEEPS},
};

class AllocSweep : public ::testing::TestWithParam<sweep_case> {};

TEST_P(AllocSweep, OnlyTheNthRequestRefused) { sweep(GetParam(), false); }
TEST_P(AllocSweep, EveryRequestFromTheNthRefused)
{
    if (GetParam().what != NTH_ONLY)
        sweep(GetParam(), true);
}

// The command's words as the test's name (letters, digits and "_"), with
// its place in the table.
std::string case_name(const ::testing::TestParamInfo<sweep_case> &info)
{
    std::string name;
    for (const char *p = info.param.line; *p && name.size() < 40; ++p) {
        const bool word = std::isalnum(static_cast<unsigned char>(*p)) != 0;
        if (word)
            name += *p;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name + "_" + std::to_string(info.index);
}

void PrintTo(const sweep_case &c, std::ostream *os) { *os << c.line; }

INSTANTIATE_TEST_SUITE_P(Commands, AllocSweep, ::testing::ValuesIn(cases), case_name);

// The text readers on four threads (or as many as the machine has, when
// fewer) over chunks of a few bytes: a request refused to a thread of the
// team (whichever it is in each run) is carried back to the command, which
// fails with 909 as on one thread.
class AllocSweepThreads : public ::testing::TestWithParam<sweep_case> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("set processors `=min(4, c(processors_max))'"), 0);
        textin_sys.chunk_min = 16;
    }
    void TearDown() override
    {
        textin_sys.chunk_min = textin_state{}.chunk_min;
        ASSERT_EQ(run("set processors 1"), 0);
    }
};

TEST_P(AllocSweepThreads, OnlyTheNthRequestRefused) { sweep(GetParam(), false); }
TEST_P(AllocSweepThreads, EveryRequestFromTheNthRefused) { sweep(GetParam(), true); }

const sweep_case threaded_cases[] = {
    {"insheet using base.csv, clear", KEEPS},
    {"infile x y g using base.raw, clear", KEEPS},
};

INSTANTIATE_TEST_SUITE_P(Readers, AllocSweepThreads, ::testing::ValuesIn(threaded_cases), case_name);

}  // namespace
