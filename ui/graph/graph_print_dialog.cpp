// The print dialog of a graph window.
#include "ui/graph/graph_print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "include/korva/host/graph.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"

namespace {

// The printer the last dialog chose, where the next one starts.
QString &remembered_printer()
{
    static QString name;
    return name;
}

int run_dialog(QPrintDialog *dialog) { return dialog->exec(); }

}  // namespace

int (*graph_print_dialog_run)(QPrintDialog *dialog) = run_dialog;

void graph_print_with_dialog(gr_device *dev, QWidget *owner)
{
    if (!dev)
        return;
    if (!owner)
        owner = gui_main_frame();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Korva graph"));
    printer.setCopyCount(1);
    const QString &last = remembered_printer();
    if (!last.isEmpty() && !QPrinterInfo::printerInfo(last).isNull())
        printer.setPrinterName(last);
    QPrintDialog dlg(&printer, owner);
    // One graph, one page, one copy: no page numbers and no selection.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile);
    gui_print_dialog_guard(&dlg);
    // The other windows are disabled around the dialog, as around every
    // modal window of the program.
    gui_modal_windows(&dlg, 1, 1);
    const int rc = graph_print_dialog_run(&dlg);
    gui_modal_windows(&dlg, 0, 1);
    if (rc == GRAPH_PRINT_AS_SET) {
        host_graph_print(dev);
        return;
    }
    if (rc != QDialog::Accepted)
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QByteArray file = printer.outputFileName().toUtf8();
        if (file.isEmpty())
            return;
        host_graph_print_to(dev, nullptr, file.constData());
        return;
    }
    remembered_printer() = printer.printerName();
    const QByteArray name = printer.printerName().toUtf8();
    host_graph_print_to(dev, name.constData(), nullptr);
}
