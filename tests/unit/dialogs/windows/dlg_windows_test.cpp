// The dialog windows' rules without a desktop: the layout of the tab
// control, pages and bar by the screen's factors, the focus cycle over a
// page and the bar (edit parts of BROWSE controls forward, the main window
// backward), the tab routines, and the limits of edit texts in characters.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"

namespace {

// A host whose windows are numbers: what each was made of, its object and
// parent, and the focus given.
struct window_host {
    struct made {
        dlg_child_request req;
        std::string text;
    };
    static inline std::map<dlg_window, made> windows;
    static inline std::map<dlg_window, cls_item *> objects;
    static inline std::map<dlg_window, dlg_window> parents;
    static inline std::vector<dlg_window> focus;
    static inline double scale = 1;
    static inline uintptr_t next = 0x9000;

    static void install()
    {
        windows.clear();
        objects.clear();
        parents.clear();
        focus.clear();
        scale = 1;
        dlg_host.screen_scale = [](int) { return scale; };
        dlg_host.create_dialog_window = [](const dlg_window_request *r) -> dlg_window {
            dlg_window w = (dlg_window)(next += 0x10);
            dlg_child_request c;
            c.width = r->width;
            c.height = r->height;
            windows[w] = {c, r->title};
            objects[w] = r->object;
            fake_host::alive.insert(w);
            return dlg_create_contents(w, r->object) == 0 ? w : nullptr;
        };
        dlg_host.create_child = [](const dlg_child_request *r) -> dlg_window {
            dlg_window w = (dlg_window)(next += 0x10);
            windows[w] = {*r, r->text};
            objects[w] = r->object;
            parents[w] = r->parent;
            fake_host::alive.insert(w);
            return w;
        };
        dlg_host.client_size = [](dlg_window w, int32_t *cx, int32_t *cy) {
            *cx = windows[w].req.width;
            *cy = windows[w].req.height;
            return true;
        };
        dlg_host.window_object = [](dlg_window w) -> cls_item * { return objects.count(w) ? objects[w] : nullptr; };
        dlg_host.window_parent = [](dlg_window w) -> dlg_window { return parents.count(w) ? parents[w] : nullptr; };
        dlg_host.window_id = [](dlg_window w) -> int32_t { return windows.count(w) ? windows[w].req.id : 0; };
        dlg_host.set_focus = [](dlg_window w) { focus.push_back(w); };
    }
    // The request of the window an object's member holds.
    static const dlg_child_request &of(cls_item *object, const char *member = "cwnd")
    {
        return windows[dlg_member_window(object, member)].req;
    }
};

class DialogWindows : public dlg_life_test {
protected:
    static void add_window(cls_item *o, const char *member, dlg_window w)
    {
        const uint64_t v = (uint64_t)(uintptr_t)w;
        ASSERT_EQ(cls_add_blob_member(o, member, &v, sizeof v), 0) << member;
    }
    void SetUp() override
    {
        dlg_life_test::SetUp();
        window_host::install();
    }
};

TEST_F(DialogWindows, BarTabsAndPagesFollowTheScreenFactors)
{
    write("bar.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nSUBMIT sub1\nHELP h1\nRESET r1\n"
                     "COPY c1\nDIALOG main, tabtitle(\"One\")\nBEGIN\n  BUTTON b 10 10 . ., label(Go)\nEND\n"
                     "DIALOG opts, tabtitle(\"Two\")\nBEGIN\nEND\n");
    const struct {
        double scale;
        int32_t B, W, w, H, F, top;
    } rows[] = {
        {1, 30, 80, 22, 22, 85, 31},
        {1.5, 45, 120, 33, 33, 125, 8 + 34},
    };
    for (const auto &r : rows) {
        window_host::scale = r.scale;
        ASSERT_EQ(run("_dialog show bar"), 0) << r.scale;
        cls_item *d = obj("bar_dlg");
        const dlg_child_request &top = window_host::windows[dlg_member_window(d, DLG_HWND)].req;
        const int32_t cw = top.width, ch = top.height;
        const dlg_child_request &tabs = window_host::of(d, "_dlg_thwnd");
        EXPECT_EQ(tabs.x, 5);
        EXPECT_EQ(tabs.y, 8);
        EXPECT_EQ(tabs.width, cw - 9);
        EXPECT_EQ(tabs.height, ch - r.B - 8) << r.scale;
        const struct {
            const char *name;
            int32_t x, width;
        } buttons[] = {
            {"ok1", cw - 3 * r.F + 1, r.W}, {"can1", cw - 2 * r.F + 1, r.W}, {"sub1", cw - r.W - 4, r.W},
            {"h1", 5, r.w},                 {"r1", 5 + 5 + r.w, r.w},        {"c1", 5 + 2 * (r.w + 5), r.w},
        };
        for (const auto &b : buttons) {
            const dlg_child_request &q = window_host::of(dlg_member_of(d, b.name));
            EXPECT_EQ(q.x, b.x) << b.name << " at " << r.scale;
            EXPECT_EQ(q.y, ch - r.B + 4) << b.name;
            EXPECT_EQ(q.width, b.width) << b.name;
            EXPECT_EQ(q.height, r.H) << b.name;
        }
        // Two pages: tabs with the pages' titles, the page below them,
        // sized by the dialog's factors; a button without a size is 80 x 22
        // dialog units.
        const dlg_child_request &page = window_host::of(dlg_member_of(d, "opts"), "_dlg_dwnd");
        EXPECT_EQ(page.x, 8);
        EXPECT_EQ(page.y, r.top);
        EXPECT_EQ(page.width, (int32_t)(300 * r.scale));
        const dlg_child_request &b = window_host::of(obj("bar_dlg.main.b"));
        EXPECT_EQ(b.width, (int32_t)(80 * r.scale));
        EXPECT_EQ(b.height, (int32_t)(22 * r.scale));
        EXPECT_EQ(b.x, (int32_t)(10 * r.scale));
        EXPECT_EQ(num("bar_dlg.opts.tabindex"), 1);
        run("_dialog discard");
    }
}

TEST_F(DialogWindows, APageWhoseControlCannotBeMadeIsNotShown)
{
    // This host gives a combo box no edit field, so the regular combo box
    // cannot be made, and its page with it.
    write("cmb.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                     "  COMBOBOX c 10 10 100 50\nEND\n");
    run("_dialog show cmb");
    EXPECT_EQ(window("cmb_dlg"), nullptr);
    ASSERT_FALSE(fake_host::boxes.empty());
    // A list box needs nothing more than its window.
    write("lst.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                     "  LISTBOX l 10 10 100 50\nEND\n");
    run("_dialog show lst");
    EXPECT_NE(window("lst_dlg"), nullptr);
    run("_dialog discard");
}

TEST_F(DialogWindows, FocusCycleOverThePageAndTheBar)
{
    write("cyc.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
                     "  BUTTON a 10 10 . ., label(A)\n"
                     "  TEXT t 10 40 100 ., label(Label)\n"
                     "  BROWSE f 10 70 200 ., label(Browse)\n"
                     "  EDIT e 10 100 100 .\nEND\n");
    ASSERT_EQ(run("_dialog create cyc"), 0);
    // Windows given by hand: the browse control has an edit part.
    cls_item *d = obj("cyc_dlg"), *page = obj("cyc_dlg.main");
    std::map<std::string, dlg_window> w;
    uintptr_t n = 0x100;
    for (const char *name : {"main.a", "main.t", "main.f", "main.e", "ok1", "can1"}) {
        cls_item *c = obj(std::string("cyc_dlg.") + name);
        w[name] = (dlg_window)(n += 0x10);
        add_window(c, "cwnd", w[name]);
        window_host::objects[w[name]] = c;
    }
    const dlg_window edit_part = (dlg_window)0x999;
    add_window(obj("cyc_dlg.main.f"), "cwnd2", edit_part);
    ctrlinfo ci;
    ci.dck = page;
    ci.rck = d;
    const struct {
        const char *from;
        bool forward;
        dlg_window to;
    } rows[] = {
        {"main.a", true, edit_part},   // the text takes no tab stop; the browse's edit part forward
        {"main.f", true, w["main.e"]},
        {"main.e", true, w["ok1"]},
        {"can1", true, w["main.a"]},    // wraps
        {"main.a", false, w["can1"]},
        {"main.e", false, w["main.f"]}, // backward into the browse's main window
        {nullptr, true, w["main.a"]},   // from no control: the first one
    };
    for (const auto &r : rows) {
        window_host::focus.clear();
        ci.cck = r.from ? obj(std::string("cyc_dlg.") + r.from) : nullptr;
        EXPECT_EQ(dlg_focus_cycle(&ci, r.forward), 0);
        ASSERT_EQ(window_host::focus.size(), 1u) << (r.from ? r.from : "none");
        EXPECT_EQ(window_host::focus[0], r.to) << (r.from ? r.from : "none") << " " << r.forward;
    }
    // Disabled and hidden controls are skipped; with nothing eligible on
    // the page the bar buttons still are.
    for (const char *line : {".cyc_dlg.main.e.disable", ".cyc_dlg.main.f.hide"})
        ASSERT_EQ(run(line), 0);
    window_host::focus.clear();
    ci.cck = obj("cyc_dlg.main.a");
    dlg_focus_cycle(&ci, true);
    EXPECT_EQ(window_host::focus, std::vector<dlg_window>{w["ok1"]});
}

TEST_F(DialogWindows, TabRoutinesWrapAndFallBackToTheFirstPage)
{
    write("tb.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG one\nBEGIN\nEND\nDIALOG two\nBEGIN\nEND\n"
                    "DIALOG three\nBEGIN\nEND\n");
    ASSERT_EQ(run("_dialog show tb"), 0);
    cls_item *d = obj("tb_dlg");
    const dlg_window p1 = dlg_member_window(obj("tb_dlg.one"), "_dlg_dwnd");
    const dlg_window p3 = dlg_member_window(obj("tb_dlg.three"), "_dlg_dwnd");
    EXPECT_EQ(dlg_getDWND_AtTabIndex(d, 2), p3);
    EXPECT_EQ(dlg_getDWND_AtTabIndex(d, 3), p1);
    EXPECT_EQ(dlg_getDWND_AtTabIndex(d, -1), p1);
    ctrlinfo ci;
    ci.rck = d;
    const struct {
        int (*move)(ctrlinfo *);
        double after;
    } steps[] = {{dlg_tab_prev, 2}, {dlg_tab_next, 0}, {dlg_tab_next, 1}, {dlg_tab_next, 2}, {dlg_tab_next, 0}};
    for (const auto &s : steps) {
        EXPECT_EQ(s.move(&ci), 0);
        EXPECT_EQ(num("tb_dlg._dlg_activetab"), s.after);
    }
}

TEST_F(DialogWindows, EditTextsAreCutInCharacters)
{
    const struct {
        std::string text;
        int chars;
        std::string want;
    } rows[] = {
        {"abcdefgh", 5, "abcde"},
        {"ab", 5, "ab"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
        {"a\xE2\x82\xAC" "b", 2, "a\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},
        {"abc", 0, ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(dlg_first_characters(r.text, r.chars), r.want) << r.text << " " << r.chars;
}

}  // namespace
