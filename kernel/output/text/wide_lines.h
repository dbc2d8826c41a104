// Markdown tables are drawn on lines of up to 255 columns: while one is
// drawn the line width of the interpreter and of the current output stream
// is 255, and afterwards each is put back to its previous value kept
// within 40 to 255.
#pragma once
#include <cstdint>

struct kmcl_stream;

class wide_lines {
public:
    // Widens the lines when on is set; nothing otherwise.
    explicit wide_lines(bool on);
    ~wide_lines();
    wide_lines(const wide_lines &) = delete;
    wide_lines &operator=(const wide_lines &) = delete;

private:
    bool on_;
    int32_t saved_ = 0, saved_stream_ = 0;
    kmcl_stream *stream_ = nullptr;
};
