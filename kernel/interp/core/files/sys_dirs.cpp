#include "kernel/interp/core/files/sys_dirs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/files/adopath.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace {

constexpr size_t BASE_LIMIT = 5286;

}  // namespace

int sysdir_base_check()
{
    std::string base;
    const char *conf = std::getenv("KORVA_HOME");
    if (conf && conf[0]) base = conf;
    else if (plat_exe_dir(base) != 0) return 1;
    if (base.size() >= 5287) return 2;
    if (base.back() != '/') base += '/';
    char marker[32];
    std::snprintf(marker, sizeof marker, "iskorva.%03d", SYSDIR_RELEASE);
    if (!plat_file_opens((base + marker).c_str())) return 2;
    sysdirs.korva = base;
    return 0;
}

int sysdirs_init()
{
    const std::string &base = sysdirs.korva;
    if (base.size() + 13 > BASE_LIMIT) return 1;
    sysdirs.updates = base + "ado/updates/";
    sysdirs.base = base + "ado/base/";
    sysdirs.site = base + "ado/site/";
    sysdirs.plus = sysdir_plus_choose(SYSDIR_LEGACY_PLUS, "~/ado/plus/");
    sysdirs.personal = "~/ado/personal/";
    sysdirs.oldplace = "~/ado/";
    return 0;
}

const char *sysdir_plus_choose(const char *legacy, const char *plus)
{
    char buf[PATH_BUF_SIZE];
    if (std::strlen(legacy) + 1 > sizeof buf) return plus;
    std::strcpy(buf, legacy);
    if (path_expand_home(buf, 0) != 0) return plus;
    return plat_is_dir(buf) ? legacy : plus;
}

int adopath_init()
{
    if (sysdirs.init_rc >= 0) return sysdirs.init_rc;
    int rc = sysdir_base_check();
    if (rc == 0) rc = sysdirs_init();
    if (sysdirs.startup_adopath.empty()) {
        const char *env = std::getenv("S_ADO");
        sysdirs.startup_adopath = env && std::strlen(env) <= 5399 ? env : ADOPATH_DEFAULT;
    }
    sysdirs.init_rc = rc;
    return rc;
}

int sysvals_init()
{
    int rc = adopath_init();
    if (const char *p = std::getenv("PATH")) sysdirs.env_path = p;
    plat_home_dir(sysdirs.env_home);
    std::string release, machine;
    plat_os_release(release);
    plat_machine(machine);
    struct { const char *name; std::string value; } vals[] = {
        {"S_MODE", ksettings.batch_mode ? "batch" : ""},
        {"S_level", "95"},
        {"S_MACH", machine},
        {"S_OSDTL", release},
        {"S_OS", "Unix"},
        {"S_FLAVOR", "Zephyral"},
        {"S_KorvaVY", "VY"},
        {"S_KorvaVX", "VX"},
        {"S_ADO", sysdirs.startup_adopath},
        {"F8", "use "},
        {"F7", "save "},
        {"F2", "describe;"},
        {"F1", "help advice;"},
    };
    int mrc = mac_capacity_ensure();
    if (mrc) return mrc;
    for (auto &v : vals) {
        if (v.value.empty()) continue;
        if (int r = mac_store(v.name, v.value.c_str())) return r;
    }
    sysdirs.macro_ready = true;
    return rc;
}
