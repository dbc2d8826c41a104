// Paste Special in a running session under a window manager, every click
// and key through xdotool: over a clipboard text split by "§", Ctrl+Shift+V
// in the Data Editor, User Specified clicked and "§" typed. A character
// beyond ASCII has no byte of its own in UTF-8 text (the reader cut the
// text at 0xA7, the second byte of "§", and pasted halves of characters):
// the preview shows no rows, OK says that a delimiter must be specified,
// and after Escape the data are as they were.
#include <memory>
#include <string>
#include <vector>

#include "include/korva/host/dataset.h"
#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/paste_options_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace de_session;

namespace {

CPasteSpecialDlg *dialog()
{
    auto *d = qobject_cast<CPasteSpecialDlg *>(QApplication::activeModalWidget());
    return d && d->isVisible() ? d : nullptr;
}

QMessageBox *box()
{
    auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return b && b->isVisible() ? b : nullptr;
}

const QString TEXT = QStringLiteral("p\u00a7q\u00a7r\n1\u00a72\u00a73\n4\u00a75\u00a76\n");

}  // namespace

class PasteUserDelimiterXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void wideCharacterIsNoDelimiter();

private:
    CMainFrame *main_ = nullptr;
};

void PasteUserDelimiterXwmTest::wideCharacterIsNoDelimiter()
{
    std::vector<step> s;
    for (const char *l : {"clear", "set obs 2", "generate x = _n", "edit"})
        s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back(editor_opened());
    s.push_back({at_prompt,
                 [] {
                     QGuiApplication::clipboard()->setText(TEXT);
                     return QGuiApplication::clipboard()->text() == TEXT;
                 },
                 "the text on the clipboard"});
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     return ui_x_click(grid_window(g), cell_rect(g, 1, 1).center());
                 },
                 "a click on x[1]"});
    s.push_back({at_prompt,
                 [] {
                     if (grid()->cur_row != 1 || !editor()->isActiveWindow()) return false;
                     later([] { ui_x_keys({QStringLiteral("ctrl+shift+v")}); });
                     return true;
                 },
                 "Ctrl+Shift+V", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     CPasteSpecialDlg *d = dialog();
                     if (!d || !d->isActiveWindow()) return false;
                     return ui_x_click(d->rad_user, d->rad_user->rect().center());
                 },
                 "User Specified clicked", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     CPasteSpecialDlg *d = dialog();
                     if (!d || !d->rad_user->isChecked()) return false;
                     return ui_x_click(d->user_char, d->user_char->rect().center());
                 },
                 "a click in the delimiter box", SETTLE_LIMIT_MS});
    // xdotool types a character the keymap lacks by binding it to a spare
    // key for the moment of the key press; a program busy on a loaded
    // machine may read the keymap only after it was put back and take the
    // key for nothing. The character is typed again, with a longer hold of
    // the binding each time, until the box shows it.
    auto tries = std::make_shared<int>(0);
    s.push_back({any,
                 [tries] {
                     CPasteSpecialDlg *d = dialog();
                     if (!d || !d->user_char->hasFocus()) return false;
                     if (d->user_char->text() == QStringLiteral("\u00a7")) return true;
                     if (!d->user_char->text().isEmpty() || *tries >= 6) return false;
                     const int hold = 50 << *tries;   // 50 ms up to 1.6 s
                     ++*tries;
                     ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(hold),
                                 QStringLiteral("\u00a7")});
                     QTest::qWait(hold);
                     return d->user_char->text() == QStringLiteral("\u00a7");
                 },
                 "\u00a7 typed", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     CPasteSpecialDlg *d = dialog();
                     if (!d || d->user_char->text() != QStringLiteral("\u00a7")) return false;
                     if (d->preview->model()->rowCount() != 0) return false;
                     qt_keep_picture(d, QStringLiteral("paste_wide_delimiter.png"));
                     later([d] { ui_x_click(d->ok, d->ok->rect().center()); });
                     return true;
                 },
                 "no preview rows, OK clicked", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     QMessageBox *b = box();
                     if (!b || b->text() != QStringLiteral("A delimiter must be specified.")) return false;
                     later([] { ui_x_keys({QStringLiteral("Return")}); });
                     return true;
                 },
                 "the delimiter box answered", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     CPasteSpecialDlg *d = dialog();
                     if (!d || !d->isActiveWindow()) return false;
                     later([] { ui_x_keys({QStringLiteral("Escape")}); });
                     return true;
                 },
                 "the dialog still open, Escape", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] { return !QApplication::activeModalWidget() && host_data_var_count() == 1 && host_data_nobs() == 2; },
                 "the data as they were", SETTLE_LIMIT_MS});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
}

QTEST_MAIN(PasteUserDelimiterXwmTest)
#include "paste_user_delimiter_xwm_test.moc"
