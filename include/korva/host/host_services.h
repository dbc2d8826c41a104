// The services the kernel asks of the host program it runs in: the
// console line of a dynamic document, the keyboard ring buffer, the batch
// log, the Command window, the Review pane and the main caption. The host
// fills in the hooks when it registers, through host_service_hooks(); the
// kernel's calls through them, which answer as without a host while a hook
// is unset, are in kernel/interp/core/host_services.h.
#pragma once
#include <cstdint>

// The part of a dynamic document's state that the prompt reads.
struct dd_prompt_state {
    uint8_t mode = 0;            // 0, 1 or 2
    uint8_t exec_commands = 0;   // commands are executed
    uint8_t show_prompts = 0;    // prompts are shown
};

struct host_services {
    // The next command line of a dynamic document into interp.cmdline,
    // with the document's prompt; its length.
    int (*read_document_line)(int64_t capacity, int from_file, int blank_line, int show_prompt,
                              const dd_prompt_state *doc) = nullptr;
    // The keyboard ring buffer: appends a byte or a text, the number of
    // bytes waiting, the title a wait shows, and the queue's storage put
    // over (attach) or taken off (detach) a block the kernel owns.
    void (*push_key)(unsigned char c) = nullptr;
    void (*push_text)(const char *text) = nullptr;
    int64_t (*keys_waiting)() = nullptr;
    void (*set_title)(const char *title) = nullptr;
    void (*attach_keys)(char *storage, int32_t capacity) = nullptr;
    void (*detach_keys)(const char *storage) = nullptr;
    // The system's simple beep.
    void (*beep)() = nullptr;
    // Waits ms milliseconds while the host pumps its input; the Break flag.
    int (*sleep)(uint32_t ms) = nullptr;
    // A log write on fd failed with err: true when fd is the batch log,
    // which the batch run then reports itself.
    bool (*batch_log_failure)(int fd, int err) = nullptr;
    // Puts a command into the Command window and submits it as Enter would.
    void (*submit_command)(const char *text) = nullptr;
    // Before the program closes itself: 1 when every open document of the
    // interface may close, 0 when the user cancels.
    int (*documents_may_close)() = nullptr;
    // The Review pane's history, set by the desktop's main window: a
    // command line recorded, the return code of the newest recorded line
    // once its command has finished, and the most lines the pane keeps.
    void (*review_push)(const char *text) = nullptr;
    void (*review_command_done)(int rc) = nullptr;
    void (*review_set_capacity)(int n) = nullptr;
    // The main window's caption: the base title, " - " and name, or the
    // base title alone when name is null; the Properties pane's file name
    // follows it.
    void (*main_title)(const char *name) = nullptr;
    // The main window's docking settings changed (set pinnable,
    // dockingguides, locksplitters): the window applies them at once.
    void (*window_flags_changed)() = nullptr;
};

// The table the kernel calls, for the host to install its handlers in.
host_services &host_service_hooks();
