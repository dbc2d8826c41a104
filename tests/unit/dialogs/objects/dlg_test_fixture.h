// Shared set-up of the dialog object tests: the class-system fixture with an
// empty loaded-dialog table, maxdb at its default, a host that records its
// message boxes and knows which windows are alive, and a builder of
// definition records.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/programs/cls_fixture.h"

// The host of the tests. Message boxes are recorded and answer from the
// scripted answers in turn (the first button once those run out); the
// windows in `alive` exist; the Command window, the clipboard, the
// keyboard ring buffer, window texts and closed windows are recorded.
struct fake_host {
    struct box {
        int icon;
        std::string text, detail;
        void *owner = nullptr;
    };
    static inline std::vector<box> boxes;
    static inline std::deque<int> answers;        // button indexes the next boxes answer
    static inline std::set<void *> alive;
    static inline std::vector<void *> raised;
    static inline std::vector<int> commands;
    static inline void *main = nullptr;
    static inline std::string cmdwin;              // what the Command window holds
    static inline std::vector<std::string> submitted;  // Command window texts submitted
    static inline std::string clipboard;
    static inline bool clipboard_refuses = false;
    static inline std::string kbd;                 // bytes pushed into the keyboard ring
    static inline int review[2] = {0, 0};
    static inline std::map<void *, std::string> texts;  // window texts set
    static inline std::vector<void *> closed;      // windows asked to close
    static inline std::vector<int> cursors;
    static inline std::vector<std::string> modal;  // "windows w begin viewers", "parent w disable"
    static inline int editor_changed = 0, editor_refreshed = 0;
    static inline dlg_host_hooks saved{};

    static void install()
    {
        saved = dlg_host;
        boxes.clear();
        answers.clear();
        alive.clear();
        raised.clear();
        commands.clear();
        main = nullptr;
        cmdwin.clear();
        submitted.clear();
        clipboard.clear();
        clipboard_refuses = false;
        kbd.clear();
        review[0] = review[1] = 0;
        texts.clear();
        closed.clear();
        cursors.clear();
        modal.clear();
        editor_changed = editor_refreshed = 0;
        dlg_host = dlg_host_hooks{};
        dlg_host.msgbox = [](int icon, dlg_window owner, const char *t, const char *d, const char *const *) {
            boxes.push_back({icon, t ? t : "", d ? d : "", owner});
            if (answers.empty())
                return 0;
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        dlg_host.window_alive = [](dlg_window w) { return alive.count(w) > 0; };
        dlg_host.bring_to_top = [](dlg_window w) { raised.push_back(w); };
        dlg_host.main_window = []() -> dlg_window { return main; };
        dlg_host.main_command = [](int c) { commands.push_back(c); };
        dlg_host.set_cursor = [](int c) { cursors.push_back(c); };
        dlg_host.cmdwin_put_text = [](const char *t) { cmdwin = t; };
        dlg_host.cmdwin_submit = [] {
            submitted.push_back(cmdwin);
            cmdwin.clear();
        };
        dlg_host.kbd_push_text = [](const char *t) { kbd += t; };
        dlg_host.kbd_push_char = [](unsigned char c) { kbd += (char)c; };
        dlg_host.clipboard_set_text = [](const char *t) {
            if (clipboard_refuses)
                return 1;
            clipboard = t;
            return 0;
        };
        dlg_host.review_level = [](int which) { return review[which & 1]; };
        dlg_host.set_window_text = [](dlg_window w, const char *t) { texts[w] = t; };
        dlg_host.close_window = [](dlg_window w) {
            closed.push_back(w);
            alive.erase(w);
        };
        dlg_host.modal_windows = [](dlg_window w, int begin, int viewers) {
            modal.push_back("windows " + std::to_string((uintptr_t)w) + " " + std::to_string(begin) + " " +
                            std::to_string(viewers));
        };
        dlg_host.disable_dialog_parent = [](dlg_window w, int disable) {
            modal.push_back("parent " + std::to_string((uintptr_t)w) + " " + std::to_string(disable));
        };
        dlg_host.data_editor_changed = [] { ++editor_changed; };
        dlg_host.data_editor_refresh = [] { ++editor_refreshed; };
    }
    static void remove() { dlg_host = saved; }
};

// A definition record and the records it points at, owned here.
struct def_builder {
    std::unique_ptr<dlg_def> def{new dlg_def()};
    std::vector<std::unique_ptr<dlg_def_page>> pages;
    std::vector<std::shared_ptr<void>> records;
    std::vector<std::unique_ptr<dlg_def_script>> scripts;
    std::vector<std::unique_ptr<dlg_def_list>> lists;
    std::vector<std::unique_ptr<dlg_def_program>> programs;
    std::deque<std::string> texts;   // stable addresses

    explicit def_builder(const char *dialog, const char *file = "tst", int version = 1400)
    {
        std::snprintf(def->dialog_name, sizeof def->dialog_name, "%s", dialog);
        std::snprintf(def->file_name, sizeof def->file_name, "%s", file);
        def->version = version;
        def->pos = dlg_pos{DLG_POS_UNSET, DLG_POS_UNSET, 400, 200};
        def->pos_seen = 1;
    }
    void button(int which, const char *name, const char *label, const char *action, const char *target)
    {
        dlg_def_barbutton &b = def->bar[which];
        std::snprintf(b.name, sizeof b.name, "%s", name);
        std::snprintf(b.label, sizeof b.label, "%s", label);
        std::snprintf(b.action, sizeof b.action, "%s", action);
        std::snprintf(b.target, sizeof b.target, "%s", target);
        def->bar_seen[which] = 1;
    }
    dlg_def_page *page(const char *name, const char *title = "", const char *tabtitle = "")
    {
        pages.emplace_back(new dlg_def_page());
        dlg_def_page *p = pages.back().get();
        std::snprintf(p->name, sizeof p->name, "%s", name);
        std::snprintf(p->title, sizeof p->title, "%s", title);
        std::snprintf(p->tabtitle, sizeof p->tabtitle, "%s", tabtitle);
        def->pages[def->page_count++] = p;
        return p;
    }
    template <class R>
    R *control(dlg_def_page *p, int kind, const char *name, dlg_pos pos = {10, 10, 100, 20})
    {
        std::shared_ptr<R> r(new R());
        std::snprintf(r->name, sizeof r->name, "%s", name);
        r->pos = pos;
        records.push_back(r);
        p->controls[p->count++] = dlg_def_control{kind, r.get()};
        return r.get();
    }
    // A zero-filled record of any kind holding only its name (every
    // record begins with its name).
    void raw(dlg_def_page *p, int kind, const char *name)
    {
        constexpr size_t size = sizeof(dlg_ctl_browse) > sizeof(dlg_ctl_listbox) ? sizeof(dlg_ctl_browse)
                                                                                 : sizeof(dlg_ctl_listbox);
        std::shared_ptr<char> r(new char[size + sizeof(dlg_ctl_combobox)](), std::default_delete<char[]>());
        std::snprintf(r.get(), 132, "%s", name);
        records.push_back(r);
        p->controls[p->count++] = dlg_def_control{kind, r.get()};
    }
    char *text(const std::string &t)
    {
        texts.push_back(t);
        return const_cast<char *>(texts.back().c_str());
    }
    void script(const char *name, std::vector<std::string> lines)
    {
        scripts.emplace_back(new dlg_def_script());
        dlg_def_script *s = scripts.back().get();
        std::snprintf(s->name, sizeof s->name, "%s", name);
        for (const std::string &l : lines)
            s->lines[s->count++] = text(l);
        def->scripts[def->script_count++] = s;
    }
    void list(const char *name, std::vector<std::string> entries)
    {
        lists.emplace_back(new dlg_def_list());
        dlg_def_list *s = lists.back().get();
        std::snprintf(s->name, sizeof s->name, "%s", name);
        for (const std::string &l : entries)
            s->entries[s->count++] = text(l);
        def->lists[def->list_count++] = s;
    }
    void program(const char *name, std::vector<std::string> lines)
    {
        programs.emplace_back(new dlg_def_program());
        dlg_def_program *s = programs.back().get();
        std::snprintf(s->name, sizeof s->name, "%s", name);
        for (const std::string &l : lines)
            s->lines[s->count++] = text(l);
        def->programs[def->program_count++] = s;
    }
};

class dlg_test : public cls_test {
protected:
    void SetUp() override
    {
        cls_test::SetUp();
        areas_register();
        saved_maxdb = perm_settings.maxdb;
        perm_settings.maxdb = 50;
        dlg_table_clear();
        dlg_life = dlg_life_hooks{};
        fake_host::install();
        dlg_loader.last_pos = dlg_pos{0, 0, 0, 0};
    }
    void TearDown() override
    {
        dlg_table_clear();
        dlg_life = dlg_life_hooks{};
        fake_host::remove();
        perm_settings.maxdb = saved_maxdb;
        cls_test::TearDown();
    }
    int32_t saved_maxdb = 50;

    static cls_item *obj(const std::string &path) { return cls_follow_quiet(cls_find_simple(path.c_str())); }
    static bool has(const std::string &path) { return obj(path) != nullptr; }
    static std::string str(const std::string &path)
    {
        cls_item *it = obj(path);
        return cls_kind_of(it) == CLS_STRING ? cls_get_string(it) : "<not a string>";
    }
    static double num(const std::string &path)
    {
        cls_item *it = obj(path);
        return cls_kind_of(it) == CLS_DOUBLE ? cls_get_double(it) : -12345;
    }
    static dlg_pos pos(const std::string &path)
    {
        cls_item *it = obj(path);
        dlg_pos p{-1, -1, -1, -1};
        if (cls_kind_of(it) == CLS_BLOB && cls_length_of(it) == sizeof p)
            std::memcpy(&p, cls_payload(it), sizeof p);
        return p;
    }
    // The names of the members added at run time, in order.
    static std::vector<std::string> members(const std::string &path)
    {
        std::vector<std::string> out;
        cls_item *o = obj(path);
        if (cls_kind_of(o) != CLS_CLASS)
            return out;
        cls_instance *in = cls_inst(o);
        for (int i = 0; i < in->num_dynamics; ++i)
            out.push_back(cls_name_of(cls_array_elem(in->dynamic_array, i)));
        return out;
    }
    // Puts a loaded dialog on the screen as window creation would: its
    // window member, with the window alive.
    static void show(const std::string &name, uintptr_t window)
    {
        const uint64_t w = window;
        ASSERT_EQ(cls_add_blob_member(obj(name), DLG_HWND, &w, sizeof w), 0);
        fake_host::alive.insert((void *)window);
    }
    // A loaded dialog without controls, entered in the table.
    static void load_empty(const std::string &name)
    {
        def_builder b(name.c_str());
        ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
        ASSERT_EQ(dlg_table_register(name.c_str()), 0);
    }
};
