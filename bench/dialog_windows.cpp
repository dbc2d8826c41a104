// A dialog page of 500 controls (buttons, check boxes and edit fields) on
// the desktop: made and shown through the dialog command, and a Tab press
// moving the focus along the dialog code's focus cycle (whose list of
// slots is built afresh at every press); each against the same widgets
// made, shown and tabbed through in a plain Qt loop.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "ui/dialogs/dialog_host.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

constexpr int CONTROLS = 500;

// The place of control k on the page, in a grid of ten columns.
void place(int k, int *x, int *y)
{
    *x = 5 + (k % 10) * 118;
    *y = 5 + (k / 10) * 17;
}

std::string definition()
{
    std::string t = "VERSION 14.0\nPOSITION . . 1200 870\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n";
    for (int k = 0; k < CONTROLS; ++k) {
        int x, y;
        place(k, &x, &y);
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + " 110 16";
        switch (k % 3) {
        case 0:
            t += "  BUTTON b" + std::to_string(k) + at + ", label(Button)\n";
            break;
        case 1:
            t += "  CHECKBOX c" + std::to_string(k) + at + ", label(Box)\n";
            break;
        default:
            t += "  EDIT e" + std::to_string(k) + at + ", default(text)\n";
            break;
        }
    }
    return t + "END\n";
}

// The same widgets in a plain loop, shown.
QWidget *plain_page()
{
    auto *top = new QWidget(nullptr, Qt::Dialog);
    top->resize(1217, 950);
    auto *page = new QWidget(top);
    page->setGeometry(8, 11, 1200, 870);
    for (int k = 0; k < CONTROLS; ++k) {
        int x, y;
        place(k, &x, &y);
        QWidget *w;
        switch (k % 3) {
        case 0:
            w = new QPushButton("Button", page);
            break;
        case 1: {
            auto *c = new QCheckBox("Box", page);
            c->setTristate(true);
            w = c;
            break;
        }
        default:
            w = new QLineEdit("text", page);
            break;
        }
        w->setGeometry(x, y, 110, 16);
    }
    top->show();
    QApplication::processEvents();
    return top;
}

// The mean time of a Tab press from the focused widget, over presses.
double tab_presses(int presses)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < presses; ++i) {
        QWidget *f = QApplication::focusWidget();
        if (!f)
            return -1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
        QApplication::sendEvent(f, &press);
    }
    return seconds_since(t0) / presses;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_print_load();
    areas_register();
    if (mac_capacity_ensure())
        return 1;
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    if (dsa_system_init())
        return 1;
    char tmpl[] = "/tmp/korva_bench_dlgXXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string dir = tmpl;
    std::ofstream(dir + "/big.dlg") << definition();
    adopath_init();
    sysdirs.macro_ready = true;
    mac_store("S_ADO", (dir + ";BASE").c_str());
    dialog_host_install();

    double shown = 1e30, plain = 1e30, tab = 1e30, plain_tab = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        if (int rc = cmd_exec_builtin_string("_dialog show big")) {
            std::printf("_dialog show big: r(%d)\n", rc);
            return 1;
        }
        QApplication::processEvents();
        shown = std::min(shown, seconds_since(t0));
        QWidget *before = QApplication::focusWidget();
        const double t = tab_presses(200);
        if (t < 0 || QApplication::focusWidget() == before) {
            std::printf("the focus did not move\n");
            return 1;
        }
        tab = std::min(tab, t);
        cmd_exec_builtin_string("_dialog discard");
        QApplication::processEvents();

        const auto t1 = std::chrono::steady_clock::now();
        QWidget *top = plain_page();
        plain = std::min(plain, seconds_since(t1));
        top->findChild<QPushButton *>()->setFocus();
        plain_tab = std::min(plain_tab, tab_presses(200));
        delete top;
        QApplication::processEvents();
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    std::printf("%d controls on one page\n", CONTROLS);
    print_ratio("Dialog page made and shown", shown, plain, "plain Qt loop");
    std::printf("%-34s %8.4f ms  %-22s %8.4f ms  ratio %6.2f\n", "Tab press (mean)", tab * 1e3,
                "plain Qt focus chain", plain_tab * 1e3, tab / plain_tab);
    std::printf("limits: shown within 0.300 s: %s; a Tab press within 0.016 s: %s\n", shown <= 0.3 ? "yes" : "NO",
                tab <= 0.016 ? "yes" : "NO");
    return 0;
}
