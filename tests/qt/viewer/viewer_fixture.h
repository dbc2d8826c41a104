// What the Viewer's Qt tests share: a kernel ready for pages, help files
// and a keyword index in a folder of the test's own, the Viewer installed,
// and the message boxes recorded (and answered by a label) in place of
// the user.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <fstream>
#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/compiler/kavu_cmd.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/textidx.h"
#include "kernel/winhost/viewer/view_cmd.h"
#include "tests/qt/qt_test_util.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_history.h"
#include "ui/viewer/viewer_links.h"
#include "tests/qt/user_input.h"

struct viewer_boxes {
    std::vector<std::string> texts;   // each box: its text, then " | " and its detail
    std::string click;                // the label to press; empty: close without one
};
inline viewer_boxes viewer_box_log;

inline void viewer_box_hook(QMessageBox *b)
{
    std::string t = b->text().toStdString();
    if (!b->informativeText().isEmpty()) t += " | " + b->informativeText().toStdString();
    viewer_box_log.texts.push_back(t);
    for (QAbstractButton *k : b->buttons())
        if (!viewer_box_log.click.empty() && k->text().toStdString() == viewer_box_log.click) {
            ui_press_shown(k);
            return;
        }
}

inline std::string viewer_test_folder()
{
    return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString() + "/viewer_base";
}

inline void viewer_write(const std::string &name, const std::string &text)
{
    std::ofstream(viewer_test_folder() + "/" + name) << text;
}

// The kernel, a base folder of help files, the Viewer's hooks.
inline bool viewer_test_start()
{
    if (!qt_kernel_start() || kbd_ring_setup(4096) != 0) return false;
    QDir().mkpath(QString::fromStdString(viewer_test_folder()));
    sysdirs.base = viewer_test_folder() + "/";
    sysdirs.macro_ready = true;
    sysdirs.init_rc = 0;
    sysdirs.site = sysdirs.plus = sysdirs.personal = sysdirs.oldplace = "";
    if (mac_store("S_ADO", "BASE") != 0) return false;
    perm_settings.searchdefault = 1;   // the index files only, never the web
    std::string regress = "{kmcl}\n{viewerjumpto \"Syntax\" \"help regress##syntax\"}\n"
                          "{viewerjumpto \"Examples\" \"help regress##examples\"}\n"
                          "{viewerdialog \"regress\" \"dialog regress\"}\n"
                          "{vieweralsosee \"[R] anova\" \"help anova\"}\n{vieweralsosee \"\" \"--\"}\n"
                          "{vieweralsosee \"[R] logit\" \"help logit\"}\nTitle of regress\n";
    for (int i = 0; i < 40; ++i) regress += "filler line " + std::to_string(i) + "\n";
    regress += "{marker syntax}Syntax of regress\n";
    for (int i = 0; i < 80; ++i) regress += "more line " + std::to_string(i) + "\n";
    viewer_write("regress.krhlp", regress);
    for (int i = 0; i < 25; ++i)
        viewer_write("t" + std::to_string(i) + ".krhlp", "{kmcl}\nTopic t" + std::to_string(i) + "\n");
    viewer_write("anova.krhlp", "{kmcl}\nThe anova help.\n");
    viewer_write("korva1.key", ".e [R] regress\n.t Linear regression\n.k regression linear ols\n\n"
                               ".e [R] anova\n.t Analysis of variance\n.k anova variance\n");
    viewer_install();
    gui_msgbox_hooks.run = viewer_box_hook;
    return true;
}

// Closes every Viewer and lets the deferred deletions run.
inline void viewer_close_everything()
{
    viewer_links.link_running = false;
    viewer_close_all_frames();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The lines of a Viewer record's page, as text.
inline std::vector<std::string> viewer_page_lines(viewer_tw *w)
{
    std::vector<std::string> out;
    for (int32_t i = 1; w->store && i <= textidx_count(w->store); ++i) {
        const uint8_t *rec = textidx_line(w->store, i);
        out.emplace_back(rec ? std::string(kmcl_line_text(rec), std::max(0, kmcl_line_text_length(rec))) : "");
    }
    return out;
}

inline std::string viewer_top_text(viewer_tw *w)
{
    const std::vector<std::string> lines = viewer_page_lines(w);
    return w->top_line >= 0 && w->top_line < (int)lines.size() ? lines[w->top_line] : "";
}
