// What the do-file editor's tests on a running desktop share at start-up:
// a private work folder for the files they open and save, and the desktop
// started and shown as korva-gui starts it.
#pragma once
#include <QTemporaryDir>
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

// The work folder made (held in work) and the desktop started and shown,
// not made the active window (held in frame); false when either failed.
inline bool doedit_session_start(QTemporaryDir *&work, CMainFrame *&frame)
{
    work = new QTemporaryDir;
    if (!work->isValid())
        return false;
    frame = desktop_start_shown(false);
    return frame != nullptr;
}

// The editor that `doedit "path"` typed in the Command window opens: shown,
// clicked into near the start of its text through the X server, and the
// active window; null when any of it has not come within 20 s.
inline CDoEditor *doedit_open_clicked(CMainFrame *frame, const QString &path)
{
    if (desktop_type_command(frame, QStringLiteral("doedit \"%1\"").arg(path)) < 0)
        return nullptr;
    CDoEditor *d = nullptr;
    auto found = [&] {
        for (CDoEditor *f : CDoEditor::Frames())
            if (f->isVisible() && f->ActiveDocument() && f->ActiveDocument()->PathName() == path)
                return (d = f) != nullptr;
        return false;
    };
    if (!QTest::qWaitFor(found, 20000))
        return nullptr;
    DoEditView *v = d->ActiveView();
    if (!v || !QTest::qWaitForWindowExposed(d) || !ui_x_click(v->viewport(), QPoint(60, 8)))
        return nullptr;
    return QTest::qWaitFor([d] { return d->isActiveWindow(); }, 20000) ? d : nullptr;
}
