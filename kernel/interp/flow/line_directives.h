// Lines that begin with "#" (directives to the line reader: #delimit and
// #review) and the command history, a ring of the most recent command
// lines.
#pragma once
#include <cstdint>
#include <string>

// The ring: bytes 0..L (L + 1 bytes), entries stored one after another,
// each followed by a NUL, wrapping from index L to 0; the byte at the
// write position is the marker 1, and the newest entry ends just before it.
struct cmd_history_ring {
    char *bytes = nullptr;
    int64_t last = 0;        // L, the highest index
    int32_t write_pos = 0;
};

// Makes bytes (L + 1 of them, already initialised by the buffer set-up)
// the ring with its write position; null detaches the ring.
void history_attach(char *bytes, uint64_t line_capacity, int32_t write_pos);
// Allocates a ring of its own for a command-line capacity of L bytes,
// initialised as the buffer set-up initialises its review buffer (byte 0 is
// 0, byte 1 a blank, byte 2 0, every later byte 1; write position 3).
// 0, or 909 without memory.
int history_setup(uint64_t line_capacity);
// Frees a ring of its own (an attached ring is only detached).
void history_release();

// Records a line in the ring (an empty text adds an empty entry).
void history_push(const char *text);
// Entry k (0 the newest) into out; false when there is no such entry.
bool history_entry(int k, std::string *out);
// The number of entries that can be read back.
int history_count();

// Handles a line whose first non-blank character is "#" (text points at
// the "#"). 0 when the directive was handled, 1 when the line is to be used
// as a command after all (an unknown directive with pass_unknown).
int delimit_cmd(char *text, int from_file, int pass_unknown);
