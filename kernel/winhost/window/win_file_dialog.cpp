// window fopen and window fsave.
#include "kernel/winhost/window/win_file_dialog.h"

#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/utf8_text.h"

// Reads the arguments of a file box command, lets the host's choose hook ask for a path and stores
// the answer in the named macro. win_file_dialog takes the words in a fixed order through next_arg
// and hands the hook the filter as pairs made by win_file_filters. When there is no hook or no
// path is chosen, the macro is emptied and 601 returned.
win_file_box_hooks win_file_box;

namespace {

constexpr int ERR_NOT_ALLOWED = 25;
constexpr int BATCH_IGNORED = 8002;

// The next blank-delimited word, a quoted one without its quote mark;
// quoted tells whether it was quoted (an empty quoted text is given).
std::string next_arg(bool *quoted)
{
    const char *t = tok_next(&interp.parse, " ");
    *quoted = t[0] == '"';
    return *quoted ? std::string(t + 1) : std::string(t);
}

}  // namespace

std::vector<win_file_filter> win_file_filters(const std::string &filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Running i up to size() makes the end of the text act as a separator, so "Text|*.txt" also
    // yields its last part, "*.txt".
    for (size_t i = 0; i <= filter.size(); ++i)
        if (i == filter.size() || filter[i] == '|') {
            parts.push_back(filter.substr(start, i - start));
            start = i + 1;
        }
    std::vector<win_file_filter> out;
    // Parts are taken two at a time; an odd last part, or a pair with an empty half, is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty() && !parts[i + 1].empty())
            out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

int win_file_dialog(int save)
{
    if (ksettings.batch_mode) {
        interp.parse.position += std::strlen(interp.parse.position);
        return err_report(BATCH_IGNORED);
    }
    // 1. The macro name.
    bool quoted = false;
    const std::string name = next_arg(&quoted);
    if (name.empty())
        return err_nothing_found_name("");
    if (ustr_display_width(name.c_str(), static_cast<int64_t>(name.size()), 0) > 32)
        return err_nothing_found_name(name.c_str());
    if (int rc = name_check(name.c_str(), true))
        return rc;
    const std::string title = next_arg(&quoted);
    // The quoted flag tells an empty quoted title, which is accepted, from a missing one.
    if (title.empty() && !quoted)
        return err_report(198);
    const std::string filter = next_arg(&quoted);
    if (filter.empty() && !quoted)
        return err_report(198);
    // The extension may be missing; it then reaches the hook as an empty string.
    const std::string extension = next_arg(&quoted);
    bool more_quoted = false;
    const std::string more = next_arg(&more_quoted);
    if (!more.empty() || more_quoted)
        return err_msg_arg(more.c_str(), ERR_NOT_ALLOWED, 101);

    // 2. to 4. The box, started at the macro's value.
    const char *current = mac_value(name.c_str());
    std::string path;
    const bool chosen = win_file_box.choose &&
                        win_file_box.choose(save, title.c_str(), win_file_filters(filter), extension.c_str(),
                                            current ? current : "", &path);
    if (!chosen || path.empty()) {
        mac_store(name.c_str(), "");
        return 601;
    }
    return mac_store(name.c_str(), path.c_str());
}
