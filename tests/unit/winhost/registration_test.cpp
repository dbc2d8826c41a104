// What the terminal host registers at start-up reaches the layers below it:
// the Results stream's pauses and the status bar, where the font layer's
// messages go, the redraw Kavu asks for, and the services the kernel asks
// of its host.
#include "kernel/winhost/registration.h"

#include <gtest/gtest.h>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/kavu/kavu_hooks.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/gui_status.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/win_shell.h"
#include "platform/fonts.h"

TEST(WinhostRegistration, TheOutputLayerReachesTheHostThroughItsHooks)
{
    areas_register();
    // The Results stream pauses on the host's keyboard.
    EXPECT_EQ(terminal_hook.get_key, &kbd_get_char);
    // The display primitives' status texts go to the host's status bar.
    EXPECT_NE(status_bar.note, nullptr);
    EXPECT_EQ(status_bar.show, &gui_status_set_text);
    EXPECT_NE(status_bar.show_cwd, nullptr);
}

TEST(WinhostRegistration, FontMessagesGoToTheErrorOutput)
{
    winhost_register();
    EXPECT_EQ(font_hook.report, static_cast<void (*)(const std::string &)>(&err_print));
}

TEST(WinhostRegistration, KavuAsksForTheFullRedraw)
{
    winhost_register();
    const uint8_t flag = data_change_counters.rebuild;
    data_change_counters.rebuild = 0;
    kavu_full_refresh();
    EXPECT_EQ(data_change_counters.rebuild, 1);
    data_change_counters.rebuild = flag;
}

TEST(WinhostRegistration, KernelTextReachesTheKeyboardRing)
{
    areas_register();
    ASSERT_EQ(kbd_ring_setup(64), 0);
    const std::string title = kbd_ring.title;
    // A hidden command, then one submitted as from the Command window
    // (the terminal has no edited line: the text and Enter are queued).
    host_push_key(255);
    host_push_text("exit");
    host_submit_command("display 1");
    EXPECT_EQ(host_keys_waiting(), 15);
    std::string queued;
    while (kbd_ring_count() > 0)
        queued += static_cast<char>(kbd_read_char());
    EXPECT_EQ(queued, "\xff" "exitdisplay 1\r");
    // The do-file progress shows in the title a key wait shows.
    host_set_title("50% complete");
    EXPECT_EQ(kbd_ring.title, "50% complete");
    kbd_ring.title = title;
    kbd_ring_release();
}

TEST(WinhostRegistration, OpenDocumentsAreAskedBeforeTheProgramCloses)
{
    areas_register();
    EXPECT_EQ(host.sleep, &win_sleep);
    const app_link_state saved = app_link;
    struct row {
        int (*projects)();
        int (*diagrams)();
        int expected;
    };
    const row rows[] = {
        {nullptr, nullptr, 1},                            // nothing open: go on
        {[] { return 1; }, [] { return 1; }, 1},          // both may close
        {[] { return 0; }, [] { return 1; }, 0},          // a project's save is cancelled
        {[] { return 1; }, [] { return 0; }, 0},          // a diagram refuses to close
    };
    for (const row &r : rows) {
        app_link.projects_query_save = r.projects;
        app_link.sem_query_close_all = r.diagrams;
        EXPECT_EQ(host_documents_may_close(), r.expected);
    }
    app_link = saved;
}
