// Resetting the file associations through the shipped association tool.
// The tool is waited for with a limit, and the host's events are pumped
// while it runs, so that a stuck tool cannot hang the interface.
#include "kernel/winhost/window/file_assoc.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/winhost/console/batch_mode.h"
#include "kernel/winhost/window/app_link.h"
#include "platform/clock.h"
#include "platform/process.h"

file_assoc_settings_t file_assoc_settings;

namespace {

constexpr int PUMP_STEP_MS = 20;
constexpr int MODULE_DIR_SIZE = 5286;

}  // namespace

std::string file_assoc_tool_path()
{
    char dir[MODULE_DIR_SIZE + 1] = "";
    if (win_module_dir(dir))
        return std::string();
    std::string path = dir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "utilities/KorvaAdministrativeTools";
}

bool file_assoc_reset()
{
    // 1. The tool and 2. its arguments.
    const std::string tool = file_assoc_settings.tool.empty() ? file_assoc_tool_path() : file_assoc_settings.tool;
    if (tool.empty() || access(tool.c_str(), X_OK) != 0)
        return false;
    std::string self;
    if (plat_self_exe(self))
        return false;
    // 3. Started without a shell: the paths reach it as they are.
    int pid = 0;
    if (plat_spawn_child({tool, "RESET_FILE_ASSOC", self, "Korva15"}, &pid) != 0)
        return false;
    // 4. Waited for at most the limit, the host's events pumped meanwhile.
    const uint32_t start = plat_clock_ms();
    for (;;) {
        int status = 0;
        const int ended = plat_child_poll(pid, &status);
        if (ended != 0)
            return ended > 0;
        const int elapsed = (int)(plat_clock_ms() - start);
        if (elapsed >= file_assoc_settings.wait_limit_ms) {
            plat_child_kill(pid);
            return false;
        }
        app_pump(0);
        const int left = file_assoc_settings.wait_limit_ms - elapsed;
        plat_sleep_ms(left < PUMP_STEP_MS ? left : PUMP_STEP_MS);
    }
}
