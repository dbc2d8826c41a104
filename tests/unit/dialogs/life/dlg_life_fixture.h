// Shared set-up of the tests of a dialog's life: the dialog-object fixture
// with a host that makes dialog windows (recording what each was made of),
// destroys and clicks them, and knows the main window's rectangle and the
// work area; the real start-up and teardown; PROGRAM runs recorded by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/life/dlg_teardown.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/settings_bound.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"

struct life_host {
    static inline std::vector<dlg_window_request> made;
    static inline std::vector<std::string> titles;
    static inline std::map<void *, cls_item *> objects;
    static inline std::vector<void *> destroyed, clicked;
    static inline std::vector<std::string> events;   // programs run and windows made, in order
    static inline bool refuse = false;                // window creation fails
    static inline dlg_rect main_rect{0, 0, 1000, 800};
    static inline dlg_rect work{0, 0, 1280, 1000};
    static inline uintptr_t next = 0x7000;

    static void install()
    {
        made.clear();
        titles.clear();
        objects.clear();
        destroyed.clear();
        clicked.clear();
        events.clear();
        refuse = false;
        main_rect = dlg_rect{0, 0, 1000, 800};
        work = dlg_rect{0, 0, 1280, 1000};
        fake_host::main = (void *)0x100;
        dlg_startup = dlg_startup_state{};
        dlg_life.create_resource = dlg_create_resource;
        dlg_life.destroy = dlg_teardown;
        dlg_host.create_dialog_window = [](const dlg_window_request *s) -> dlg_window {
            events.push_back("window");
            if (refuse)
                return nullptr;
            made.push_back(*s);
            titles.push_back(s->title);
            void *w = (void *)(next += 0x10);
            objects[w] = s->object;
            fake_host::alive.insert(w);
            return w;
        };
        dlg_host.window_object = [](dlg_window w) -> cls_item * {
            auto i = objects.find(w);
            return i == objects.end() ? nullptr : i->second;
        };
        dlg_host.destroy_window = [](dlg_window w) {
            destroyed.push_back(w);
            fake_host::alive.erase(w);
        };
        dlg_host.click_button = [](dlg_window w) { clicked.push_back(w); };
        dlg_host.window_rect = [](dlg_window w, dlg_rect *r) {
            if (w != fake_host::main)
                return false;
            *r = main_rect;
            return true;
        };
        dlg_host.work_area = [](const dlg_rect *, dlg_rect *r) {
            *r = work;
            return true;
        };
        dlg_action_hook.run_program = [](cls_item *, const char *name, bool) {
            events.push_back(name);
            return 0;
        };
    }
};

class dlg_life_test : public dlg_test {
protected:
    void SetUp() override
    {
        dlg_test::SetUp();
        saved_actions = dlg_action_hook;
        saved_debug = interp.debug;
        saved_dlgcert = settings_bound.dlgcert;
        interp.debug = 0;
        life_host::install();
    }
    void TearDown() override
    {
        dlg_action_hook = saved_actions;
        interp.debug = saved_debug;
        settings_bound.dlgcert = saved_dlgcert;
        dlg_startup = dlg_startup_state{};
        dlg_test::TearDown();
    }
    dlg_action_hooks saved_actions;
    uint8_t saved_debug = 0, saved_dlgcert = 0;

    // The window of a dialog on the screen, or null.
    static void *window(const std::string &name) { return dlg_object_window(obj(name)); }
};
