// The odbc command against a recording driver manager: the binding and its
// failures, the ANSI or wide entry points by setting and version, the SQL
// texts and parameters sent, the column types by driver kind, the block
// sizes of insert, the rollback of a failed insert, and long values whose
// total the driver cannot tell.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/odbc/odbc_api.h"
#include "kernel/data/odbc/odbc_cmd.h"
#include "kernel/data/odbc/odbc_info.h"
#include "kernel/data/odbc/odbc_split.h"
#include "kernel/data/odbc/odbc_sql_build.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// The fake's control functions.
struct fake_lib {
    void *handle = nullptr;
    void (*reset)() = nullptr;
    void (*set)(const char *, const char *) = nullptr;
    void (*fail)(const char *, int) = nullptr;
    const char *(*log)() = nullptr;

    // Opens the same path that KORVA_ODBC_LIB names for the command. dlopen gives one shared
    // instance per file, so what is set here is seen by the command's own calls.
    explicit fake_lib(const char *path)
    {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        // On failure the function pointers stay null, which start() checks before the first use.
        if (!handle) return;
        reset = reinterpret_cast<void (*)()>(dlsym(handle, "fake_odbc_reset"));
        set = reinterpret_cast<void (*)(const char *, const char *)>(dlsym(handle, "fake_odbc_set"));
        fail = reinterpret_cast<void (*)(const char *, int)>(dlsym(handle, "fake_odbc_fail"));
        log = reinterpret_cast<const char *(*)()>(dlsym(handle, "fake_odbc_log"));
    }
    ~fake_lib()
    {
        if (handle) dlclose(handle);
    }
};

// The texts of an array member of the __ODBC_INFO object.
std::vector<std::string> info_list(const char *member)
{
    std::vector<std::string> out;
    cls_item *a = cls_follow_quiet(cls_member(cls_global("__ODBC_INFO"), member));
    // The bound is inclusive because cls_array_count gives the highest index, with entries counted
    // from 0: for the two tables t1 and t2 the loop runs for 0 and 1.
    for (int k = 0; k <= cls_array_count(a); ++k) out.push_back(cls_item_text(a, k));
    return out;
}

// The search resumes one byte after each hit, so overlapping matches count too: "aa" occurs twice
// in "aaa".
size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Gives each test an empty dataset, an unbound driver manager, no remembered credentials and a
// reset fake. The tests then run command lines and look for the expected calls in the fake's log.
class Odbc : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    fake_lib *fake = nullptr;
    // The driver setting and the version are global to the program, so they are saved in start()
    // and put back in TearDown().
    int saved_driver = 2;
    int16_t saved_version = 1510;

    void SetUp() override { start(KORVA_TEST_FAKE_ODBC); }
    // Kept apart from SetUp() so that a test can start again with another library, after calling
    // TearDown() to release the first set of objects.
    void start(const char *library)
    {
        saved_driver = perm_settings.odbcdriver;
        saved_version = interp.version;
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        data_changed_count() = 0;
        // Drops a binding left by an earlier test, so that the next command binds from the path
        // set below.
        odbc_library_release();
        odbc_sess.started = false;
        odbc_sess.auth_user = odbc_remembered{};
        odbc_sess.auth_password = odbc_remembered{};
        setenv("KORVA_ODBC_LIB", library, 1);
        fake = new fake_lib(library);
        ASSERT_NE(fake->reset, nullptr);
        // Clears the log and the prepared answers, which would otherwise carry over while the
        // library stays loaded.
        fake->reset();
    }
    void TearDown() override
    {
        // The program lets go of the library before the fixture closes its own handle.
        odbc_library_release();
        unsetenv("KORVA_ODBC_LIB");
        delete fake;
        perm_settings.odbcdriver = saved_driver;
        interp.version = saved_version;
        dsa_destroy(s);
    }
    // Runs one command line and returns its return code. The captured text replaces the contents
    // of out, so a string reused between calls holds only the last command's output.
    int run(const std::string &line, std::string *out = nullptr)
    {
        err_capture cap;
        const int rc = cmd_exec_builtin_string(line.c_str());
        if (out) *out = cap.text();
        // Variables made by this command count as committed for the next one, so a test can
        // generate data and then insert it.
        interp.committed_vars = static_cast<int32_t>(dsa_sys.cur->K);
        return rc;
    }
    // Returns a copy, so a text taken earlier survives a later reset or command.
    std::string log() const { return fake->log(); }
    // The assertion leaves only this helper when it fails; the calling test goes on.
    void data(int n)
    {
        ASSERT_EQ(run("set obs " + std::to_string(n)), 0);
    }
    // Also zeroes the change count, so that a following load without the clear option finds data
    // that are both empty and unchanged.
    void clear_data()
    {
        dataset_clear(1);
        data_changed_count() = 0;
    }
    // Gives the variable's position from 1, or 0 if there is none. The cell functions take this
    // number as it is, while the typ array counts from 0 and needs one subtracted.
    int var(const std::string &name) const
    {
        for (uint32_t v = 0; v < dsa_sys.cur->K; ++v)
            if (name == dsa_slot(dsa_sys.cur->nam, v)) return static_cast<int>(v + 1);
        return 0;
    }
};

TEST_F(Odbc, AMissingEntryPointStopsTheBindingOnceThenRefusesQuietly)
{
    // SetUp() has already started the complete fake, so it is torn down first; the framework's own
    // TearDown() then ends the second start.
    TearDown();
    start(KORVA_TEST_FAKE_ODBC_NOBROWSE);
    std::string out;
    EXPECT_EQ(run("odbc list", &out), 680);
    EXPECT_NE(out.find("The function SQLBrowseConnect could not be found in "), std::string::npos) << out;
    EXPECT_NE(out.find("therefore, some ODBC services may be unavailable."), std::string::npos) << out;
    // The failed binding is remembered: later commands return the same 680 but print nothing.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run("odbc list", &out), 680);
        EXPECT_EQ(out, "");
    }
}

TEST_F(Odbc, AMissingLibraryIsTriedAgainByEveryCommand)
{
    // Replaces the path before any command has run, so the first command already tries the absent
    // file.
    setenv("KORVA_ODBC_LIB", "/nonexistent/libodbc.so.2", 1);
    // Both rounds must print the message, unlike a missing entry point, which is reported once.
    for (int i = 0; i < 2; ++i) {
        std::string out;
        EXPECT_EQ(run("odbc list", &out), 680);
        EXPECT_NE(out.find("The /nonexistent/libodbc.so.2 could not be found on this system."), std::string::npos)
            << out;
        EXPECT_NE(out.find("Until then, ODBC services will be unavailable."), std::string::npos);
    }
}

TEST_F(Odbc, TheSettingAndTheVersionChooseTheAnsiOrTheWideCalls)
{
    // Only setting 3 looks at the version, with the change to wide calls between 1300 and 1400.
    // Settings 1 and 2 win over it: 1 stays ANSI at 1510 and 2 stays wide at 1000.
    const struct {
        int setting;   // 1 ansi, 2 unicode, 3 default
        int16_t version;
        bool ansi;
    } cases[] = {
        {3, 1300, true}, {3, 1400, false}, {3, 1510, false}, {1, 1510, true}, {1, 1000, true}, {2, 1000, false},
    };
    for (const auto &c : cases) {
        fake->reset();
        perm_settings.odbcdriver = c.setting;
        interp.version = c.version;
        EXPECT_EQ(run("odbc exec(\"UPDATE t SET x = 1\"), dsn(src)"), 0);
        const std::string l = log();
        // The blank after the function name matters: "SQLExecDirect UPDATE" does not match inside
        // "SQLExecDirectW UPDATE", so the two checks tell the forms apart.
        EXPECT_EQ(l.find("SQLExecDirect UPDATE t SET x = 1") != std::string::npos, c.ansi) << l;
        EXPECT_EQ(l.find("SQLExecDirectW UPDATE t SET x = 1") != std::string::npos, !c.ansi) << l;
        EXPECT_EQ(l.find(c.ansi ? "SQLDriverConnect DSN=src;" : "SQLDriverConnectW DSN=src;") != std::string::npos,
                  true)
            << l;
    }
}

TEST_F(Odbc, ConnectionTextsQuoteValuesAndStayBelowTheLimit)
{
    odbc_conn_params p;
    // Unquoted, the semicolon would end the DSN value and let DRIVER= count as a keyword of its
    // own. Braces keep it inside the value, and a closing brace within a value is doubled.
    p.dsn = "src;DRIVER=/tmp/evil.so";
    p.user = "ann";
    p.password = "p}w";
    EXPECT_EQ(odbc_connection_text(p), "DSN={src;DRIVER=/tmp/evil.so};UID=ann;PWD={p}}w};");
    p = odbc_conn_params{};
    // A connection string without a final semicolon gets one before UID is added; the longer
    // string below already ends in one and gets no second.
    p.connstr = "DRIVER=x;DATABASE=y";
    p.user = "u";
    EXPECT_EQ(odbc_connection_text(p), "DRIVER=x;DATABASE=y;UID=u;");
    // A part that would reach 10,559 bytes is left out.
    p = odbc_conn_params{};
    p.connstr = std::string(10540, 'a') + ";";
    p.user = "abcdefghi";     // "UID=abcdefghi;" ends at 10,555
    p.password = "pw";        // "PWD=pw;" would end at 10,562
    // The string has 10,541 bytes and the UID part 14, which makes 10,555. The seven bytes of the
    // PWD part would pass the limit, so that part is dropped whole rather than cut.
    EXPECT_EQ(odbc_connection_text(p), p.connstr + "UID=abcdefghi;");
}

TEST_F(Odbc, RememberedCredentialsServeOnlyTheirOwnSource)
{
    // A successful command with user() and password() leaves them remembered for the source "one".
    EXPECT_EQ(run("odbc exec(\"UPDATE t SET x = 1\"), dsn(one) user(ann) password(secret)"), 0);
    fake->reset();
    EXPECT_EQ(run("odbc exec(\"UPDATE t SET x = 1\"), dsn(one)"), 0);
    EXPECT_NE(log().find("DSN=one;UID=ann;PWD=secret;"), std::string::npos) << log();
    fake->reset();
    EXPECT_EQ(run("odbc exec(\"UPDATE t SET x = 1\"), dsn(two)"), 0);
    // The completion text directly after the DSN shows that neither UID nor PWD was sent.
    EXPECT_NE(log().find("SQLDriverConnectW DSN=two; completion=0"), std::string::npos) << log();
    // odbc _setauth serves every source.
    EXPECT_EQ(run("odbc _setauth bob pw"), 0);
    fake->reset();
    EXPECT_EQ(run("odbc exec(\"UPDATE t SET x = 1\"), dsn(two)"), 0);
    EXPECT_NE(log().find("DSN=two;UID=bob;PWD=pw;"), std::string::npos) << log();
    // Without arguments, _setauth forgets the credentials. Source "one" then connects without any,
    // so the pair remembered for it at the start is gone as well.
    EXPECT_EQ(run("odbc _setauth"), 0);
    fake->reset();
    EXPECT_EQ(run("odbc exec(\"UPDATE t SET x = 1\"), dsn(one)"), 0);
    EXPECT_NE(log().find("SQLDriverConnectW DSN=one; completion=0"), std::string::npos) << log();
}

TEST_F(Odbc, BlocksOfAThousandThenTheRest)
{
    // 2,500 observations give two full blocks and a rest of 500, so both block sizes occur in one
    // insert.
    data(2500);
    ASSERT_EQ(run("generate double x = _n"), 0);
    ASSERT_EQ(run("generate str3 s = \"a\""), 0);
    EXPECT_EQ(run("odbc insert, table(t) dsn(src) block"), 0);
    std::string l = log();
    EXPECT_NE(l.find("SQLPrepareW INSERT INTO t (x, s) VALUES (?, ?)"), std::string::npos) << l;
    EXPECT_EQ(count_of(l, "SQLExecute rows=1000 first="), 2u) << l;
    EXPECT_NE(l.find("SQLExecute rows=1000 first=1,'a' last=1000,'a'"), std::string::npos) << l;
    EXPECT_NE(l.find("SQLExecute rows=500 first=2001,'a' last=2500,'a'"), std::string::npos) << l;
    EXPECT_NE(l.find("SQLSetConnectAttr 102=0"), std::string::npos);
    EXPECT_NE(l.find("SQLEndTran commit"), std::string::npos);

    fake->reset();
    // Blocks are counted from the first selected observation: 5/2000 selects 1,996 rows, sent as 5
    // to 1004 and then 1005 to 2000.
    EXPECT_EQ(run("odbc insert in 5/2000, table(t) dsn(src) block"), 0);
    l = log();
    EXPECT_NE(l.find("SQLExecute rows=1000 first=5,'a' last=1004,'a'"), std::string::npos) << l;
    EXPECT_NE(l.find("SQLExecute rows=996 first=1005,'a' last=2000,'a'"), std::string::npos) << l;

    // Only the observations that pass if count; fewer than 1,000 make one
    // final block.
    fake->reset();
    EXPECT_EQ(run("odbc insert if mod(x, 10) == 0, table(t) dsn(src) block"), 0);
    l = log();
    EXPECT_EQ(count_of(l, "SQLExecute rows="), 1u) << l;
    EXPECT_NE(l.find("SQLExecute rows=250 first=10,'a' last=2500,'a'"), std::string::npos) << l;
}

TEST_F(Odbc, AFailedInsertRollsBackWhatWasSent)
{
    data(5);
    ASSERT_EQ(run("generate x = _n"), 0);
    // The number names the call that fails, here the third. Without the block option each call
    // sends one observation, so two rows are already with the driver by then.
    fake->fail("SQLExecute", 3);
    std::string out;
    EXPECT_EQ(run("odbc insert, table(t) dsn(src)", &out), 682);
    const std::string l = log();
    // Three calls for five observations: the insert stops at the failure and does not try the
    // remaining rows.
    EXPECT_EQ(count_of(l, "SQLExecute rows="), 3u) << l;
    EXPECT_NE(l.find("SQLEndTran rollback"), std::string::npos) << l;
    EXPECT_EQ(l.find("SQLEndTran commit"), std::string::npos) << l;
    // Compares positions in the log, since the rollback has to reach the driver while the
    // connection is still open.
    EXPECT_LT(l.find("SQLEndTran rollback"), l.find("SQLDisconnect"));
    EXPECT_NE(out.find("[fake] SQLExecute failed"), std::string::npos) << out;
    EXPECT_EQ(ret_lookup("sqlerror") != 0, true);
}

TEST_F(Odbc, ColumnTypesFollowTheDriverKind)
{
    // Two observations let u hold a text in the first and a binary value in the second. That one
    // binary value is enough to give the whole column a binary type.
    data(2);
    ASSERT_EQ(run("generate double d = 1.5"), 0);
    ASSERT_EQ(run("generate float f = 2"), 0);
    ASSERT_EQ(run("generate long l = 3"), 0);
    ASSERT_EQ(run("generate int i = 4"), 0);
    ASSERT_EQ(run("generate byte b = 5"), 0);
    ASSERT_EQ(run("generate str4 s = \"ab\""), 0);
    ASSERT_EQ(run("generate strL t = \"text\""), 0);
    ASSERT_EQ(run("generate strL u = \"x\""), 0);
    // A binary value in u.
    const char bin[3] = {'a', 0, 'b'};
    // The length is passed because the value contains a zero byte, which would end it as a C
    // string.
    ASSERT_EQ(dsa_put_strl_bytes(dsa_sys.cur, var("u"), 2, GSO_BINARY, 3, bin), 0);
    // The kind is taken from the server name or the driver file name. Only Access is listed under
    // both settings: with 1 its strings become LONGTEXT, with 2 they keep VARCHAR(4) and long text
    // becomes LONGBINARY.
    const struct {
        const char *server, *driver;
        int setting;
        const char *create;
    } cases[] = {
        {"", "", 2,
         "CREATE TABLE t (d FLOAT(53), f FLOAT, l INTEGER, i INTEGER, b SMALLINT, s VARCHAR(4), t TEXT, u BLOB)"},
        {"", "SQLSRV32.DLL", 2,
         "CREATE TABLE t (d FLOAT(53), f FLOAT, l INTEGER, i INTEGER, b SMALLINT, s VARCHAR(4), t VARCHAR(MAX), u "
         "VARBINARY(MAX))"},
        {"", "SQORA32.DLL", 2,
         "CREATE TABLE t (d FLOAT(53), f FLOAT, l INTEGER, i INTEGER, b SMALLINT, s VARCHAR(4), t CLOB, u BLOB)"},
        {"", "DB2CLI.DLL", 2,
         "CREATE TABLE t (d FLOAT(53), f FLOAT, l INTEGER, i INTEGER, b SMALLINT, s VARCHAR(4), t CLOB, u BLOB)"},
        {"ACCESS", "", 1,
         "CREATE TABLE t (d DOUBLE, f FLOAT, l INTEGER, i INTEGER, b SMALLINT, s LONGTEXT, t LONGTEXT, u "
         "LONGBINARY)"},
        {"ACCESS", "", 2,
         "CREATE TABLE t (d DOUBLE, f FLOAT, l INTEGER, i INTEGER, b SMALLINT, s VARCHAR(4), t LONGBINARY, u "
         "LONGBINARY)"},
        {"EXCEL", "", 2,
         "CREATE TABLE t (d REAL, f FLOAT, l INTEGER, i INTEGER, b SMALLINT, s VARCHAR(4), t TEXT, u BLOB)"},
    };
    for (const auto &c : cases) {
        // Both names are set again after the reset, even when empty, so no case inherits the kind
        // of the one before.
        fake->reset();
        fake->set("server_name", c.server);
        fake->set("driver_name", c.driver);
        perm_settings.odbcdriver = c.setting;
        EXPECT_EQ(run("odbc insert, table(t) dsn(src) create"), 0);
        EXPECT_NE(log().find(c.create), std::string::npos) << c.server << c.driver << "\n" << log();
    }
    // Excel and dBASE drivers get every value as a literal, one statement
    // per observation; a binary value as an empty text.
    fake->reset();
    fake->set("server_name", "DBASE");
    // The setting is still 2 from the last case, yet the statements below go through the ANSI
    // call: this driver kind overrides the setting.
    EXPECT_EQ(run("odbc insert d s u, table(t) dsn(src)"), 0);
    const std::string l = log();
    EXPECT_NE(l.find("SQLExecDirect INSERT INTO t (d, s, u) VALUES (1.50000000000000000000, 'ab', 'x')"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("SQLExecDirect INSERT INTO t (d, s, u) VALUES (1.50000000000000000000, 'ab', '')"),
              std::string::npos)
        << l;
    // This text is also the start of SQLPrepareW, so the check rules out both forms.
    EXPECT_EQ(l.find("SQLPrepare"), std::string::npos);
}

TEST_F(Odbc, ThePerRowFormBindsStringsAndKeepsNumbersExact)
{
    data(3);
    ASSERT_EQ(run("generate double x = 1.5"), 0);
    // With 20 fixed decimals this value would be written as zero, so its literal has to switch to
    // an exponent.
    ASSERT_EQ(run("replace x = 1e-25 in 2"), 0);
    ASSERT_EQ(run("replace x = . in 3"), 0);
    // Pasted into the statement, this text would close the literal and start a second statement.
    // Bound as a parameter, it reaches the driver as plain data.
    ASSERT_EQ(run("generate str30 s = \"x'); DROP TABLE t2; --\""), 0);
    ASSERT_EQ(run("generate long n = _n"), 0);
    // The quoted option puts numbers in quotation marks, and as(a) renames only the first column,
    // so s and n keep their own names.
    EXPECT_EQ(run("version 10: odbc insert, table(t) dsn(src) quoted as(a)"), 0);
    const std::string l = log();
    EXPECT_NE(l.find("SQLExecDirect INSERT INTO t (a, s, n) VALUES ('1.50000000000000000000', ?, '1')"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("VALUES ('1e-25', ?, '2')"), std::string::npos) << l;
    // A missing value becomes a bare NULL even under quoted, since 'NULL' would be a text.
    EXPECT_NE(l.find("VALUES (NULL, ?, '3')"), std::string::npos) << l;
    EXPECT_NE(l.find("  row 'x'); DROP TABLE t2; --'"), std::string::npos) << l;
    EXPECT_EQ(l.find("SQLPrepare"), std::string::npos);
}

TEST_F(Odbc, AsNamesTheColumnsOfTheInsertAsOfTheCreate)
{
    data(1);
    ASSERT_EQ(run("generate a = 1"), 0);
    ASSERT_EQ(run("generate b = 2"), 0);
    ASSERT_EQ(run("generate c = 3"), 0);
    // Two names for three variables: x and y replace a and b, and c keeps its name in both
    // statements.
    EXPECT_EQ(run("odbc insert, table(t) dsn(src) create as(x y)"), 0);
    std::string l = log();
    EXPECT_NE(l.find("CREATE TABLE t (x FLOAT, y FLOAT, c FLOAT)"), std::string::npos) << l;
    EXPECT_NE(l.find("INSERT INTO t (x, y, c) VALUES (?, ?, ?)"), std::string::npos) << l;
    fake->reset();
    // Here there are more names than variables, and the surplus y and z are ignored.
    EXPECT_EQ(run("odbc insert a, table(t) dsn(src) as(x y z)"), 0);
    EXPECT_NE(log().find("INSERT INTO t (x) VALUES (?)"), std::string::npos) << log();
}

TEST_F(Odbc, TableNamesAreQuotedOrRefused)
{
    // The first line describes the columns as name:type:size, and each further line is a row. A
    // bar separates columns.
    fake->set("result", "a:4:10\n1");
    // Compound quotes let the name itself contain quotation marks, which are doubled in the SQL
    // text.
    EXPECT_EQ(run("odbc load, table(`\"my \"odd\" table\"') dsn(src) clear"), 0);
    EXPECT_NE(log().find("SQLExecDirectW SELECT * FROM \"my \"\"odd\"\" table\""), std::string::npos) << log();
    clear_data();
    fake->reset();
    fake->set("result", "a:4:10\n1");
    // With noquote the name goes into the statement unchanged, so bracketed names keep their
    // meaning for the server.
    EXPECT_EQ(run("odbc load, table(\"[dbo].[t]\") dsn(src) noquote"), 0);
    EXPECT_NE(log().find("SQLExecDirectW SELECT * FROM [dbo].[t]"), std::string::npos) << log();
    clear_data();
    fake->reset();
    std::string out;
    EXPECT_EQ(run("odbc load, table(\"t; DROP TABLE u\") dsn(src) noquote", &out), 198);
    EXPECT_NE(out.find("option table() incorrectly specified"), std::string::npos) << out;
    // The name is refused before any connection is opened; the search text matches the ANSI and
    // the wide call alike.
    EXPECT_EQ(log().find("SQLDriverConnect"), std::string::npos);
    data(1);
    ASSERT_EQ(run("generate a = 1"), 0);
    // An insert refuses such a name even without noquote.
    EXPECT_EQ(run("odbc insert, table(\"t; DROP TABLE u\") dsn(src)", &out), 198);
    EXPECT_NE(out.find("option table() incorrectly specified"), std::string::npos) << out;
}

TEST_F(Odbc, LongValuesOfUnknownTotalArriveWhole)
{
    // Long enough that the value has to be put together from what the driver hands over, with no
    // total length to rely on.
    const std::string big(12345, 'q');
    fake->set("no_total", "1");
    // In the rows, \0 stands for a zero byte and \N for a null. The second row is therefore null
    // in both long columns.
    const std::string spec = "id:4:10|body:-1:0|raw:-4:2147483647\n1|" + big + "|a\\0b\n2|\\N|\\N";
    fake->set("result", spec.c_str());
    const struct {
        int setting;
    } modes[] = {{1}, {2}};
    // Both settings are run, because text is fetched through different character types and has to
    // come out the same.
    for (const auto &m : modes) {
        clear_data();
        perm_settings.odbcdriver = m.setting;
        EXPECT_EQ(run("odbc load, table(t) dsn(src) clear"), 0) << m.setting;
        ASSERT_EQ(dsa_sys.mirror.N, 2u);
        ASSERT_EQ(dsa_sys.cur->typ[var("body") - 1], ST_STRL);
        int64_t len = 0;
        bool binary = false;
        const char *p = dsa_str_cell_bytes(dsa_sys.cur, var("body"), 1, &len, &binary);
        EXPECT_EQ(std::string(p, static_cast<size_t>(len)), big);
        EXPECT_FALSE(binary);
        p = dsa_str_cell_bytes(dsa_sys.cur, var("raw"), 1, &len, &binary);
        // The length 3 is needed on both sides; without it the comparison would stop at the zero
        // byte after "a".
        EXPECT_EQ(std::string(p, static_cast<size_t>(len)), std::string("a\0b", 3));
        EXPECT_TRUE(binary);
        // A null arrives as an empty string, so its length is 0.
        dsa_str_cell_bytes(dsa_sys.cur, var("body"), 2, &len, &binary);
        EXPECT_EQ(len, 0);
    }
}

TEST_F(Odbc, SizesTheDriverCannotTellDoNotSizeBuffers)
{
    // A text column of size 0 and a binary one of 2^31 bytes: read in
    // pieces, each value as long as it is.
    fake->set("result", "a:12:0|b:-3:2147483648\nfirst|xy\nsecond value|z");
    EXPECT_EQ(run("odbc load, table(t) dsn(src)"), 0);
    ASSERT_EQ(dsa_sys.mirror.N, 2u);
    // The type number of a string variable is its width. It comes from the longest value, "second
    // value" with 12 bytes, not from the declared size of 0.
    EXPECT_EQ(dsa_sys.cur->typ[var("a") - 1], 12);
    int64_t len = 0;
    bool binary = false;
    const char *p = dsa_str_cell_bytes(dsa_sys.cur, var("b"), 1, &len, &binary);
    EXPECT_EQ(std::string(p, static_cast<size_t>(len)), "xy");
}

TEST_F(Odbc, AFailedFetchEndsTheLoadWithTheRowsBefore)
{
    fake->set("result", "x:4:10\n1\n2\n3\n4");
    // Two rows are read before the third fetch fails, and exactly these stay in the dataset
    // although the command returns 693.
    fake->fail("SQLFetch", 3);
    std::string out;
    EXPECT_EQ(run("odbc load, table(t) dsn(src)", &out), 693);
    EXPECT_EQ(dsa_sys.mirror.N, 2u);
    EXPECT_NE(out.find("[fake] SQLFetch failed"), std::string::npos) << out;
    // The connection is closed on the error path as well.
    EXPECT_NE(log().find("SQLDisconnect"), std::string::npos);
}

TEST_F(Odbc, BigIntegersLoadAsTextOrAsDoublesInRange)
{
    // Sixteen digits, so the text form below becomes a string of width 16. The value lies just
    // under 2^53, up to which a double holds every integer.
    fake->set("result", "b:-5:19\n9007199254740966\n-42");
    EXPECT_EQ(run("odbc load, table(t) dsn(src)"), 0);
    EXPECT_EQ(dsa_sys.cur->typ[var("b") - 1], 16);
    clear_data();
    EXPECT_EQ(run("odbc load, table(t) dsn(src) bigintasdouble"), 0);
    EXPECT_EQ(dsa_sys.cur->typ[var("b") - 1], ST_DOUBLE);
    EXPECT_EQ(dsa_get_double(dsa_sys.cur, var("b"), 2), -42);
    clear_data();
    // One more than the value accepted above is refused. The row before it has been stored by
    // then, which leaves one observation.
    fake->set("result", "b:-5:19\n1\n9007199254740967");
    std::string out;
    EXPECT_EQ(run("odbc load, table(t) dsn(src) bigintasdouble", &out), 683);
    EXPECT_NE(out.find("Could not convert big int to double"), std::string::npos) << out;
    EXPECT_EQ(dsa_sys.mirror.N, 1u);
}

TEST_F(Odbc, QueryAndDescribePassEmptyTextsToMonetdbAndAskExcelForAllTables)
{
    fake->set("tables", "t1\nt2");
    fake->set("driver_name", "MonetDB");
    // The catalog, schema and table arguments are sent as empty texts instead of null pointers for
    // this driver.
    EXPECT_EQ(run("odbc query src"), 0);
    EXPECT_NE(log().find("SQLTablesW '' '' '' 'TABLE'"), std::string::npos) << log();
    EXPECT_EQ(info_list("TABLE"), (std::vector<std::string>{"t1", "t2"}));
    fake->reset();
    fake->set("tables", "t1");
    // For Excel the type filter is dropped and the name pattern is "%", so every kind of table is
    // listed.
    fake->set("server_name", "EXCEL");
    EXPECT_EQ(run("odbc query src, verbose"), 0);
    EXPECT_NE(log().find("SQLTables NULL NULL '%' NULL"), std::string::npos) << log();
    fake->reset();
    fake->set("columns", "n:t\nOrder Date|DATE\nid|INTEGER");
    // The name splits at its first period only: "s" becomes the schema and "tab.x" the table. The
    // useemptystr option asks for the empty texts that MonetDB gets by itself.
    EXPECT_EQ(run("odbc describe \"s.tab.x\", dsn(src) useemptystr"), 0);
    EXPECT_NE(log().find("SQLColumnsW '' 's' 'tab.x' ''"), std::string::npos) << log();
    EXPECT_EQ(info_list("VARIABLES"), (std::vector<std::string>{"Order Date", "id"}));
    // The key before the equals sign has its blank replaced by an underscore, while the quoted
    // label keeps the column name as the source spells it.
    EXPECT_EQ(info_list("VARLABELS"), (std::vector<std::string>{"Order_Date=\"Order Date\"", "id=\"id\""}));
}

TEST(OdbcSplit, StatementsEndAtSemicolonsOutsideStringsAndComments)
{
    const struct {
        const char *text;
        std::vector<std::string> statements;
        const char *rest;
    } cases[] = {
        {"INSERT INTO t VALUES ('a;b'); SELECT 1;", {"INSERT INTO t VALUES ('a;b');", " SELECT 1;"}, ""},
        {"SELECT \"it's\" FROM t; SELECT 2;", {"SELECT \"it's\" FROM t;", " SELECT 2;"}, ""},
        {"SELECT 'it''s;'; x", {"SELECT 'it''s;';"}, " x"},
        {"SELECT '\\';' ; y;", {"SELECT '\\';' ;", " y;"}, ""},
        {"-- a; comment\nSELECT 1; /* b; */ SELECT 2;", {"-- a; comment\nSELECT 1;", " /* b; */ SELECT 2;"}, ""},
        {"SELECT \"a\"\"b;\"; tail", {"SELECT \"a\"\"b;\";"}, " tail"},
        {"/*/ ; */ SELECT 3;", {"/*/ ; */ SELECT 3;"}, ""},
    };
    for (const auto &c : cases) {
        // Fed whole and one byte at a time, the same statements come out.
        for (int bytewise = 0; bytewise < 2; ++bytewise) {
            odbc_sql_splitter split;
            std::vector<std::string> out;
            const std::string t = c.text;
            if (bytewise)
                for (char ch : t) split.feed(&ch, 1, &out);
            else
                split.feed(t.data(), t.size(), &out);
            EXPECT_EQ(out, c.statements) << c.text;
            // Text after the last semicolon is not returned as a statement; it stays available as
            // the rest.
            EXPECT_EQ(split.rest(), c.rest) << c.text;
        }
    }
    // Comments and blanks alone count as empty, so such a rest need not be sent as a statement.
    EXPECT_TRUE(odbc_sql_is_empty("  -- note\n /* more */ \n"));
    EXPECT_FALSE(odbc_sql_is_empty(" -- note\n SELECT"));
}

TEST(OdbcSql, NumberLiteralsReadBackExactly)
{
    EXPECT_EQ(odbc_sql_number(1.5, false), "1.50000000000000000000");
    EXPECT_EQ(odbc_sql_number(1.5, true), "'1.50000000000000000000'");
    // These values cover tiny, huge, negative and non-terminating cases. Each literal must convert
    // back to the identical double, not merely to a close one.
    for (double x : {1e-25, 0.1, 1.0 / 3, -2.5e-300, 123456789.123456789, 1e300}) {
        const std::string t = odbc_sql_number(x, false);
        EXPECT_EQ(std::strtod(t.c_str(), nullptr), x) << t;
    }
    EXPECT_EQ(odbc_sql_string("o'k"), "'o''k'");
    EXPECT_EQ(odbc_quoted_name("a\"b"), "\"a\"\"b\"");
    // Blanks, commas and hyphens all separate names, and quotation marks do not hold "e f"
    // together.
    EXPECT_EQ(odbc_split_names("a b,c-d \"e f\""), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

}  // namespace
