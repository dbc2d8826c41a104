// The Java settings' query panel and set handlers.
#include "kernel/java/java_settings.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/query_cmd.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_network.h"
#include "kernel/java/javacall.h"
#include "kernel/java/jvm.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "platform/fs.h"

namespace {

// Handles the set commands for the Java heap and library and prints the Java query panel. A set
// handler reads its value from the shared parse context, checks it, records it as text in the
// "java" section and only then acknowledges it through java_ack. A running virtual machine is not
// touched, so the acknowledgement asks for a restart in that case. The panel reads the running
// machine through the jvm and class-path calls.
constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// The Java settings' acknowledgement; while a Java virtual machine runs the
// setting takes effect only after a restart.
void java_ack(const char *word, bool reset)
{
    // The closing bracket belongs to the inserted ending, since the restart note has to stand
    // inside the brackets: "preference recorded; restart required to take effect)" or just
    // "preference recorded)".
    const bool running = jvm_handle != nullptr;
    char line[160];
    std::snprintf(line, sizeof line, reset ? "({cmd:%s} preference reset to default%s\n"
                                           : "({cmd:%s} preference recorded%s\n",
                  word, running ? "; restart required to take effect)" : ")");
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl(line);
}

}  // namespace

int set_java_heapinit()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    uint64_t bytes = 0;
    if (!*tok || parse_bytes_kmg(&bytes, tok, 1ull << 20))
        return err_report(198);
    // The shift drops any part of a megabyte: 1536k is 1572864 bytes and becomes 1. A value below
    // one megabyte becomes 0, which skips the comparison with the heap maximum.
    int64_t mb = (int64_t)(bytes >> 20);
    if (mb != 0 && mb > jvm_heap_mb()) {
        interp.output_level = LEVEL_ERROR;
        disp_text("java_heapinit must be less than java_heapmax");
        disp_newline();
        return 198;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d", (int)mb);
    // Recording comes before the acknowledgement, so a failed write returns its code and the user
    // is not told that the value was kept.
    if (int rc = winpref_record("java", "java_heapinit_64", text))
        return rc;
    java_ack("java_heapinit", false);
    return 0;
}

int set_java_heapmax()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_NUM);
    // Without a value the default is written out as "384" like any other setting; the entry is not
    // removed.
    if (!*tok) {
        if (int rc = winpref_record("java", "java_heapmax_64", "384"))
            return rc;
        java_ack("java_heapmax", true);
        return 0;
    }
    uint64_t bytes = 0;
    if (parse_bytes_kmg(&bytes, tok, 1ull << 20))
        return err_report(198);
    int64_t mb = (int64_t)(bytes >> 20);
    if (mb < 64) {
        char line[80];
        std::snprintf(line, sizeof line, "%s must be greater than %dM\n", "java_heapmax", 64);
        interp.output_level = LEVEL_ERROR;
        disp_text(line);
        return 198;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%lld", (long long)mb);
    if (int rc = winpref_record("java", "java_heapmax_64", text))
        return rc;
    java_ack("java_heapmax", false);
    return 0;
}

int set_java_vmpath()
{
    std::string path;
    if (int rc = set_path_token(&path))
        return rc;
    // Anything left on the line refuses the command before the file is looked at or the setting
    // recorded.
    if (int rc = set_rest_empty())
        return rc;
    // An empty path has no file to check and is recorded as an empty setting.
    if (!path.empty()) {
        // The library is loaded from it later: a regular file, asked
        // without waiting.
        if (!plat_regular_readable(path.c_str())) {
            interp.output_level = LEVEL_ERROR;
            disp_newline();
            disp_text((path + " is not a valid path.").c_str());
            disp_newline();
            return 601;
        }
    }
    if (int rc = winpref_record("java", "java_vmpath_64", path.c_str()))
        return rc;
    java_ack("java_vmpath", false);
    return 0;
}

int java_query_panel()
{
    query_panel_head("Java system information");
    query_text("{col 7}Java initialized{col 28}");
    query_result(setv.java_init ? "yes" : "no");
    query_text("\n");
    char b[5400];
    // The class-path queries attach to the virtual machine, which can start one, so they are made
    // only when Java is already initialized. Showing the panel then does not start Java.
    if (setv.java_init) {
        query_text("{col 7}heap usage{col 28}");
        std::snprintf(b, sizeof b, "%dm", jvm_heap_used_mb());
        query_result(b);
        const char *labels[] = {"system classpath", "javacall classpath"};
        // Runs with system = 1 and then 0, so labels[1 - system] picks "system classpath" first
        // and "javacall classpath" second. Both queries fill the same buffer, so each result is
        // printed before the next query. A failed query leaves the buffer empty and the row blank.
        for (int system = 1; system >= 0; --system) {
            java_classpath_request req{0, 0, (int32_t)sizeof b, (uint8_t)system, b};
            java_classpath_query(&req);
            query_text((std::string("\n{col 7}") + labels[1 - system] + "{col 28}").c_str());
            query_result(b);
        }
        query_text("\n");
    }
    query_text("\n    Advanced Java settings\n");
    query_text("{col 7}set java_heapmax{col 28}");
    std::snprintf(b, sizeof b, "%dm", jvm_heap_mb());
    query_result(b);
    query_text("\n{col 7}set java_vmpath{col 28}");
    query_result(jvm_dll_path(b, sizeof b));
    query_text("\n");
    return interp_break_flag();
}
