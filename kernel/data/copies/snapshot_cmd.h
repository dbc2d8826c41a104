// snapshot: numbered copies of the dataset kept for the rest of the
// session. Each snapshot is a temporary dataset file (kind "S", its
// number) and a header (named object of kind 58 named by the number) with
// the label, the creation time and the dataset's file name, file date and
// changed indicator at the time it was taken.
#pragma once
#include <cstdint>
#include <string>

constexpr int NOBJ_SNAPSHOT = 58;
constexpr int SNAPSHOT_LABEL_MAX = 320;   // bytes of a label
constexpr int SNAPSHOT_LIST_MAX = 10000;  // numbers list and erase accept

// The fixed part of a header; the file name (S_FN) and its NUL follow.
struct snapshot_header {
    int32_t changed;
    char fndate[18];
    char created[18];
    char label[SNAPSHOT_LABEL_MAX + 1];
};

struct snapshot_state {
    int32_t next = 1;   // the number the next snapshot save takes
};
extern snapshot_state snapshot_st;

// Erases every snapshot (file and header) and starts the numbering at 1
// again; what session reset and exit call.
void snapshot_erase(int all);

// The absolute name of snapshot n's temporary file into out (PATH_BUF_SIZE
// bytes); 0 or 2 when it does not fit.
int snapshot_file_name(char *out, int32_t n);

// Snapshot n's label, creation time and the dataset's file name when it
// was taken ("" none); false when there is no snapshot n.
bool snapshot_describe(int32_t n, std::string *label, std::string *created, std::string *file);
