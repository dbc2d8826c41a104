// A fake installation for the update tests: <root>/inst with its marker,
// BASE at the built-in level, a settings file of the test's own and the
// update state, system folders and keyboard queue put back afterwards.
#pragma once
#include <cstdlib>
#include <string>

#include "fs_fixture.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/update/update_site.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "platform/fs.h"

class update_tree : public temp_tree {
protected:
    sysdir_state saved_dirs;
    update_state_t saved_update;
    kernel_settings saved_settings;
    std::string old_prefs;
    bool had_prefs = false;

    void SetUp() override
    {
        temp_tree::SetUp();
        saved_dirs = sysdirs;
        saved_update = update_state;
        saved_settings = ksettings;
        if (const char *p = std::getenv("KORVA_PREFS")) {
            had_prefs = true;
            old_prefs = p;
        }
        setenv("KORVA_PREFS", at("settings").c_str(), 1);
        plat_make_dirs(at("inst/ado/base"), 0755);
        write("inst/iskorva.150", "");
        write("inst/ado/base/update", "03 Feb 2020\n");
        sysdirs.korva = at("inst/");
        sysdirs.base = at("inst/ado/base/");
        update_state = update_state_t{};
        update_state.site = "https://www.korva.example/updates";
        ASSERT_EQ(kbd_ring_setup(1024), 0);
    }
    void TearDown() override
    {
        kbd_ring_release();
        if (had_prefs) setenv("KORVA_PREFS", old_prefs.c_str(), 1);
        else unsetenv("KORVA_PREFS");
        sysdirs = saved_dirs;
        update_state = saved_update;
        ksettings = saved_settings;
        temp_tree::TearDown();
    }
    // A local site with an index naming upd/ for this release and the
    // given ado level.
    void make_site(const std::string &name, const std::string &ado_level)
    {
        plat_make_dirs(at(name + "/upd/ado"), 0755);
        write(name + "/korva.upd", "1400 old/\n1510 upd/\n");
        write(name + "/upd/ado/update", ado_level + "\n");
    }
    std::string queued()
    {
        std::string s;
        while (kbd_ring_count() > 0) s += static_cast<char>(kbd_read_char());
        return s;
    }
};
