// The request of the kernel's stand-alone file chooser: the caller (the
// file-dialog native of the Java bridge) allocates it, sets the inputs and
// a count of 0, hands it to the main window and frees it afterwards; the
// chooser fills the results and the count.
#pragma once
#include <cstdint>

constexpr int FILE_CHOOSER_MAX_RESULTS = 500;
constexpr int FILE_CHOOSER_PATH = 5287;      // bytes of a path, NUL included

struct file_chooser_request {
    char results[FILE_CHOOSER_MAX_RESULTS][FILE_CHOOSER_PATH] = {};  // UTF-8 paths; output
    char initial_dir[FILE_CHOOSER_PATH] = {};   // empty: the last chooser's place
    int32_t count = 0;                          // results filled; output
    char filter[512] = {};                      // "desc|pattern|..."; empty: the default
    char defext[120] = {};                      // added to a name typed without one
    uint8_t save = 0;                           // 1: a save dialog, else open
    uint8_t multiselect = 0;                    // 1: several files may be chosen
    void *owner = nullptr;                      // the window the chooser belongs to
};
