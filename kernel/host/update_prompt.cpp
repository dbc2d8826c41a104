// The desktop's entry to the start-up update question.
#include "include/korva/host/update_prompt.h"

#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/programs/update/update_check.h"

namespace {

host_update_prompt_fn desktop_ask = nullptr;

update_prompt_answer ask_in_window(int interval)
{
    update_prompt_answer a;
    a.always_prompt = perm_settings.update_prompt != 0;
    int choice = HOST_UPDATE_CHECK_NOW, always = a.always_prompt ? 1 : 0;
    const int shown = desktop_ask ? desktop_ask(interval, &choice, &always) : -1;
    if (shown < 0) return update_prompt_terminal(interval);
    if (shown == 0) {
        a.cancelled = true;
        return a;
    }
    a.choice = choice >= HOST_UPDATE_CHECK_NOW && choice <= HOST_UPDATE_DISABLE ? choice : HOST_UPDATE_CHECK_NOW;
    a.always_prompt = always != 0;
    return a;
}

}  // namespace

void host_update_prompt_install(host_update_prompt_fn ask)
{
    desktop_ask = ask;
    update_prompt_dialog = ask ? ask_in_window : update_prompt_terminal;
}
