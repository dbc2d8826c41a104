// c() values: exact matching, aliases, conditions, rendering as text, the
// path copy, and the version- and size-dependent values.
#include "kernel/interp/settings/creturn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/winhost/window/win_shell.h"

namespace {

std::string text_of(const char *name)
{
    const char *t = nullptr;
    double x = 0;
    EXPECT_EQ(creturn_value(name, &t, &x), CRETURN_TEXT) << name;
    return t ? t : "";
}

double number_of(const char *name)
{
    const char *t = nullptr;
    double x = -1;
    EXPECT_EQ(creturn_value(name, &t, &x), CRETURN_NUMBER) << name;
    return x;
}

int kind_of(const char *name)
{
    const char *t = nullptr;
    double x = 0;
    return creturn_value(name, &t, &x);
}

TEST(CreturnValue, NamesMatchExactlyAndCaseSensitively)
{
    struct row {
        const char *name;
        int kind;
    };
    const row rows[] = {
        {"linesize", CRETURN_NUMBER}, {"Linesize", CRETURN_NONE}, {"line", CRETURN_NONE},
        {"linesizes", CRETURN_NONE},  {"N", CRETURN_NUMBER},      {"n", CRETURN_NONE},
        {"ALPHA", CRETURN_TEXT},      {"alpha", CRETURN_TEXT},    {"Alpha", CRETURN_NONE},
        {"", CRETURN_NONE},           {"zzz", CRETURN_NONE},      {"{x}", CRETURN_NONE},
        {"maxvar", CRETURN_NUMBER},   {"max", CRETURN_NONE},      {"staticlink", CRETURN_TEXT},
        {"MIN_QUANT1b", CRETURN_NUMBER}, {"MIN_QUANT1B", CRETURN_NONE},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(kind_of(r.name), r.kind);
    }
}

TEST(CreturnValue, UndefinedLeavesBothOutputsEmpty)
{
    const char *t = "stale";
    double x = 7;
    EXPECT_EQ(creturn_value("nosuchvalue", &t, &x), CRETURN_NONE);
    EXPECT_EQ(x, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "");
    // A name whose condition fails behaves the same way.
    interp.debug = 0;
    t = "stale";
    x = 7;
    EXPECT_EQ(creturn_value("rngjumplen", &t, &x), CRETURN_NONE);
    EXPECT_STREQ(t, "");
    EXPECT_EQ(x, 0);
}

TEST(CreturnValue, AliasesShareOneValue)
{
    const char *pairs[][2] = {
        {"procs_use", "processors"},       {"namelen", "namelenchar"},
        {"max_k_theory", "maxvar"},        {"max_width_theory", "max_width_current"},
    };
    for (auto &p : pairs) {
        SCOPED_TRACE(p[0]);
        EXPECT_EQ(number_of(p[0]), number_of(p[1]));
    }
    EXPECT_EQ(text_of("seed_mt64"), text_of("rngstate_mt64"));
    EXPECT_EQ(text_of("seed_kiss32"), text_of("rngstate_kiss32"));
}

TEST(CreturnValue, FixedValues)
{
    EXPECT_EQ(text_of("Mons"), "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec");
    EXPECT_EQ(text_of("Wdays"), "Sun Mon Tue Wed Thu Fri Sat");
    EXPECT_EQ(text_of("born_date"), "03 Feb 2020");
    EXPECT_EQ(text_of("byteorder"), "lohi");
    EXPECT_EQ(text_of("dirsep"), "/");
    EXPECT_EQ(number_of("pi"), 3.141592653589793);
    EXPECT_EQ(number_of("maxlong"), 2147483620.0);
    EXPECT_EQ(number_of("minlong"), -2147483647.0);
    EXPECT_EQ(number_of("maxint"), 32740);
    EXPECT_EQ(number_of("minbyte"), -127);
    EXPECT_EQ(number_of("filenamelen"), 5287);
    EXPECT_EQ(number_of("korva_version"), 15.1);
    EXPECT_GT(number_of("varlabelpos"), 8.9e307);   // the missing value
}

TEST(CreturnValue, PlatformValuesAreThisSystems)
{
    // The platform class names the same family as S_OS, never another one.
    EXPECT_EQ(text_of("osclass"), "Unix");
}

TEST(CreturnValue, EditionLimitsFollowTheEditionsMaxvar)
{
    EXPECT_EQ(number_of("max_macrolen"), 129.0 * edition::maxvar_max + 200);
    EXPECT_EQ(number_of("max_cmdlen"), 129.0 * edition::maxvar_max + 216);
    int32_t saved = ksettings.maxvar;
    ksettings.maxvar = 2048;
    EXPECT_EQ(number_of("macrolen"), 129.0 * 2048 + 200);
    EXPECT_EQ(number_of("cmdlen"), 129.0 * 2048 + 216);
    EXPECT_EQ(number_of("charlen"), 67783);
    ksettings.maxvar = 100;
    EXPECT_EQ(number_of("charlen"), 129.0 * 100 + 200 - 1);
    ksettings.maxvar = saved;
    EXPECT_EQ(kind_of("MIN_SORT"), edition::is_vx ? CRETURN_NUMBER : CRETURN_NONE);
    EXPECT_EQ(kind_of("vxvarpar"), edition::is_vx ? CRETURN_NUMBER : CRETURN_NONE);
    EXPECT_EQ(text_of("flavor_real"), edition::name);
}

TEST(CreturnValue, VersionGates)
{
    int16_t saved_version = interp.version;
    interp.version = 1500;
    EXPECT_EQ(text_of("flavor"), "VZ");
    EXPECT_EQ(number_of("version"), 15);
    interp.version = 900;
    EXPECT_EQ(text_of("flavor"), "Zephyral");
    interp.version = saved_version;

    int32_t saved_kind = ksettings.rng_kind;
    int16_t saved_user = interp.user_version;
    ksettings.rng_kind = 1;
    interp.user_version = 1500;
    EXPECT_EQ(text_of("rng"), "default");
    EXPECT_EQ(text_of("rng_current"), "mt64");
    EXPECT_EQ(number_of("version_rng"), 14);
    interp.user_version = 1300;
    EXPECT_EQ(text_of("rng"), "default");
    EXPECT_EQ(text_of("rng_current"), "kiss32");
    ksettings.rng_kind = 9;
    EXPECT_EQ(text_of("rng"), "unknown");
    ksettings.rng_kind = saved_kind;
    interp.user_version = saved_user;
}

TEST(CreturnValue, ObservationTypeBySize)
{
    uint64_t saved = dsa_sys.mirror.N;
    struct row {
        uint64_t n;
        const char *type;
    };
    const row rows[] = {{0, "byte"},      {100, "byte"},        {101, "int"},
                        {32740, "int"},   {32741, "long"},      {2147483620ull, "long"},
                        {2147483621ull, "double"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.n);
        dsa_sys.mirror.N = r.n;
        EXPECT_EQ(text_of("obs_t"), r.type);
        EXPECT_EQ(number_of("N"), static_cast<double>(r.n));
    }
    int16_t saved_version = interp.version;
    interp.version = 310;
    dsa_sys.mirror.N = 50;
    EXPECT_EQ(text_of("obs_t"), "long");
    interp.version = saved_version;
    dsa_sys.mirror.N = saved;
}

TEST(CreturnValue, ConditionsAndRequestsWithEffects)
{
    interp.debug = 1;
    EXPECT_EQ(kind_of("rngjumplen"), CRETURN_NUMBER);
    interp.debug = 0;

    std::string saved_pw = proxy_prefs.password;
    proxy_prefs.password = "secret";
    EXPECT_EQ(text_of("httpproxypw"), "*");
    proxy_prefs.password.clear();
    EXPECT_EQ(text_of("httpproxypw"), "");
    proxy_prefs.password = saved_pw;

    // Every request for a jitter seed draws a new one.
    EXPECT_NE(number_of("jitterseed"), number_of("jitterseed"));

    // Codes outside their range leave the name undefined.
    int32_t saved_emf = perm_settings.emftype, saved_case = perm_settings.importcase;
    perm_settings.emftype = 1;
    EXPECT_EQ(text_of("emftype"), "emfplus");
    perm_settings.emftype = 3;
    EXPECT_EQ(kind_of("emftype"), CRETURN_NONE);
    perm_settings.importcase = -1;
    EXPECT_EQ(kind_of("importcase"), CRETURN_NONE);
    perm_settings.emftype = saved_emf;
    perm_settings.importcase = saved_case;
}

TEST(CreturnValue, ClockAndFolderTexts)
{
    std::string date = text_of("current_date");
    EXPECT_TRUE(std::regex_match(date, std::regex("[ 1-3][0-9] [A-Z][a-z][a-z] {1,5}[0-9]{1,4}")))
        << date;
    std::string time = text_of("current_time");
    EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << time;
    std::string pwd = text_of("pwd");
    ASSERT_FALSE(pwd.empty());
    EXPECT_EQ(pwd[0], '/');
    if (pwd.size() > 1) {
        EXPECT_NE(pwd.back(), '/');
    }
}

TEST(CreturnValueText, NumbersAndCutting)
{
    char buf[64];
    EXPECT_STREQ(creturn_value_text("version", buf, sizeof buf), "15.1");
    EXPECT_STREQ(creturn_value_text("maxint", buf, sizeof buf), "32740");
    EXPECT_STREQ(creturn_value_text("nosuchvalue", buf, sizeof buf), "");
    uint64_t saved_max = dsa_sys.memory_max;
    dsa_sys.memory_max = 0;
    EXPECT_STREQ(creturn_value_text("max_memory", buf, sizeof buf), ".");
    dsa_sys.memory_max = saved_max;

    // "Wdays" has 27 bytes: size 20 keeps 17 and adds "..".
    char small[20];
    EXPECT_STREQ(creturn_value_text("Wdays", small, sizeof small), "Sun Mon Tue Wed T..");
    // born_date has 11 bytes and fits.
    EXPECT_STREQ(creturn_value_text("born_date", small, sizeof small), "03 Feb 2020");
    // A text of exactly size - 1 bytes is not cut.
    char twelve[12];
    EXPECT_STREQ(creturn_value_text("born_date", twelve, sizeof twelve), "03 Feb 2020");
    char eleven[11];
    EXPECT_STREQ(creturn_value_text("born_date", eleven, sizeof eleven), "03 Feb 2..");
}

TEST(CreturnValueText, MacroLengthSizeNeverCuts)
{
    int32_t saved = ksettings.maxvar;
    ksettings.maxvar = 0;   // macrolen 200: a size of 200 is the macro length limit
    std::string months = "January February March April May June July August September October "
                         "November December";
    std::string buf(256, 'x');
    creturn_value_text("Months", buf.data(), 200);
    EXPECT_STREQ(buf.c_str(), months.c_str());
    creturn_value_text("Months", buf.data(), 30);
    EXPECT_STREQ(buf.c_str(), months.substr(0, 27).append("..").c_str());
    ksettings.maxvar = saved;
}

TEST(CreturnPathText, TrailingBackslashShowsAsSlash)
{
    struct row {
        const char *path, *want;
    };
    const row rows[] = {
        {"C:\\data\\", "C:\\data/"}, {"/tmp/", "/tmp/"}, {"abc", "abc"}, {"", ""}, {"\\", "/"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_STREQ(creturn_path_text(r.path), r.want);
    }
    std::string longpath(CRETURN_PATH_MAX, 'a');
    longpath.back() = '\\';
    EXPECT_EQ(creturn_path_text(longpath.c_str()), longpath.c_str());   // returned unchanged
}

TEST(CreturnValueCopy, CopiesIntoTheCallersBuffer)
{
    char buf[8];
    double x = 0;
    EXPECT_EQ(creturn_value("Mons", buf, sizeof buf, &x), CRETURN_TEXT);
    EXPECT_STREQ(buf, "Jan Feb");
    EXPECT_EQ(creturn_value("maxint", buf, sizeof buf, &x), CRETURN_NUMBER);
    EXPECT_EQ(x, 32740);
    EXPECT_STREQ(buf, "");
}

}  // namespace
