// What the builder's window tests share: the kernel readied with the
// builder's hooks and the keyboard ring, the model object that logs the
// signals it receives, a builder device "b" of 6 by 4
// inches holding the test model's two boxes joined by a path (opened in a
// builder frame of its own as the kernel draws it), and the signals read
// back from the ring.
#pragma once
#include <QTest>

#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/qt_test_util.h"
#include "tests/unit/kavu/kv_test_statement.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_install.h"
#include "ui/sembuilder/sem_view.h"

// Readies the kernel, the ring and the builder's hooks; false on failure.
inline bool sem_qt_start()
{
    if (!qt_kernel_start()) return false;
    sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
    set_shared.graphics = 1;
    host.push_text = kbd_push_text;
    host.push_key = kbd_push_char;
    if (kbd_ring_setup(1 << 16) != 0) return false;
    sem_builder_install();
    return true;
}

// The model object of the tests: its signal() keeps every call's four
// arguments, joined by "|", in its member calls; false when it cannot be
// defined.
inline bool sem_qt_define_logger()
{
    const char *defs[] = {
        "class sg__logger { string colvector calls ; void signal() }",
        "void sg__logger::signal(string scalar a, string scalar b, string scalar c, string scalar d) { "
        "calls = calls \\ (a + \"|\" + b + \"|\" + c + \"|\" + d) }",
        "sg__global = sg__logger()",
    };
    for (const char *d : defs)
        if (kv_test_run(d).rc != 0) return false;
    return true;
}

// Everything queued in the keyboard ring, taken off it.
inline std::string sem_qt_ring()
{
    std::string s;
    while (kbd_ring_count() > 0) s += static_cast<char>(kbd_read_char());
    return s;
}

// The lines queued in the keyboard ring, taken off it, each without its
// hidden marker and carriage return.
inline std::vector<std::string> sem_qt_ring_lines()
{
    std::vector<std::string> out;
    const std::string ring = sem_qt_ring();
    size_t at = 0;
    while (at < ring.size()) {
        size_t end = ring.find('\r', at);
        if (end == std::string::npos) end = ring.size();
        std::string line = ring.substr(at, end - at);
        if (!line.empty() && line[0] == '\xff') line.erase(0, 1);
        out.push_back(line);
        at = end + 1;
    }
    return out;
}

// The signal line of a verb as the sender writes it.
inline std::string sem_qt_line(const std::string &verb, const std::string &arg, const std::string &desc,
                               const std::string &name = "b")
{
    return "kavu: sg__global.signal(\"" + name + "\", \"" + verb + "\", `\"" + arg + "\"', \"" + desc + "\")";
}

// The test model's diagram: two observed boxes (objects 0 and 1) and the
// path between them (object 2), drawn in black with lines one pixel wide.
inline gr_device *sem_qt_diagram()
{
    gr_device *dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, "b");
    if (!dev) return nullptr;
    gr_set_rgb(dev, 4, 0, 0, 0);
    gr_set_double_attr(dev, 23, 32000.0 / 575);
    gr_line_commit(dev);
    gr_object_begin(dev, SEM_KIND_BOX, -1, -1);
    gr_rectangle(dev, 4000, 6000, 12000, 14000);
    gr_object_end(dev);
    gr_object_begin(dev, SEM_KIND_BOX, -1, -1);
    gr_rectangle(dev, 20000, 6000, 28000, 14000);
    gr_object_end(dev);
    gr_object_begin(dev, SEM_KIND_LINE, 0, 1);
    gr_line(dev, 12000, 10000, 20000, 10000);
    gr_object_end(dev);
    gr_op_close(dev);
    return dev;
}

// The test model's diagram in its builder frame, resized to w by h and
// shown once the window system has exposed it; nullptr on failure.
inline SemBuilderFrame *sem_qt_shown_frame(gr_device **dev, int w, int h)
{
    *dev = sem_qt_diagram();
    if (!*dev) return nullptr;
    SemBuilderFrame *f = sem_frame_of(gui_sem_view_by_handle(*dev));
    if (!f) return nullptr;
    f->resize(w, h);
    return QTest::qWaitForWindowExposed(f) ? f : nullptr;
}

// Closes every builder window and frees the devices.
inline void sem_qt_close_all()
{
    SemBuilderDoc::ask_hook = [](QWidget *, const QString &) { return static_cast<int>(SEM_ANSWER_DONT_SAVE); };
    gui_sem_close_all();
    QTest::qWait(50);
    gr_current = nullptr;
    gr_device_free_all();
    sem_qt_ring();
}
