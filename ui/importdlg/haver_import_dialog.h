// The "Import Haver" dialog: a folder of Haver databases, the databases to
// read, the series catalogue of the checked ones in a grid (filtered,
// sorted, checked), the options of the command, and on OK the typed lines
// `set haverdir` (only when the folder changed) and `import haver`.
#pragma once
#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "include/korva/host/haver.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
struct dsa_store;
class HaverSeriesModel;

class HaverImportDialog : public QDialog {
public:
    explicit HaverImportDialog(QWidget *parent);
    ~HaverImportDialog() override;

    // False when the dialog closed itself while opening (no vendor library).
    bool ready() const { return ready_; }

    // What the buttons and menus do, also for tests.
    void ListDatabases(const std::string &dir);
    void OnBrowse();
    void OnLoad();
    void OnApply();
    void OnOptions();
    // Check All (true) or Uncheck All over the rows the grid shows.
    void CheckShown(bool on);
    // Shows or hides the optional series column of grid item c (3 to 16).
    void ToggleSeriesColumn(int c);
    // A click in the check-box column of display row r: the new state goes
    // to every selected row when r is selected, else to r alone.
    void ClickCheck(int r);
    // Sorts the catalogue by grid item c and shows it again.
    void SortSeries(int c, bool ascending);
    void RefreshSeries();

    dsa_store *catalogue() const { return cat_; }
    const std::vector<int64_t> &row_map() const { return rows_; }
    haver_options options;             // edited by the options dialog
    std::string options_text;          // the option part OK appends

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void SaveState();
    void SetSeriesLabel(const char *key);
    std::vector<int> VisibleColumns() const;

    bool ready_ = false;
    dsa_store *cat_ = nullptr;
    std::vector<int64_t> rows_;
    std::string applied_filter_;
    QLineEdit *dir_ = nullptr, *filter_ = nullptr;
    QTableWidget *dbs_ = nullptr;
    QTableView *series_ = nullptr;
    HaverSeriesModel *model_ = nullptr;
    QPushButton *load_ = nullptr, *apply_ = nullptr, *options_btn_ = nullptr;
    QLabel *series_label_ = nullptr;
};

// Runs the dialog modally over parent (the main window when null).
void haver_import_dialog_run(QWidget *parent);
// Makes `gui_import_haver_dialog` and the kernel's import_haver_dlg open it.
void haver_import_install();
