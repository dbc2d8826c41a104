// Program-side services of the executor that belong to later subsystems:
// the window title.
//
// The title shows the file name of the dataset in memory, the global S_FN
// that use, save and their kin set and clear drops; the title takes that
// name whenever it differs from the one it shows, at once when forced (the
// prompt, the main loop) and at most every 5 seconds otherwise (the output
// of a running do-file), so that a long run does not redraw the caption
// after every command.
#include "kernel/programs/store/program_lookup.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/alloc_refusal.h"
#include "platform/clock.h"

window_title_state window_title;

namespace {

constexpr size_t TITLE_NAME_MAX = 5286;

}  // namespace

void window_title_set(const char *name)
{
    if (ksettings.batch_mode)
        return;
    if (!name || !name[0]) {
        host_main_title(nullptr);
        return;
    }
    std::vector<char> src(name, name + std::strlen(name) + 1);
    std::vector<char> shown(PATH_BUF_SIZE);
    path_display_form(shown.data(), src.data());
    std::string text = shown.data();
    if (text.size() > TITLE_NAME_MAX - 1)
        text.resize(TITLE_NAME_MAX - 1);
    host_main_title(text.c_str());
}

void window_title_prompt()
{
    window_title.refresh_ms = plat_clock_ms();
    window_title.starting = 0;
}

namespace {

void title_update(int force)
{
    const char *fn = mac_value("S_FN");
    std::string pending = fn ? std::string(fn, strnlen(fn, TITLE_NAME_MAX - 1)) : std::string();
    if (pending == window_title.shown)
        return;
    if (!force) {
        // A name recorded during start-up starts the clock.
        if (window_title.starting) {
            window_title_prompt();
            return;
        }
        const uint32_t elapsed = plat_clock_ms() - window_title.refresh_ms;
        if (elapsed / 1000.0 < 5.0)
            return;
    }
    window_title_set(pending.empty() ? nullptr : pending.c_str());
    window_title.shown = pending;
    window_title.refresh_ms = plat_clock_ms();
}

}  // namespace

void window_title_update(int force)
{
    // The title follows the dataset's name when it can; one that finds no
    // memory for its text stays as it was, whatever command was running.
    alloc_optional([force] { title_update(force); });
}
