#pragma once
// Replaying a recorded display list: a device's own list onto its default
// entry, a graph file onto another entry, or one object of a list again.
#include <cstdint>

#include "kernel/graphics/device/gr_device.h"

// The text a window shows in place of a graph whose list was lost.
constexpr const char GR_NOT_RECORDED_TEXT[] = "The graph could not be recorded";
// Result of gr_replay_list when the device has no usable list.
constexpr int GR_REPLAY_LOST = -1;

// Replays the device's own list through its default entry: 5000, every
// command until the decoder answers non-zero, then 5001. The decoder's
// last result (1 at the end command, 691 or 6000-6003 otherwise), or
// GR_REPLAY_LOST without replaying when the list cannot be read. When
// answer is given it receives the entry's answer to 5001.
int gr_replay_list(gr_device *dev, bool *answer = nullptr);

// Replays a graph file open on fd through entry (with ctx), executing on
// dev without touching dev's own list; the entry in force is restored
// afterwards. Returns the command's code through gph_read_error, whose
// messages name the file as `file` (null: the reader's default words): 0
// at the end command, 1 at Break, else 610 or 692 after the message.
// Break is polled for as the commands are replayed.
int gr_replay_file(gr_device *dev, int fd, gr_entry_fn entry, void *ctx, const char *file);

// Replays the device's own list through entry (with ctx): 5000, every
// command until the decoder answers non-zero, then 5001; the entry in
// force is restored afterwards. A list still being recorded is flushed
// and rewound first. The decoder's last result (GR_READ_BREAK when Break,
// polled for as the commands are replayed, was pressed), or
// GR_REPLAY_LOST without replaying when the list cannot be read.
int gr_replay_list_into(gr_device *dev, gr_entry_fn entry, void *ctx);

// Redraws the object whose begin command lies at stream offset `offset`
// of dev's list, with the drawing state saved when it began: the commands
// from its begin up to its end command. 0 when it was drawn, 1 when the
// offset holds no object begin or the list cannot be read.
int gr_redraw_object(gr_device *dev, int32_t offset, const gr_state &saved);
