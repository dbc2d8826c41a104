#pragma once
// Version-7 graph files: graph7 using draws saved graph files side by side
// on one legacy page, each scaled into its cell of a square grid; the
// replay reads a file's drawing commands (the version-1 command set or
// the display-list command set) and issues them again, transformed into a
// target box of the page.
#include <cstdint>
#include <string>
#include <vector>

struct gph_replay_ctx {
    int32_t version = 0;
    int32_t byte_order = 2;
    int32_t src_h = 23063, src_w = 32000;   // the source page, from the first command
    int32_t cur_y = 0, cur_x = 0;
    int32_t H = 23063, W = 32000, top = 0, left = 0;   // the target box in page units
    std::vector<uint8_t> bytes;   // the file's commands after the header
    size_t pos = 0;
    // As-is replay: coordinates and sizes pass unchanged, the file's header
    // command opens a device of its own and the end command ends its graph.
    bool asis = false;
    int32_t file_attr32 = 0, file_attr33 = 0;   // the file's own settings, seen before its header
    // A reading that only checks the commands: no device is opened and
    // nothing is drawn (an as-is file is read so once before it replaces
    // the graph in memory).
    bool dry = false;
    std::string file;   // the file's name as typed, for its messages
};

// A graph file read whole, opened by its name as typed (which its
// messages show): what is no regular file (a FIFO, a device, a folder) is
// refused with 601. 0 with the bytes; 1 after Break, else the code after
// its message (692 when a read fails).
int gph_read_file(const std::string &shown, std::vector<uint8_t> *bytes);
// Reads the file name; 0 with the file's commands in ctx, -1 when no name
// is left, or the code after its message (610 for a file that is not a
// version-7 graph file).
int gph_open_check(gph_replay_ctx *ctx, std::string *shown);
// Replays ctx's commands into its target (or, with ctx->asis, unchanged
// onto the device the file's header opens); 0, the Break code, 1 for an
// unknown version, 610 ("... not Korva gph as-is format") for a command
// byte outside the format, or 692 ("error reading gph file") for a file
// that ends early, holds a text too long or a command outside the
// version-1 set. An as-is file is checked whole before anything is drawn:
// a damaged one leaves the graph in memory as it was.
int gph_replay(gph_replay_ctx *ctx);

// graph7 using file [file ...] [, options]; the command line stands after
// the word using.
int graph7_using();
