// The javacall command's reading of its arguments, on any text: the
// jars() and classpath() list splitter, the args() word splitter, the jar
// search along the ado-path with the split list, and the whole command line
// (class, method, varlist, if, in and options). The Java virtual machine is
// never started: the bridge is held as during an update, so the command
// stops at the start with its refusal. None of the readers may give more
// text than it was given (a word list is the input less its blanks and
// quotes, joined by single separators).
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/java/java_bridge.h"
#include "kernel/java/javacall.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// An ado-path of two folders, one with a jar and a jar subfolder holding
// another, so that named jars are found and missed.
void adopath_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    mkdir("ado", 0755);
    mkdir("ado/jar", 0755);
    fuzz::write_file("ado/one.jar", "PK");
    fuzz::write_file("ado/jar/Two.JAR", "PK");
    mac_store("S_ADO", "ado/;.");
    java.update_in_progress = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(1000);
    adopath_once();
    fuzz::output_sink sink;
    const std::string text = fuzz::text_of(data, size);
    std::string list;
    if (javacall_split_list(text.c_str(), list) == 0) {
        if (list.size() > text.size())
            __builtin_trap();
        std::string classpath;
        jar_find_along_adopath(classpath, list.c_str(), false);
        // Each name finds at most one jar, whose path is short.
        if (classpath.size() > 64 * (list.size() + 1))
            __builtin_trap();
    }
    size_t bytes = 0;
    for (const std::string &w : javacall_arg_words(text.c_str()))
        bytes += w.size() + 1;
    if (bytes > text.size() + 1)
        __builtin_trap();
    // A line holds no line end; the command reads the rest.
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    cmd_exec_builtin_string(("javacall " + line).c_str());
    return 0;
}
