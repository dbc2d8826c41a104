// What the graph editor's window tests share at start-up: the kernel
// readied for commands with the shipped ado folder, the keyboard ring over
// the test's buffer, and a "classes" folder in the private temporary folder
// for the test's own class and program files.
#pragma once
#include <QDir>
#include <QString>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/qt_test_util.h"

// Readies the kernel and the ring and makes the classes folder (its path
// in *classes); false when a step fails.
inline bool graph_qt_start(char *ring, int32_t size, std::string *classes)
{
    if (!qt_kernel_start()) return false;
    sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
    kbd_ring_attach(ring, size);
    if (tempfiles.dir.empty() && temp_dir_make() != 0) return false;
    *classes = tempfiles.dir + "/classes";
    return QDir().mkpath(QString::fromStdString(*classes));
}
