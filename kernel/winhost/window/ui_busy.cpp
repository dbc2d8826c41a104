// The busy notice and its subscribers, and the kernel's busy answer.
#include "kernel/winhost/window/ui_busy.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/console/kbd_ring.h"

ui_busy_state ui_busy;

void ui_busy_subscribe(ui_busy_handler h)
{
    if (h && !ui_busy_subscribed(h))
        ui_busy.handlers.push_back(h);
}

void ui_busy_unsubscribe(ui_busy_handler h)
{
    auto &v = ui_busy.handlers;
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}

bool ui_busy_subscribed(ui_busy_handler h)
{
    const auto &v = ui_busy.handlers;
    return std::find(v.begin(), v.end(), h) != v.end();
}

void ui_busy_notify(int busy)
{
    ui_busy.shown = busy ? 1 : 0;
    // A handler may close its window and so unsubscribe: the list is walked
    // as it was, each handler asked whether it is still in.
    const std::vector<ui_busy_handler> now = ui_busy.handlers;
    for (ui_busy_handler h : now)
        if (ui_busy_subscribed(h))
            h(ui_busy.shown);
}

bool ui_kernel_busy()
{
    return interp.busy || interp.main_busy || interp.gui_command;
}

bool ui_kernel_idle() { return kbd_ring.read_pos == kbd_ring.write_pos && !ui_kernel_busy(); }

bool ui_kernel_idle_seen()
{
    // Whole words, never torn: the kernel's thread writes them meanwhile.
    const auto seen = [](auto &word) {
        return std::atomic_ref<std::remove_reference_t<decltype(word)>>(word).load(std::memory_order_acquire);
    };
    return seen(kbd_ring.read_pos) == seen(kbd_ring.write_pos) && !seen(interp.busy) && !seen(interp.main_busy) &&
           !seen(interp.gui_command);
}
