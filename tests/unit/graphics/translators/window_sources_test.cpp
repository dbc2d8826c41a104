// The window sources of the text translators: the lines a host's window
// holds go through the pager in order, a missing window answers "Viewer
// not open", and a Break ends the run without leaving a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/graphics/translators/text_txt.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/output_state.h"

namespace {

// A window of rendered lines numbered from first.
struct fake_window {
    std::vector<std::vector<uint8_t>> records;
    int32_t first = 1;
};

const uint8_t *fake_line(void *window, int32_t n)
{
    auto *w = static_cast<fake_window *>(window);
    const int32_t i = n - w->first;
    return i >= 0 && i < (int32_t)w->records.size() ? w->records[(size_t)i].data() : nullptr;
}

tr_window window_of(fake_window *f)
{
    tr_window w;
    w.window = f;
    w.first = f->first;
    w.end = f->first + (int32_t)f->records.size();
    w.line = fake_line;
    return w;
}

std::vector<std::vector<uint8_t>> records_of(const std::string &kmcl)
{
    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap, 200, 0, 1);
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, kmcl.data(), (int32_t)kmcl.size());
    kmcl_stream_free(s);
    return cap.records;
}

std::string out_path(const char *name)
{
    return std::string(::testing::TempDir()) + "/" + name + std::to_string(getpid()) + ".txt";
}

std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(WindowSources, TheWindowsLinesInOrder)
{
    fake_window f;
    f.first = 41;   // a ring whose oldest lines were dropped
    f.records = records_of("{res}alpha line\n{txt}beta line\n{err}gamma line\n");
    const tr_window w = window_of(&f);
    txt_settings rec;
    rec.logo = 0;
    rec.lmargin = 3;
    const std::string path = out_path("lines");
    std::remove(path.c_str());
    ASSERT_EQ(translate_viewer_txt(&w, path.c_str(), FOPEN_WRITE, &rec), 0);
    EXPECT_EQ(read_all(path), "   alpha line\r\n   beta line\r\n   gamma line\r\n");
    // Without replace the file is not overwritten.
    EXPECT_EQ(translate_viewer_txt(&w, path.c_str(), FOPEN_WRITE, &rec), 602);
    std::remove(path.c_str());
}

TEST(WindowSources, NoWindowIsViewerNotOpen)
{
    txt_settings rec;
    const std::string path = out_path("none");
    std::remove(path.c_str());
    tr_window empty;
    for (const tr_window *w : {(const tr_window *)nullptr, (const tr_window *)&empty}) {
        EXPECT_EQ(translate_viewer_txt(w, path.c_str(), FOPEN_WRITE, &rec), 601);
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
    // Without a host's hook no window is found.
    tr_windows_hooks saved = tr_windows;
    tr_windows = {};
    tr_window out;
    EXPECT_FALSE(tr_window_find(1, "", &out));
    EXPECT_FALSE(tr_window_find(0, "", &out));
    tr_windows = saved;
}

TEST(WindowSources, BreakLeavesNoFile)
{
    fake_window f;
    f.records = records_of("one\ntwo\n");
    const tr_window w = window_of(&f);
    txt_settings rec;
    const std::string path = out_path("break");
    std::remove(path.c_str());
    out_state.break_flag = 1;
    EXPECT_EQ(translate_viewer_txt(&w, path.c_str(), FOPEN_WRITE, &rec), 1);
    out_state.break_flag = 0;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}
