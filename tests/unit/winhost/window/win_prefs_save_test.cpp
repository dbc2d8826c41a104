// Saving the window layer's preferences: the terminal host saves only the
// translator and output settings; with the desktop's hooks the saved
// marker, the windows' parts in order and the network values follow, the
// proxy password going to the secrets file, never into the settings file.
// The shutdown saves them once start-up has reached the preferences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "kernel/interp/settings/set_cmd_proxypw.h"
#include "kernel/winhost/window/win_prefs_save.h"

namespace {

// Runs the preference save against a temporary settings file and checks what is written, in which
// order, and what is kept out. The save takes its input from the globals setv, proxy_prefs and
// win_prefs_host, so the fixture copies them before each test and puts them back afterwards. The
// desktop hooks do no saving of their own; they append their names to this list, which thus
// records the order of the calls. The last test reaches the same save through the shutdown table.
std::vector<std::string> calls;

class WinPrefsSave : public ::testing::Test {
protected:
    std::string dir;
    proxy_prefs_state kept_proxy;
    win_prefs_hooks kept_hooks;
    int32_t kept_scrollbuf = 0;
    void SetUp() override
    {
        char tmpl[] = "/tmp/korva-prefsave-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
        kept_proxy = proxy_prefs;
        kept_hooks = win_prefs_host;
        kept_scrollbuf = setv.scrollbufsize;
        calls.clear();
    }
    void TearDown() override
    {
        proxy_prefs = kept_proxy;
        win_prefs_host = kept_hooks;
        setv.scrollbufsize = kept_scrollbuf;
        unsetenv("KORVA_PREFS");
        (void)std::system(("rm -rf '" + dir + "'").c_str());
    }
    static std::string get(const char *section, const char *name)
    {
        char buf[256];
        // The default "(none)" makes a value that was never saved differ from one saved empty.
        return winpref_get(section, name, "(none)", buf, sizeof buf);
    }
    std::string settings_text() const
    {
        // Reads the file as raw text, so that a password is found under whatever section or name
        // it might appear.
        std::ifstream in(dir + "/settings");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Call it from the test body: SetUp has then already kept the old hooks, and TearDown can put
    // them back.
    static void desktop_hooks()
    {
        win_prefs_host.save_placement = [] { calls.push_back("placement"); };
        win_prefs_host.save_fonts = [] { calls.push_back("fonts"); };
        // Reads the setting back at the moment of the call, so the recorded text itself proves
        // that the value was in place by then.
        win_prefs_host.save_text_windows = [] {
            // The translator settings are written before the text windows.
            calls.push_back("text windows after scrollbufsize " + get("global", "scrollbufsize"));
        };
    }
};

TEST_F(WinPrefsSave, TerminalHostSavesTheTranslatorSettingsOnly)
{
    win_prefs_host = {};
    setv.scrollbufsize = 307200;
    // Set on purpose, so that the missing network value below means it was skipped and not that
    // there was nothing to save.
    proxy_prefs.host = "proxy.example";
    EXPECT_TRUE(prefs_save_all());
    EXPECT_EQ(get("global", "scrollbufsize"), "307200");
    EXPECT_EQ(get("Overall", "Prefsave"), "(none)");
    EXPECT_EQ(get("Network", "httpproxyhost"), "(none)");
}

TEST_F(WinPrefsSave, DesktopSavesEveryPartInOrder)
{
    desktop_hooks();
    setv.scrollbufsize = 358400;
    proxy_prefs.use_proxy = true;
    proxy_prefs.use_auth = false;
    proxy_prefs.send_port = true;
    proxy_prefs.port = 3128;
    proxy_prefs.host = "proxy.example";
    proxy_prefs.user = "ann";
    proxy_prefs.password = "s3cret-pw";
    EXPECT_TRUE(prefs_save_all());
    const std::vector<std::string> order{"placement", "fonts", "text windows after scrollbufsize 358400"};
    EXPECT_EQ(calls, order);
    EXPECT_EQ(get("Overall", "Prefsave"), "yes");
    struct row { const char *name, *value; };
    const row rows[] = {
        {"usehttpproxy", "yes"}, {"usehttpproxyauth", "no"}, {"httpsendport", "yes"},
        {"httpproxyport", "3128"}, {"httpproxyhost", "proxy.example"}, {"httpproxyuser", "ann"},
        {"httpproxypw", PROXY_PW_REFERENCE},
    };
    for (const row &r : rows)
        EXPECT_EQ(get("Network", r.name), r.value) << r.name;
    // The password is in the secrets store and nowhere in the settings file.
    EXPECT_EQ(settings_text().find("s3cret-pw"), std::string::npos);
    // Emptied first, so the password compared below can only have come from the secrets store,
    // through the reference saved in the settings file.
    proxy_prefs.password.clear();
    ASSERT_EQ(proxy_pw_decode(PROXY_PW_REFERENCE), 0);
    EXPECT_EQ(proxy_prefs.password, "s3cret-pw");
}

TEST_F(WinPrefsSave, PasswordWithoutStoredFormKeepsThePreviousValue)
{
    desktop_hooks();
    winpref_set("Network", "httpproxypw", "previous");
    proxy_prefs.host = "h";
    proxy_prefs.password = std::string(80, 'p');   // longer than its field
    // The result reports the password that could not be stored, but the save does not stop there:
    // the old reference stays and the other values are written.
    EXPECT_FALSE(prefs_save_all());
    EXPECT_EQ(get("Network", "httpproxypw"), "previous");
    // The rest is saved all the same.
    EXPECT_EQ(get("Network", "httpproxyhost"), "h");
    EXPECT_EQ(get("Overall", "Prefsave"), "yes");
}

TEST_F(WinPrefsSave, ShutdownSavesOnceThePreferencesWereRead)
{
    // Fills the table of shutdown pieces; the ASSERT that follows keeps a null entry from being
    // called.
    areas_register();
    ASSERT_NE(shutdown_pieces[SHUT_PREFS], nullptr);
    win_prefs_host = {};
    struct row { int level; const char *expected; };
    // The two rows lie on either side of the start-up level from which the shutdown saves: 19
    // writes nothing, 20 does.
    const row rows[] = {{19, "(none)"}, {20, "256000"}};
    for (const row &r : rows) {
        // Removed for each row, so that a value found afterwards was written by this very call.
        winpref_delete("global", "scrollbufsize");
        setv.scrollbufsize = 256000;
        shutdown_run run;
        run.level = r.level;
        // Skipping the save is not an error: the piece returns 0 at both levels.
        EXPECT_EQ(shutdown_pieces[SHUT_PREFS](run), 0);
        EXPECT_EQ(get("global", "scrollbufsize"), r.expected) << "level " << r.level;
    }
}

}  // namespace
