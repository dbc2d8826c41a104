// A small dialog object tree for the tests of the dialog runtime: the
// dialog object tst_dlg (class d_resource) with one page "main" (d_dialog)
// and the controls a test adds to it, built with the class system's own
// calls as the dialog loader builds them. Fake host windows (numbers
// standing for handles) let a test give the objects windows.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_control_members.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/programs/cls_fixture.h"

// Windows of the fake host: each has an object and a parent.
struct fake_windows {
    struct window {
        cls_item *object = nullptr;
        dlg_window parent = nullptr;
        int32_t id = 0;
    };
    static std::map<dlg_window, window> &all()
    {
        static std::map<dlg_window, window> w;
        return w;
    }
    static void install()
    {
        all().clear();
        dlg_host.window_object = [](dlg_window w) -> cls_item * {
            auto it = all().find(w);
            return it == all().end() ? nullptr : it->second.object;
        };
        dlg_host.window_parent = [](dlg_window w) -> dlg_window {
            auto it = all().find(w);
            return it == all().end() ? nullptr : it->second.parent;
        };
        dlg_host.window_id = [](dlg_window w) -> int32_t {
            auto it = all().find(w);
            return it == all().end() ? 0 : it->second.id;
        };
    }
    static void remove()
    {
        all().clear();
        dlg_host.window_object = nullptr;
        dlg_host.window_parent = nullptr;
        dlg_host.window_id = nullptr;
    }
    static dlg_window handle(uintptr_t n) { return reinterpret_cast<dlg_window>(n); }
};

class dlg_tree_test : public cls_test {
protected:
    void SetUp() override
    {
        cls_test::SetUp();
        dlg_actions_register();
        saved_debug = interp.debug;
        interp.debug = 0;
        saved_context = cls.context;
        ASSERT_EQ(cls_new_global(nullptr, "tst_dlg", "d_resource", false), 0);
        dialog = cls_follow_quiet(cls_global("tst_dlg"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(cls_add_string_member(dialog, "_dlg_rsrcname", "tst_dlg"), 0);
        page = add_object(dialog, "main", "d_dialog");
        ASSERT_NE(page, nullptr);
        const uint64_t address = (uint64_t)(uintptr_t)dialog;
        ASSERT_EQ(cls_add_blob_member(page, "_dlg_resource", &address, sizeof address), 0);
        ASSERT_EQ(cls_add_string_member(page, "_dlg_rsrcname", "tst_dlg"), 0);
        ASSERT_EQ(cls_add_string_member(page, "tabtitle", "Main"), 0);
    }
    void TearDown() override
    {
        cls.context = saved_context;
        interp.debug = saved_debug;
        fake_windows::remove();
        cls_test::TearDown();
    }

    static cls_item *add_object(cls_item *parent, const char *name, const char *klass)
    {
        cls_item *out = nullptr;
        if (cls_add_object_member(parent, name, klass, &out) != 0)
            return nullptr;
        return cls_follow_quiet(out);
    }
    // A control on the page with its name in the dialog.
    cls_item *control(const char *name, const char *klass)
    {
        cls_item *c = add_object(page, name, klass);
        if (c)
            cls_add_string_member(c, "_dlg_rsrcname", "tst_dlg");
        return c;
    }
    static void add_string(cls_item *o, const char *name, const char *text)
    {
        ASSERT_EQ(cls_add_string_member(o, name, text), 0) << name;
    }
    static void add_double(cls_item *o, const char *name, double x)
    {
        ASSERT_EQ(cls_add_double_member(o, name, x), 0) << name;
    }
    static void add_window(cls_item *o, const char *member, dlg_window w)
    {
        const uint64_t v = (uint64_t)(uintptr_t)w;
        ASSERT_EQ(cls_add_blob_member(o, member, &v, sizeof v), 0) << member;
    }
    static std::string text_of(cls_item *o, const char *member)
    {
        cls_item *m = cls_follow_quiet(cls_member(o, member));
        return cls_kind_of(m) == CLS_STRING ? cls_get_string(m) : std::string("<none>");
    }
    static double number_of(cls_item *o, const char *member)
    {
        cls_item *m = cls_follow_quiet(cls_member(o, member));
        return cls_kind_of(m) == CLS_DOUBLE ? cls_get_double(m) : -12345;
    }
    static bool has(cls_item *o, const char *member) { return cls_has_member(o, member); }

    // Runs member program name of the object with the rest of a command
    // line, as the class system's dispatch does; its return code.
    int member_program(cls_item *object, const std::string &line, std::string *out = nullptr)
    {
        return run("." + path_of(object) + "." + line, out);
    }
    std::string path_of(cls_item *object)
    {
        if (object == dialog)
            return "tst_dlg";
        if (object == page)
            return "tst_dlg.main";
        for (const auto &name : names)
            if (cls_find_simple(("tst_dlg.main." + name).c_str()) == object)
                return "tst_dlg.main." + name;
        return "";
    }
    cls_item *named_control(const char *name, const char *klass)
    {
        names.push_back(name);
        return control(name, klass);
    }

    cls_item *dialog = nullptr;
    cls_item *page = nullptr;
    std::vector<std::string> names;
    uint8_t saved_debug = 0;
    cls_item *saved_context = nullptr;
};

// The interpreter's parse context over a text of the test's own, put back
// when the scope ends.
class parse_over {
public:
    explicit parse_over(const std::string &text) : text_(text)
    {
        parse_ctx_save(&interp.parse, &saved_);
        parse_ctx_point(&interp.parse, text_.data());
    }
    ~parse_over() { parse_ctx_restore(&interp.parse, &saved_); }
    // What is left to read.
    std::string rest() const { return interp.parse.position ? interp.parse.position : ""; }

private:
    std::string text_;
    parse_save saved_;
};
