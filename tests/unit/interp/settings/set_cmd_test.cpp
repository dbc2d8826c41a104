#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/set_cmd_machine.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/settings/set_cmd_proxypw.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/window/win_shell.h"
#include "platform/secret_store.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A settings file and secrets file of the test's own, removed afterwards.
class prefs_dir {
public:
    prefs_dir()
    {
        char tmpl[] = "/tmp/korva-set-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        const char *old = std::getenv("KORVA_PREFS");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("KORVA_PREFS", settings().c_str(), 1);
    }
    ~prefs_dir()
    {
        if (had_) setenv("KORVA_PREFS", old_.c_str(), 1);
        else unsetenv("KORVA_PREFS");
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)std::system(cmd.c_str());
    }
    std::string settings() const { return dir_ + "/settings"; }
    std::string secrets() const { return settings() + ".secrets"; }
    static std::string read(const std::string &path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string dir_, old_;
    bool had_ = false;
};

// Runs "set <line>" with the given version and debug flag; code and output.
struct set_run {
    int rc;
    std::string text;
};

set_run run_set(const std::string &line, int version = 1510, int debug = 0, int by = 0)
{
    int16_t saved_version = interp.version;
    uint8_t saved_debug = interp.debug;
    int32_t saved_by = interp.by_phase;
    interp.version = (int16_t)version;
    interp.debug = (uint8_t)debug;
    interp.by_phase = by;
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    parse_ctx_point(&interp.parse, buf.data());
    set_run r;
    {
        err_capture cap;
        r.rc = set();
        r.text = cap.text();
    }
    interp.version = saved_version;
    interp.debug = saved_debug;
    interp.by_phase = saved_by;
    return r;
}

class SetCmd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mac_capacity_ensure(), 0); }
    prefs_dir prefs;
};

TEST_F(SetCmd, WordListGatesAndNotes)
{
    struct row {
        const char *line;
        int version, debug, by;
        int rc;
        const char *text;  // null: not compared
    };
    const row rows[] = {
        {"ANSI", 700, 0, 0, 0, "(-set ANSI- is irrelevant nowadays)\n"},
        {"A", 750, 0, 0, 0, "(-set ANSI- is irrelevant nowadays)\n"},
        {"ANSI", 800, 0, 0, 199, "-set ANSI- not allowed; 'ANSI' not recognized\n"},
        {"help", 850, 0, 0, 0, "(-set help- is irrelevant nowadays)\n"},
        {"help", 900, 0, 0, 199, nullptr},
        {"cmdtitl x", 1510, 0, 0, 0, "(-set cmdtitle- irrelevant in this version of Korva)\n"},
        {"cmdt", 1510, 0, 0, 199, nullptr},
        {"persistvtopic", 1510, 0, 0, 0, "This feature is no longer available."},
        {"adosize 50", 1510, 0, 0, 0, ""},
        {"Adosize 50", 1510, 0, 0, 199, "-set Adosize- not allowed; 'Adosize' not recognized\n"},
        {"rmsg on", 1510, 0, 1, 190, "request may not be combined with by\n"},
        {"bogus", 1510, 0, 1, 190, nullptr},
        // A hidden word is passed over while debug is off.
        {"vx", 1510, 0, 0, 199, "-set vx- not allowed; 'vx' not recognized\n"},
        {"display linesize 60", 1510, 0, 0, 199, nullptr},
        // Under a version below 3.2 seed is seed0; later it goes to the
        // handler of the generator in force.
        {"seed 5", 300, 0, 0, 0, ""},
        {"se 5", 300, 0, 0, 0, ""},
        {"seed 5", 1510, 0, 0, 0, ""},
        {"seed 2147483648", 1510, 0, 0, 198, "'2147483648' found where integer < 2^31 expected\n"},
        // rngjumplen is hidden while debug is off.
        {"rngjumplen 20", 1510, 0, 0, 199, nullptr},
    };
    for (const row &r : rows) {
        set_run got = run_set(r.line, r.version, r.debug, r.by);
        EXPECT_EQ(got.rc, r.rc) << r.line << " under " << r.version;
        if (r.text) EXPECT_EQ(got.text, r.text) << r.line;
    }
    // While debug is on, vx reaches its handler (which wants an identifier).
    EXPECT_NE(run_set("vx", 1510, 1).rc, 199);
}

TEST_F(SetCmd, AloneRunsQuery)
{
    const cmd_entry *q = cmd_match_entry("query", true);
    ASSERT_NE(q, nullptr);
    std::string want;
    int want_rc;
    {
        char empty[] = "";
        parse_ctx_point(&interp.parse, empty);
        err_capture cap;
        want_rc = q->handler(q->arg);
        want = cap.text();
    }
    set_run got = run_set("");
    EXPECT_EQ(got.rc, want_rc);
    EXPECT_EQ(got.text, want);
    EXPECT_NE(got.text.find("set linesize"), std::string::npos);
}

TEST_F(SetCmd, OldDisplayAndLogFormsAndLineSizeUnderOldVersions)
{
    int32_t saved = interp.linesize, saved_page = interp.pagesize;
    EXPECT_EQ(run_set("display linesize 60", 600).rc, 0);
    EXPECT_EQ(interp.linesize, 60);
    EXPECT_EQ(run_set("log pagesize 10", 600).rc, 0);
    EXPECT_EQ(interp.pagesize, 10);
    // Under version 6 a line size of 20 passes its range and is stored as 40.
    EXPECT_EQ(run_set("linesize 20", 600).rc, 0);
    EXPECT_EQ(interp.linesize, 40);
    set_run r = run_set("linesize 20", 700);
    EXPECT_EQ(r.rc, 198);
    EXPECT_EQ(r.text, "linesize must be between 40 and 255\n");
    EXPECT_EQ(interp.linesize, 40);
    set_run bad = run_set("display width 60", 600);
    EXPECT_EQ(bad.rc, 101);
    EXPECT_EQ(bad.text, "width not allowed\n");
    interp.linesize = saved;
    interp.pagesize = saved_page;
}

TEST_F(SetCmd, HttpProxyInitFromTheEnvironment)
{
    proxy_prefs_state saved = proxy_prefs;
    const char *old = std::getenv("http_proxy");
    std::string old_value = old ? old : "";
    setenv("http_proxy", "http://proxy.example:3128/", 1);

    // With no host yet, init is on by default: host and port come from the
    // environment and the note says so.
    proxy_prefs.host.clear();
    proxy_prefs.port = 8080;
    set_run r = run_set("httpproxy on");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "(httpproxyhost and port obtained from operating system)\n"
                      "(set httpproxy preference recorded)\n");
    EXPECT_EQ(proxy_prefs.host, "proxy.example");
    EXPECT_EQ(proxy_prefs.port, 3128);
    EXPECT_TRUE(proxy_prefs.use_proxy);

    // noinit leaves host and port as they are; a port that is not an
    // integer changes nothing either.
    proxy_prefs.host = "mine";
    proxy_prefs.port = 81;
    EXPECT_EQ(run_set("httpproxy on, noinit").rc, 0);
    EXPECT_EQ(proxy_prefs.host, "mine");
    // Nor does one outside the ports `set httpproxyport` takes.
    for (const char *env : {"other:80x", "other:0", "other:32001", "other:99999999999"}) {
        setenv("http_proxy", env, 1);
        EXPECT_EQ(run_set("httpproxy on, init").rc, 0) << env;
        EXPECT_EQ(proxy_prefs.host, "mine") << env;
        EXPECT_EQ(proxy_prefs.port, 81) << env;
    }
    // off does not look at the rest of the line.
    EXPECT_EQ(run_set("httpproxy off, whatever").rc, 0);
    EXPECT_FALSE(proxy_prefs.use_proxy);
    EXPECT_EQ(run_set("httpproxy On").rc, 198);

    if (old) setenv("http_proxy", old_value.c_str(), 1);
    else unsetenv("http_proxy");
    proxy_prefs = saved;
}

TEST_F(SetCmd, StoredProxyPortOutsideTheSetRangeIsNotUsed)
{
    // The port comes from the settings file as it was written, or by hand.
    proxy_prefs_state saved = proxy_prefs;
    const struct {
        const char *stored;
        int32_t port;
    } rows[] = {{"3128", 3128}, {"32000", 32000}, {"1", 1}, {"999999", 8080}, {"32001", 8080},
                {"0", 8080}, {"-80", 8080}, {"x", 8080}, {nullptr, 8080}};
    for (const auto &r : rows) {
        if (r.stored)
            winpref_set("Network", "httpproxyport", r.stored);
        else
            winpref_delete("Network", "httpproxyport");
        proxy_settings();
        EXPECT_EQ(proxy_prefs.port, r.port) << (r.stored ? r.stored : "(none)");
    }
    proxy_prefs = saved;
}

TEST_F(SetCmd, MaxvarRefusedWhileMatricesExist)
{
    matrix_handle h;
    ASSERT_EQ(mat_create_global(&h, "setcmdA", MAT_FULL, 1, 2), 0);
    EXPECT_EQ(set_matrix_objects_exist(), 1);
    set_run r = run_set("maxvar 6000");
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.text, "no; Korva matrices have not been cleared\n"
                      "(type -clear matrix- to clear Korva matrices)\n");
    // The refusal comes before the argument is read.
    EXPECT_EQ(run_set("maxvar junk").rc, 4);
    mat_drop_global("setcmdA");
    EXPECT_EQ(set_matrix_objects_exist(), 0);
    EXPECT_EQ(run_set("maxvar junk").rc, 198);
}

TEST_F(SetCmd, IntegerReaderFlags)
{
    struct row {
        const char *text;
        int flags;
        bool want16;
        int rc;
        int32_t value;
    };
    const row rows[] = {
        {"5", 0, false, 0, 5},
        {"-5", 0, false, 198, 0},
        {"-5", SET_INT_NEGATIVE, false, 0, -5},
        {"0", 0, false, 198, 0},
        {"0", SET_INT_ZERO, false, 0, 0},
        {"32766", 0, true, 0, 32766},
        {"32767", 0, true, 1000, 0},
        {"32767", SET_INT_NO16, true, 0, 32767},
        {"-32768", SET_INT_NEGATIVE, true, 0, -32768},
        {"12 more", SET_INT_LAST, false, 101, 0},
        {"12, opt", SET_INT_LAST, false, 101, 0},
        {"", 0, false, 198, 0},
    };
    for (const row &r : rows) {
        std::string line = r.text;
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        parse_ctx_point(&interp.parse, buf.data());
        int32_t v = 0, v16 = 0;
        err_capture cap;
        int rc = set_int_arg(&v, r.want16 ? &v16 : nullptr, r.flags);
        EXPECT_EQ(rc, r.rc) << r.text << " flags " << r.flags;
        if (rc == 0) EXPECT_EQ(r.want16 ? v16 : v, r.value) << r.text;
    }
    std::vector<char> buf = {'1', '.', '5', '\0'};
    parse_ctx_point(&interp.parse, buf.data());
    int32_t v = 0;
    err_capture cap;
    EXPECT_EQ(set_int_arg(&v, nullptr, 0), 198);
    EXPECT_EQ(cap.text(), "'1.5' found where integer expected\n");
}

TEST_F(SetCmd, FrozenSettingParagraph)
{
    err_capture cap;
    EXPECT_EQ(setting_frozen_msg("max_memory"), 791);
    std::string t = cap.text();
    EXPECT_NE(t.find("system administrator will not allow you to change this setting"), std::string::npos);
    EXPECT_NE(t.find("You requested that max_memory not be resettable."), std::string::npos);
    EXPECT_NE(t.find("once"), std::string::npos);
}

// The older stored form of a password: four bytes of no meaning, the
// length, the bytes and a zero, scrambled with the running sums.
std::string scramble(const std::string &pw, int length_byte = -1, bool upper = false)
{
    std::vector<unsigned char> x = {7, 1, 9, 3};
    x.push_back((unsigned char)(length_byte < 0 ? pw.size() : length_byte));
    for (unsigned char c : pw) x.push_back(c);
    x.push_back(0);
    std::vector<unsigned> S(x.size() + 1, 0);
    for (size_t k = 1; k <= x.size(); k++) S[k] = (S[k - 1] + x[k - 1]) & 255;
    auto s = [&](long k) { return k <= 0 ? 0u : S[(size_t)k]; };
    std::string out;
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (size_t j = 0; j < x.size(); j++) {
        unsigned char b = (unsigned char)(x[j] + s((long)j) + s((long)j - 1) + s((long)j - 2) + s((long)j - 3));
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(ProxyPassword, OlderStoredForm)
{
    std::string out;
    EXPECT_EQ(proxy_pw_unscramble(scramble("secret").c_str(), out), 0);
    EXPECT_EQ(out, "secret");
    EXPECT_EQ(proxy_pw_unscramble(scramble("").c_str(), out), 0);
    EXPECT_EQ(out, "");
    std::string p79(79, 'q');
    EXPECT_EQ(proxy_pw_unscramble(scramble(p79).c_str(), out), 0);
    EXPECT_EQ(out, p79);

    struct refused {
        std::string text;
        const char *why;
    };
    const refused rows[] = {
        {scramble(std::string(80, 'q')), "80 bytes exceed the password field"},
        {scramble("secret", -1, true), "upper-case digits"},
        {scramble("abcdefgh", 10), "length byte says 10, 8 bytes follow"},
        {scramble("secret").substr(1), "odd number of digits"},
        {"", "empty"},
        {"0a0b", "fewer than 5 bytes"},
        {std::string(174, 'a'), "173 characters or more"},
        {"zz" + scramble("secret").substr(2), "not a digit"},
    };
    for (const refused &r : rows) {
        out = "x";
        EXPECT_EQ(proxy_pw_unscramble(r.text.c_str(), out), 1) << r.why;
        EXPECT_EQ(out, "") << r.why;
    }
}

TEST(ProxyPassword, SecretsFileAndMigration)
{
    prefs_dir prefs;
    std::string saved = proxy_prefs.password;

    // A password longer than its field is not written anywhere.
    proxy_prefs.password = std::string(80, 'p');
    std::string stored = "unchanged";
    EXPECT_EQ(proxy_pw_encode(stored), 1);
    EXPECT_EQ(stored, "unchanged");
    EXPECT_NE(access(prefs.secrets().c_str(), F_OK), 0);

    // One of 79 bytes goes to the secrets file, mode 0600; the settings text
    // is only the reference.
    std::string p79(79, 'k');
    proxy_prefs.password = p79;
    ASSERT_EQ(proxy_pw_encode(stored), 0);
    EXPECT_EQ(stored, PROXY_PW_REFERENCE);
    struct stat st {};
    ASSERT_EQ(stat(prefs.secrets().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    proxy_prefs.password.clear();
    EXPECT_EQ(proxy_pw_decode(stored.c_str()), 0);
    EXPECT_EQ(proxy_prefs.password, p79);

    // The older scrambled text in the settings file is read once and moved.
    winpref_set("Network", "httpproxypw", scramble("hunter2").c_str());
    char buf[256];
    ASSERT_NE(winpref_get("Network", "httpproxypw", nullptr, buf, sizeof buf), nullptr);
    EXPECT_EQ(proxy_pw_decode(buf), 0);
    EXPECT_EQ(proxy_prefs.password, "hunter2");
    ASSERT_NE(winpref_get("Network", "httpproxypw", nullptr, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, PROXY_PW_REFERENCE);
    EXPECT_EQ(prefs_dir::read(prefs.settings()).find(scramble("hunter2")), std::string::npos);
    std::string secret;
    EXPECT_EQ(secret_get("httpproxypw", secret), 0);
    EXPECT_EQ(secret, "hunter2");

    // A text that is not accepted leaves the password empty.
    EXPECT_EQ(proxy_pw_decode(scramble("x", -1, true).c_str()), 1);
    EXPECT_EQ(proxy_prefs.password, "");

    // The mask does not tell the length.
    proxy_prefs.password = "ab";
    std::string m1 = proxy_pw_mask();
    proxy_prefs.password = p79;
    EXPECT_EQ(m1, proxy_pw_mask());
    proxy_prefs.password.clear();
    EXPECT_STREQ(proxy_pw_mask(), "");
    proxy_prefs.password = saved;
}

}  // namespace
