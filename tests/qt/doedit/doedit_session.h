// What the do-file editor's tests on a running desktop share at start-up:
// a private work folder for the files they open and save, and the desktop
// started and shown as korva-gui starts it.
#pragma once
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"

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
