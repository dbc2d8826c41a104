// What the Variables Manager's tests share: the kernel started as the
// desktop starts it, lines run as the main loop runs them, and message
// boxes answered by the test (the text of each box kept, the button whose
// text is the one asked for pressed).
#pragma once
#include <QAbstractButton>
#include <QMessageBox>
#include <QStringList>

#include <cstdlib>
#include <string>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/user_input.h"

namespace vm_test {

inline std::string drain()
{
    std::string out;
    while (kbd_ring.read_pos != kbd_ring.write_pos) {
        out += kbd_ring.storage[kbd_ring.read_pos];
        kbd_ring.read_pos = (kbd_ring.read_pos + 1) % (uint64_t)kbd_ring.capacity;
    }
    return out;
}

// Runs the whole lines waiting in the keyboard ring; the last line's code.
inline int run_queued()
{
    int rc = 0;
    for (;;) {
        bool whole = false;
        const int64_t n = kbd_ring_count();
        for (int64_t i = 0; i < n && !whole; ++i)
            whole = kbd_ring.storage[(kbd_ring.read_pos + (uint64_t)i) % (uint64_t)kbd_ring.capacity] == '\r';
        if (!whole)
            return rc;
        interp.main_busy = 0;
        if (cmd_next_line(0, 1) != 0)
            return rc;
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        rc = interp.last_rc;
    }
}

inline int run(const std::string &lines)
{
    drain();
    kbd_push_text(lines.c_str());
    return run_queued();
}

inline bool start(const char *name)
{
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    static char arg1[] = "-q";
    static char *argv[] = {const_cast<char *>(name), arg1, nullptr};
    return kernel_init(2, argv) >= 0 && kbd_ring.storage != nullptr;
}

// The boxes shown, as "text|detail", and the key of the button to press
// next (empty: the default button).
inline QStringList boxes;
inline QString press_key;

inline void answer_box(QMessageBox *box)
{
    boxes << box->text() + QStringLiteral("|") + box->informativeText();
    if (!press_key.isEmpty()) {
        const QString want = gui_text_ui_ex(press_key.toUtf8().constData());
        for (QAbstractButton *b : box->buttons())
            if (b->text() == want) {
                ui_press_shown(b);
                return;
            }
    }
    if (QAbstractButton *d = box->defaultButton())
        ui_press_shown(d);
    else
        box->done(QMessageBox::Ok);
}

inline void install_answers()
{
    gui_msgbox_hooks.run = answer_box;
    boxes.clear();
    press_key.clear();
}

// The text a key shows, as a box holds it.
inline QString text(const char *key) { return gui_text_ui_ex(key); }

}  // namespace vm_test
