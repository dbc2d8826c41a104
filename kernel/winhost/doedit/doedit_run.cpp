// The lines a do-file editor run takes, the file that holds them and the
// command line that reaches the kernel.
#include "kernel/winhost/doedit/doedit_run.h"

#include <unistd.h>

#include <cstdio>

#include "kernel/interp/core/files/path_rules.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/interp/core/cmd_quote.h"

namespace {

// Numbers handed out to run files by this process.
long run_file_counter = 0;

} // namespace

bool doedit_run_line_range(const doedit_sel_facts &sel, bool to_end, int *first, int *last)
{
    const int count = sel.line_count < 1 ? 1 : sel.line_count;
    int f = sel.start_line < 0 ? 0 : sel.start_line;
    int l;
    if (to_end) {
        l = count - 1;
    } else {
        l = sel.end_line;
        // A selection that ends exactly where a line starts does not take it.
        if (l != f && sel.end_pos == sel.end_line_start)
            --l;
    }
    // Only the last line is clamped. A first line past the text stays where it is, so the range
    // comes out empty and the result is false.
    if (l >= count)
        l = count - 1;
    *first = f;
    *last = l;
    return l >= f;
}

int doedit_run_command(int mode, std::string_view path, std::string &out)
{
    out.clear();
    static const char *const words[] = {"do", "run", "include"};
    if (mode < 0 || mode > 2)
        return 198;
    // A line end would end the command line where it stands.
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return 198;
    // Quoting goes into a local string, so a refused path leaves out empty.
    std::string quoted;
    if (int rc = cmd_quote_text(path, quoted))
        return rc;
    out = words[mode];
    out += ' ';
    out += quoted;
    return 0;
}

int doedit_run_file_name(std::string &out)
{
    char buf[PATH_BUF_SIZE];
    if (temp_filename(buf, 'D', run_file_counter, 0, sizeof buf) != 0) {
        out.clear();
        return 2;
    }
    // The number advances only after success, so a failed call leaves the same number for the next
    // one.
    ++run_file_counter;
    out = buf;
    return 0;
}

int doedit_write_run_file(const std::string &path, const std::vector<std::string> &lines)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 603;
    bool ok = true;
    for (const std::string &line : lines)
        if (!line.empty() && std::fwrite(line.data(), 1, line.size(), f) != line.size())
            ok = false;
    // Only the last line is completed; an earlier line without its own end would run together with
    // the next.
    if (ok && !lines.empty()) {
        const std::string &tail = lines.back();
        if (!tail.empty() && tail.back() != '\n' && tail.back() != '\r')
            ok = std::fwrite("\r\n", 1, 2, f) == 2;
    }
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here after
    // every write has succeeded.
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok) {
        std::remove(path.c_str());
        return 603;
    }
    return 0;
}

int doedit_submit_run(int mode, const char *path)
{
    std::string line;
    if (int rc = doedit_run_command(mode, path ? path : "", line))
        return rc;
    // The command holds no line end of its own, so the 13 pushed after it is what submits it.
    kbd_push_text(line.c_str());
    kbd_push_char(13);
    return 0;
}

doedit_run_plan doedit_plan_run(bool path_empty, bool modified, bool read_only, bool autosave)
{
    // This comes before autosave because a modified read-only file cannot be saved first. An
    // unmodified read-only file still runs from its own path.
    if (path_empty || (modified && read_only))
        return DOEDIT_PLAN_COPY_FORGET_PATH;
    if (autosave)
        return modified ? DOEDIT_PLAN_SAVE_THEN_OWN : DOEDIT_PLAN_OWN_PATH;
    return modified ? DOEDIT_PLAN_COPY_KEEP_PATH : DOEDIT_PLAN_OWN_PATH;
}

int doedit_path_read_only(const std::string &path)
{
    return path.empty() || ::access(path.c_str(), W_OK) != 0;
}
