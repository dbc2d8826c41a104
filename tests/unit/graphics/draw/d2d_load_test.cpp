// The drawing library's loader: no library, a library that lacks an
// export, a complete library, and the kept outcome of each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/graphics/draw/d2d_load.h"
#include "kernel/interp/settings/set_cmd_machine.h"
#include "kernel/interp/settings/settings_hooks.h"

namespace {

// A test library: it can be had or not, and may lack one export; every
// other export is a distinct made-up address.
bool test_present = true;
std::string test_missing;
int test_opens = 0;
std::string test_opened_path;
char fake_exports[D2D_SLOT_COUNT];

bool test_open(const char *path)
{
    ++test_opens;
    test_opened_path = path;
    return test_present;
}

void *test_symbol(const char *name)
{
    if (test_missing == name) return nullptr;
    for (int k = 0; k < D2D_SLOT_COUNT; ++k)
        if (std::strcmp(d2d_export_names[k], name) == 0) return &fake_exports[k];
    return nullptr;
}

const d2d_resolver test_resolver = {test_open, test_symbol};

void **slots() { return reinterpret_cast<void **>(&d2d_entries); }

class D2dLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_present = true;
        test_missing.clear();
        test_opens = 0;
        gui_d2d_use_resolver(&test_resolver);
    }
    void TearDown() override { gui_d2d_use_resolver(nullptr); }
};

TEST_F(D2dLoad, NoLibraryIsTriedAgainEachTime)
{
    test_present = false;
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(gui_d2d_load(), -1);
        EXPECT_EQ(test_opens, call);
    }
    EXPECT_EQ(test_opened_path, "utilities/krd2dlib-x64.dll");
    for (int k = 0; k < D2D_SLOT_COUNT; ++k) EXPECT_EQ(slots()[k], nullptr) << d2d_export_names[k];
    // Once the library appears the next call binds it.
    test_present = true;
    EXPECT_EQ(gui_d2d_load(), 0);
    EXPECT_EQ(test_opens, 4);
}

TEST_F(D2dLoad, MissingExportGivesItsCodeAndIsKept)
{
    struct row {
        const char *missing;
        int32_t code;
    } rows[] = {
        {"d2d_createfactory", -2},        {"d2d_create_rendertarget", -3}, {"d2d_safe_release", -6},
        {"d2d_set_brush_rgba", -14},      {"d2d_text_layout", -22},       {"d2d_pie", -27},
        {"d2d_create_path", -28},         {"d2d_path", -35},              {"d2d_path_get_bounds", -36},
    };
    for (const row &r : rows) {
        gui_d2d_use_resolver(&test_resolver);
        test_opens = 0;
        test_missing = r.missing;
        EXPECT_EQ(gui_d2d_load(), r.code) << r.missing;
        const int at = -r.code - 2;
        for (int k = 0; k < D2D_SLOT_COUNT; ++k) {
            if (k < at)
                EXPECT_EQ(slots()[k], &fake_exports[k]) << r.missing << " slot " << d2d_export_names[k];
            else
                EXPECT_EQ(slots()[k], nullptr) << r.missing << " slot " << d2d_export_names[k];
        }
        // Later calls answer the same without opening the library again,
        // even when the export has turned up meanwhile.
        test_missing.clear();
        EXPECT_EQ(gui_d2d_load(), r.code);
        EXPECT_EQ(gui_d2d_load(), r.code);
        EXPECT_EQ(test_opens, 1);
    }
}

TEST_F(D2dLoad, WithoutPieThePathSlotsStayNull)
{
    test_missing = "d2d_pie";
    EXPECT_EQ(gui_d2d_load(), -27);
    EXPECT_NE(d2d_entries.polygon, nullptr);
    EXPECT_EQ(d2d_entries.pie, nullptr);
    EXPECT_EQ(d2d_entries.create_path, nullptr);
    EXPECT_EQ(d2d_entries.path_get_bounds, nullptr);
}

TEST_F(D2dLoad, CompleteLibraryBindsOnce)
{
    EXPECT_EQ(gui_d2d_load(), 0);
    for (int k = 0; k < D2D_SLOT_COUNT; ++k) EXPECT_EQ(slots()[k], &fake_exports[k]) << d2d_export_names[k];
    EXPECT_EQ(gui_d2d_load(), 0);
    EXPECT_EQ(gui_d2d_load(), 0);
    EXPECT_EQ(test_opens, 1);
    EXPECT_EQ(d2d_load_attempts(), 1);
}

TEST(D2dLoadLinked, TheLinkedLayerBindsEveryExportToItsFunction)
{
    gui_d2d_use_resolver(nullptr);
    EXPECT_EQ(gui_d2d_load(), 0);
    EXPECT_EQ(d2d_entries.createfactory, &d2d_createfactory);
    EXPECT_EQ(d2d_entries.pie, &d2d_pie);
    EXPECT_EQ(d2d_entries.path_add_bezier, &d2d_path_add_bezier);
    EXPECT_EQ(d2d_entries.path_get_bounds, &d2d_path_get_bounds);
    for (int k = 0; k < D2D_SLOT_COUNT; ++k) EXPECT_NE(slots()[k], nullptr) << d2d_export_names[k];
    // A bound slot draws: a brush made through the table is released
    // through it.
    void *factory = nullptr, *target = nullptr;
    ASSERT_EQ(d2d_entries.createfactory(&factory), 0);
    ASSERT_EQ(d2d_entries.create_rendertarget(factory, &target), 0);
    EXPECT_EQ(d2d_entries.safe_release(target), 0);
    EXPECT_EQ(d2d_entries.safe_release(factory), 0);
}

TEST(D2dLoadLinked, RendererTestFollowsTheLoader)
{
    // The settings reach the loader through their hook; without it there
    // is no library.
    const auto saved = settings_hook.d2d_load;
    settings_hook.d2d_load = nullptr;
    EXPECT_FALSE(direct2d_available());
    settings_hook.d2d_load = gui_d2d_load;
    gui_d2d_use_resolver(nullptr);
    EXPECT_TRUE(direct2d_available());
    static const d2d_resolver none = {[](const char *) { return false; }, nullptr};
    gui_d2d_use_resolver(&none);
    EXPECT_FALSE(direct2d_available());
    gui_d2d_use_resolver(nullptr);
    settings_hook.d2d_load = saved;
}

}  // namespace
