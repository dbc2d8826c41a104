// The keyboard ring buffer: the one byte queue through which every piece of
// text reaches the kernel (typed lines, commands queued by other parts of
// the program, keys at a pause). Producers only append, the kernel only
// takes; while the kernel waits for a byte it runs the host's input pump
// itself. On the terminal host the pump is the terminal: a line typed into
// the line editor (or one line of piped standard input) is queued with a
// carriage return when the kernel waits on an empty queue.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct kbd_ring_state {
    char *storage = nullptr;        // the queue's bytes; null before the buffers are set up
    uint64_t write_pos = 0;         // where the next pushed byte goes
    uint64_t read_pos = 0;          // the next byte to take
    int32_t capacity = 0;           // bytes of storage; at most capacity - 1 are queued
    uint8_t owns_storage = 0;       // storage was allocated by kbd_ring_setup
    // Flags of the queue.
    uint8_t single_key_wait = 0;    // kbd_single_key_wait: a single-key wait is in progress
    uint8_t key_interrupt = 0;      // kbd_key_interrupt: text arrived during a single-key wait
    uint8_t wake_request = 1;       // kbd_wake_request: the next kbd_wait_char returns a blank
    uint8_t waiting = 0;            // kbd_waiting: the kernel blocks on an empty queue
    // Terminal input behind the queue.
    uint8_t input_ended = 0;        // standard input has reached its end
    uint8_t pending_cr_lf = 0;      // a lone CR ended the last piped line: skip one LF
    // Lines longer than a command line may be are queued as their ends
    // alone, at these positions (oldest first); taking such an end sets
    // line_too_long, and the line reader refuses the line whole.
    std::vector<uint64_t> too_long_ends;
    uint8_t line_too_long = 0;
    int32_t beeps = 0;              // simple beeps sounded (a full queue)
    std::string title;              // the main window's title while a wait shows a prompt
    std::string normal_title = "Korva";  // the title outside waits
};

extern kbd_ring_state kbd_ring;

// Queues the end of a line that is refused whole (too long for a command
// line): the line reader that takes it refuses the line.
void kbd_push_refused_line();

// Sets up the queue over capacity bytes (allocated here); the queue starts
// empty. 0, or 909 when the memory cannot be had. A capacity below 2 frees
// the storage.
int kbd_ring_setup(int32_t capacity);
// Frees the storage: pushes are ignored and reads return 0 afterwards.
void kbd_ring_release();
// The queue starts empty over storage, a block of capacity bytes that the
// kernel owns and frees (none when storage is null); earlier storage is
// released first.
void kbd_ring_attach(char *storage, int32_t capacity);
// The queue lets go of storage when it lies over it (before the kernel
// frees the block).
void kbd_ring_detach(const char *storage);
// Bytes waiting in the queue.
int64_t kbd_ring_count();
// Drops the bytes queued and not yet read.
void kbd_ring_discard();
// Bytes that can still be pushed before the queue is full (0 without
// storage), so that a producer can keep a line whole or push none of it.
int64_t kbd_ring_free();

// Appends one byte (ignored without storage; a full queue beeps and drops it).
void kbd_push_char(unsigned char c);
// Ends a single-key wait that is in progress (it returns a blank, 32)
// before text is queued, so that the wait never takes the first byte of a
// line meant for the line reader as its key; nothing outside such a wait.
void kbd_raise_key_interrupt();
// Appends a NUL-terminated text byte by byte; raises the key interrupt
// first. A full queue beeps once and drops the rest.
void kbd_push_text(const char *text);
// The next byte, waiting for it: 7 when Break is requested during the
// wait, 32 for a key interrupt, 0 without storage or at the end of input.
int kbd_read_char();
// Waits for the next byte with the prompt as the title; takes it off the
// queue only when consume is true. 7 for Break, 32 for the wake request
// and for the key interrupt.
int kbd_wait_char(const char *prompt, int consume);
// kbd_wait_char inside a single-key wait; the normal title afterwards.
int kbd_get_char(const char *prompt, int consume);
// The main window's normal title again after a wait that showed a prompt.
void kbd_restore_title();
// kbd_read_char inside a single-key wait: the key of a pause whose prompt
// the window shows itself (the Results' "more" pause). A line queued
// meanwhile ends the wait with a blank and stays queued whole.
int kbd_read_key();

// The system's simple beep: a bell on a terminal, nothing otherwise.
void kbd_simple_beep();

// The input pump of the terminal host: waits at most timeout_ms (negative:
// until something happens) for terminal input and queues one line with a
// carriage return when the queue is empty. Returns 1 when a line was
// queued, 0 on a time-out or a Break, -1 at the end of input.
int kbd_pump_terminal(int timeout_ms);
