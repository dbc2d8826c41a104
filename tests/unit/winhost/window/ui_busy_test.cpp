// The busy notice: every subscriber gets each notice once, in the order
// they subscribed, also when handlers come and go while it is sent; and
// the kernel's busy answer from its three flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/ui_busy.h"

namespace {

std::string heard;
void a(int busy) { heard += "a" + std::to_string(busy); }
void b(int busy) { heard += "b" + std::to_string(busy); }
void c(int busy) { heard += "c" + std::to_string(busy); }
// Takes b out when it hears a notice.
void drops_b(int busy)
{
    heard += "d" + std::to_string(busy);
    ui_busy_unsubscribe(b);
}
// Subscribes c when it hears a notice.
void adds_c(int busy)
{
    heard += "e" + std::to_string(busy);
    ui_busy_subscribe(c);
}

struct BusyNotice : ::testing::Test {
    ui_busy_state saved;
    void SetUp() override
    {
        saved = ui_busy;
        ui_busy = ui_busy_state{};
        heard.clear();
    }
    void TearDown() override { ui_busy = saved; }
};

TEST_F(BusyNotice, EverySubscriberOnceInOrder)
{
    struct row {
        std::vector<ui_busy_handler> subscribe;
        std::vector<ui_busy_handler> unsubscribe;
        int notice;
        const char *heard;
    };
    const row rows[] = {
        {{}, {}, 1, ""},
        {{a, b}, {}, 1, "a1b1"},
        {{a, b, a, nullptr}, {}, 0, "a0b0"},   // a second subscription and a null change nothing
        {{b, a}, {b}, 1, "a1"},
        {{a}, {c}, 0, "a0"},                   // a handler never subscribed goes without a word
        {{drops_b, b, a}, {}, 1, "d1a1"},      // b went before its turn
        {{adds_c, a}, {}, 0, "e0a0"},          // c came after the notice went out
    };
    for (const row &r : rows) {
        ui_busy = ui_busy_state{};
        heard.clear();
        for (ui_busy_handler h : r.subscribe) ui_busy_subscribe(h);
        for (ui_busy_handler h : r.unsubscribe) ui_busy_unsubscribe(h);
        ui_busy_notify(r.notice);
        EXPECT_EQ(heard, r.heard);
        EXPECT_EQ(ui_busy.shown, r.notice);
    }
    // c, added while the last notice went out, hears the next one.
    heard.clear();
    ui_busy_notify(1);
    EXPECT_EQ(heard, "e1a1c1");
    EXPECT_TRUE(ui_busy_subscribed(c));
}

TEST_F(BusyNotice, KernelBusyFromAnyOfItsFlags)
{
    const uint8_t busy = interp.busy, main_busy = interp.main_busy, gui = interp.gui_command;
    struct row {
        uint8_t busy, main_busy, gui_command;
        bool answer;
    };
    const row rows[] = {
        {0, 0, 0, false}, {1, 0, 0, true}, {0, 1, 0, true}, {0, 0, 1, true}, {1, 1, 1, true},
    };
    for (const row &r : rows) {
        interp.busy = r.busy;
        interp.main_busy = r.main_busy;
        interp.gui_command = r.gui_command;
        EXPECT_EQ(ui_kernel_busy(), r.answer) << int(r.busy) << int(r.main_busy) << int(r.gui_command);
    }
    interp.busy = busy;
    interp.main_busy = main_busy;
    interp.gui_command = gui;
}

}  // namespace
