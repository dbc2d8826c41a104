// The "Import Haver" dialog: see haver_import_dialog.h.
#include "ui/importdlg/haver_import_dialog.h"

// Kernel headers first: Qt defines slots as a word of its own.
#include "include/korva/host/dataset.h"
#include "include/korva/host/dlg_host.h"
#include "include/korva/host/haver.h"
#include "include/korva/host/session.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "ui/importdlg/haver_options_dialog.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The dialog's preferences: its placement and both grids' column states.
class CImportHaverPrefManager : public CPrefManager {
public:
    // Made at the first call and never deleted, so it stays usable until the program ends.
    static CImportHaverPrefManager &Instance()
    {
        static CImportHaverPrefManager *m = new CImportHaverPrefManager;
        return *m;
    }
    // 670 by 450 pixels centred on the main window.
    void SetDefaults(gui_placement *p) override
    {
        *p = gui_placement{};
        p->show_cmd = 0;
        p->min_x = p->min_y = p->max_x = p->max_y = 0;
        QWidget *main = gui_main_frame();
        const QRect m = main ? main->geometry() : QRect(0, 0, 670, 450);
        // Half the size is taken from the middle of the main window. With a left edge of 100 and a
        // width of 1000 this gives 100 + 500 - 335 = 265, and the right edge is 935.
        p->normal.left = m.left() + m.width() / 2 - 335;
        p->normal.top = m.top() + m.height() / 2 - 225;
        p->normal.right = p->normal.left + 670;
        p->normal.bottom = p->normal.top + 450;
        placement = *p;
    }
    // Load and Save do nothing, as the dialog reads and writes its placement and grid states by
    // key, in its constructor and in SaveState.
    void Load() override {}
    void Save() override {}
    void Reset() override
    {
        DeleteSection();
        Load();
    }

private:
    CImportHaverPrefManager() : CPrefManager("ImportHaverDlg") {}
};

// Grid items 1 to 16 show catalogue variables 2 to 17; item 0 the check.
const char *const SERIES_HEADERS[17] = {
    "",          "Haver File",   "Series",           "Description",        "Frequency",      "Start Date",
    "End Date",  "Magnitude",    "Decimal Precision", "Difference Type",   "AggType",        "Data Type",
    "Group",     "Primary Geo. Code", "Secondary Geo. Code", "Source",     "Source Description"};
// Indexed by grid column like SERIES_HEADERS, so the two tables must keep the same order and
// length.
const int SERIES_WIDTHS[17] = {18, 80, 70, 380, 70, 80, 80, 80, 100, 100, 80, 80, 80, 130, 130, 80, 220};
// Entry k - 3 belongs to grid column k, so "Description" is column 3 and "Source Description" is
// column 16. Columns 0 to 2 have no entry and cannot be hidden from the menu.
const char *const COLUMN_MENU[14] = {"Description",  "Frequency",     "Start Date",      "End Date",
                                     "Magnitude",    "Decimal Precision", "Difference Type", "AggType",
                                     "Data Type",    "Group",         "Primary Geography Code",
                                     "Secondary Geography Code", "Source", "Source Description"};

QString ui_ex(const char *key) { return gui_text_ui_ex(key); }

void error_box(QWidget *owner, const QString &text)
{
    gui_msgbox(GUI_MB_ERROR, owner, text.toUtf8().constData(), nullptr, nullptr);
}

// The Size cell: its text, ordered by the byte count.
class SizeItem : public QTableWidgetItem {
public:
    SizeItem(const QString &text, uint64_t bytes) : QTableWidgetItem(text), bytes_(bytes) {}
    // As texts "10" sorts before "9"; the byte counts give the true order. Against an item of
    // another class it falls back to the comparison of the texts.
    bool operator<(const QTableWidgetItem &o) const override
    {
        if (const auto *s = dynamic_cast<const SizeItem *>(&o)) return bytes_ < s->bytes_;
        return QTableWidgetItem::operator<(o);
    }

private:
    uint64_t bytes_;
};

// The text and the Return key go in separately. A line end inside the text would split the
// command, which is why folder names that hold one are refused before they get here.
void submit(const std::string &line)
{
    host_session_push_text(line.c_str());
    host_session_push_key('\r');
}

}  // namespace

// The series grid: a view of the catalogue through the row map; texts are
// made only for the cells drawn.
class HaverSeriesModel : public QAbstractTableModel {
public:
    // Keeps pointers to the catalogue and to the dialog's row map and owns neither. When the
    // dialog replaces the contents of the map it has to call reset_all(), or the view goes on with
    // the old row count.
    HaverSeriesModel(QObject *parent, dsa_store *cat, const std::vector<int64_t> *rows)
        : QAbstractTableModel(parent), cat_(cat), rows_(rows)
    {
    }
    // A valid parent means a cell, and the cells of a table have no children.
    int rowCount(const QModelIndex &p) const override { return p.isValid() ? 0 : static_cast<int>(rows_->size()); }
    int columnCount(const QModelIndex &p) const override { return p.isValid() ? 0 : 17; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || i.row() >= static_cast<int>(rows_->size())) return {};
        // The map turns a grid row into an observation number: with rows {3, 8}, grid row 1 shows
        // observation 8. Filtering changes this map and not the catalogue.
        const uint64_t obs = static_cast<uint64_t>((*rows_)[static_cast<size_t>(i.row())]);
        // The check column answers only for its check state. The model does not mark it as
        // checkable by the user; clicks in it are handled by eventFilter and ClickCheck.
        if (i.column() == 0) {
            if (role == Qt::CheckStateRole)
                return host_haver_catalogue_checked(cat_, obs) ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        // Grid column c shows variable c + 1, so column 3, Description, reads variable 4.
        if (role == Qt::DisplayRole) return QString::fromStdString(host_haver_catalogue_text(cat_, obs, i.column() + 1));
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < 17) return QString(SERIES_HEADERS[s]);
        return {};
    }
    void reset_all()
    {
        beginResetModel();
        endResetModel();
    }
    // Announces the check column alone, since a check changes no text. The max keeps the last row
    // from becoming -1 when the map is empty.
    void changed() { emit dataChanged(index(0, 0), index(std::max(0, rowCount({}) - 1), 0)); }

private:
    dsa_store *cat_;
    const std::vector<int64_t> *rows_;
};

// Builds the controls, then the catalogue and its model, then the saved layout, and loads the
// Haver library last. A failure returns early with its message shown; ready_ is set only on the
// last line, and haver_import_dialog_run does not open a dialog that is not ready.
HaverImportDialog::HaverImportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportHaverDlg"));
    setWindowTitle(ui_ex("IMPORT_HAVER_TITLE.WIN"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ui_ex("IMPORT_HAVER_LBL_DIRECTORY.WIN")), 0, 0, 1, 3);
    dir_ = new QLineEdit;
    dir_->setObjectName(QStringLiteral("directory"));
    grid->addWidget(dir_, 1, 0, 1, 2);
    auto *browse = new QPushButton(gui_text_ui_ex("BTN_BROWSE"));
    browse->setObjectName(QStringLiteral("browse"));
    grid->addWidget(browse, 1, 2);
    grid->addWidget(new QLabel(ui_ex("IMPORT_HAVER_LBL_HAVER_FILE.WIN")), 2, 0);
    dbs_ = new QTableWidget(0, 4);
    dbs_->setObjectName(QStringLiteral("databases"));
    dbs_->setHorizontalHeaderLabels({QString(), "Haver File", "Size", "Description"});
    dbs_->setColumnWidth(0, 20);
    dbs_->setColumnWidth(1, 120);
    dbs_->setColumnWidth(2, 80);
    dbs_->setColumnWidth(3, 380);
    dbs_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbs_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbs_->verticalHeader()->hide();
    // Section -1 means no sort column. It must be set before sorting is enabled, because that
    // sorts at once by the indicator.
    dbs_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    dbs_->setSortingEnabled(true);
    grid->addWidget(dbs_, 3, 0, 1, 3);
    load_ = new QPushButton(ui_ex("IMPORT_HAVER_BTN_LOAD.WIN"));
    load_->setObjectName(QStringLiteral("load"));
    grid->addWidget(load_, 4, 0, Qt::AlignLeft);
    series_label_ = new QLabel;
    series_label_->setObjectName(QStringLiteral("series_label"));
    grid->addWidget(series_label_, 5, 0);
    auto *frow = new QHBoxLayout;
    frow->addWidget(new QLabel(ui_ex("IMPORT_HAVER_LBL_FILTER.WIN")));
    filter_ = new QLineEdit;
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setMaxLength(79);   // the edit's 80-character buffer
    frow->addWidget(filter_, 1);
    grid->addLayout(frow, 6, 0, 1, 2);
    apply_ = new QPushButton(gui_text_ui_ex("BTN_APPLY"));
    apply_->setObjectName(QStringLiteral("apply"));
    grid->addWidget(apply_, 6, 2);
    series_ = new QTableView;
    series_->setObjectName(QStringLiteral("series"));
    series_->setSelectionBehavior(QAbstractItemView::SelectRows);
    series_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    series_->verticalHeader()->hide();
    series_->setContextMenuPolicy(Qt::CustomContextMenu);
    series_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    series_->horizontalHeader()->setSectionsClickable(true);
    series_->horizontalHeader()->setSortIndicatorShown(true);
    series_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->addWidget(series_, 7, 0, 1, 3);
    grid->setRowStretch(3, 1);
    grid->setRowStretch(7, 2);
    grid->setColumnStretch(1, 1);
    auto *brow = new QHBoxLayout;
    // The two blanks hold the place of the " *" with which OnOptions marks that options are set.
    options_btn_ = new QPushButton(ui_ex("IMPORT_HAVER_BTN_OPTIONS.WIN") + "  ");
    options_btn_->setObjectName(QStringLiteral("options"));
    brow->addWidget(options_btn_);
    brow->addStretch(1);
    auto *ok = new QPushButton(gui_text_ui_ex("BTN_OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(gui_text_ui_ex("BTN_CANCEL"));
    cancel->setObjectName(QStringLiteral("cancel"));
    brow->addWidget(ok);
    brow->addWidget(cancel);
    grid->addLayout(brow, 8, 0, 1, 3);
    SetSeriesLabel("IMPORT_HAVER_LBL_SERIES_INFO.WIN");

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(load_, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(options_btn_, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Compares with the filter in force, so typing the old text again disables Apply.
    connect(filter_, &QLineEdit::textChanged, this,
            [this](const QString &t) { apply_->setEnabled(t.toStdString() != applied_filter_); });
    // Load becomes available through a click in a database's check box.
    connect(dbs_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        // Checking and unchecking both count. ListDatabases blocks the table's signals while it
        // fills the rows, so this answers to the user and not to the filling.
        if (it->column() == 0) load_->setEnabled(true);
    });
    // The view's own sorting stays off: a click on a header only moves the indicator, and
    // SortSeries then sorts the catalogue.
    connect(series_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int c, Qt::SortOrder o) { SortSeries(c, o == Qt::AscendingOrder); });
    connect(series_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!series_->indexAt(p).isValid()) return;
        QMenu m;
        QAction *all = m.addAction(QStringLiteral("Check All"));
        QAction *none = m.addAction(QStringLiteral("Uncheck All"));
        // exec() gives null when the menu is dismissed, which matches neither action and leaves
        // the checks as they are.
        QAction *got = m.exec(series_->viewport()->mapToGlobal(p));
        if (got == all) CheckShown(true);
        else if (got == none) CheckShown(false);
    });
    connect(series_->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu m;
        for (int k = 3; k <= 16; ++k) {
            QAction *a = m.addAction(QString(COLUMN_MENU[k - 3]));
            a->setCheckable(true);
            a->setChecked(!series_->isColumnHidden(k));
            a->setData(k);
        }
        if (QAction *got = m.exec(series_->horizontalHeader()->mapToGlobal(p))) ToggleSeriesColumn(got->data().toInt());
    });
    // Mouse events over the cells go to the viewport and not to the table view, so the filter has
    // to sit there.
    series_->viewport()->installEventFilter(this);

    // The catalogue and its variables.
    cat_ = host_haver_catalogue_new();
    if (!cat_) {
        gui_dialog_message_box(this, "Unable to allocate memory for series preview.", "Unable to allocate memory", 0x10);
        return;
    }
    if (!host_haver_catalogue_create_vars(cat_)) {
        gui_dialog_message_box(this, "Unable to allocate memory for series preview.",
                               "Unable to allocate memory for variables", 0x10);
        // The pointer is cleared after the free because the destructor tests it and would
        // otherwise free the catalogue a second time.
        host_haver_catalogue_free(cat_);
        cat_ = nullptr;
        return;
    }
    model_ = new HaverSeriesModel(this, cat_, &rows_);
    series_->setModel(model_);
    for (int c = 0; c < 17; ++c) {
        series_->setColumnWidth(c, SERIES_WIDTHS[c]);
        // Columns 0 to 6 show at first and 7 to 16 are hidden. This becomes the default layout,
        // which a saved one may replace.
        series_->setColumnHidden(c, c >= 7);
    }
    // Grid layouts: the built ones as defaults, then the saved ones.
    CImportHaverPrefManager &pm = CImportHaverPrefManager::Instance();
    // The defaults have to be stored while the grids are still as built; after LoadReportState
    // they would hold the user's layout.
    pm.SaveReportDefaults(dbs_->horizontalHeader(), "ImportHaverCtrl1DefaultState");
    pm.SaveReportDefaults(series_->horizontalHeader(), "ImportHaverCtrl2DefaultState");
    if (!pm.LoadReportState(dbs_->horizontalHeader(), "ImportHaverCtrl1State"))
        pm.LoadReportDefaults(dbs_->horizontalHeader(), "ImportHaverCtrl1DefaultState");
    if (!pm.LoadReportState(series_->horizontalHeader(), "ImportHaverCtrl2State"))
        pm.LoadReportDefaults(series_->horizontalHeader(), "ImportHaverCtrl2DefaultState");
    // A saved sort is not applied again.
    {
        // Without the blocker the change of indicator would go to SortSeries. The database grid
        // needs none, as it has no rows yet.
        QSignalBlocker b(series_->horizontalHeader());
        series_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        dbs_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    // Comes after the saved layout is loaded, since the filter is given the visible columns.
    RefreshSeries();
    gui_placement p;
    pm.SetDefaults(&p);
    pm.LoadPlacement("WinPlacement", p, &p);
    gui_placement_apply(this, p);

    // Both codes end the constructor before ready_ is set, so the user sees the message and the
    // dialog does not open.
    const int rc = host_haver_library_load();
    if (rc == -1 || rc == -2) {
        error_box(this, ui_ex(rc == -1 ? "IMPORT_HAVER_MSGBOX_DLL_NOT_FOUND.WIN"
                                       : "IMPORT_HAVER_MSGBOX_DLLFUNCT_NOT_FOUND.WIN"));
        SaveState();
        return;
    }
    const char *hd = host_haver_folder();
    struct stat st;
    // A folder that is empty, missing or not a directory is passed over without a message; the
    // grid stays empty until the user browses.
    if (hd[0] && stat(hd, &st) == 0 && S_ISDIR(st.st_mode)) ListDatabases(hd);
    // ListDatabases enables Load as soon as it finds a database. At the start nothing is checked,
    // so it is disabled again until a check box is clicked.
    load_->setEnabled(false);
    apply_->setEnabled(false);
    ready_ = true;
}

// The view goes on living until the base class deletes the children, so it is parted from the
// model before the catalogue behind that model is freed. cat_ is null if the constructor could not
// make it.
HaverImportDialog::~HaverImportDialog()
{
    series_->setModel(nullptr);
    if (cat_) host_haver_catalogue_free(cat_);
    host_haver_close_database();
}

void HaverImportDialog::SetSeriesLabel(const char *key) { series_label_->setText(ui_ex(key)); }

// Adds rows to those already in the table; a caller that wants a fresh list empties it first, as
// OnBrowse does.
void HaverImportDialog::ListDatabases(const std::string &dir_in)
{
    const std::string dir = host_haver_trim(dir_in);
    dir_->setText(QString::fromStdString(dir));
    // getenv gives null when the variable is not set, and the value is passed on in that form.
    const char *par = std::getenv("DLXPAR");
    const std::vector<haver_db_entry> list = host_haver_list_databases(dir, par);
    QSignalBlocker b(dbs_);
    // With sorting on, setting a cell could move the new row, and the next setItem(r, ...) would
    // then write into another database's row.
    dbs_->setSortingEnabled(false);
    for (const haver_db_entry &e : list) {
        QApplication::processEvents();
        const int r = dbs_->rowCount();
        dbs_->insertRow(r);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Unchecked);
        dbs_->setItem(r, 0, check);
        dbs_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(e.name)));
        // Sorting the Size column orders by the byte count.
        dbs_->setItem(r, 2, new SizeItem(QString::fromStdString(e.size_text), e.bytes));
        dbs_->setItem(r, 3, new QTableWidgetItem(QString::fromStdString(e.description)));
    }
    // Sorts the finished list by the current indicator, so a column the user has chosen still
    // orders the databases of a new folder.
    dbs_->setSortingEnabled(true);
    if (!list.empty()) load_->setEnabled(true);
}

// Cancelling the file dialog or picking a refused folder returns before anything is cleared, so
// the old list and series stay.
void HaverImportDialog::OnBrowse()
{
    file_dialog_request req;
    req.owner = this;
    req.folder = true;
    req.initial_folder = dir_->text().toStdString();
    file_dialog_answer ans;
    file_dialog_show(req, &ans);
    if (!ans.accepted) return;
    // A folder whose name holds a line end cannot go into the command line.
    if (ans.path.empty() || ans.path.find_first_of("\r\n") != std::string::npos) {
        error_box(this, QStringLiteral("cannot mapped to a local or network directory."));
        return;
    }
    if (cat_) host_haver_catalogue_clear(cat_);
    dbs_->setRowCount(0);
    // rows_ still holds observation numbers of the catalogue just cleared, so it is rebuilt before
    // the grid is used again.
    RefreshSeries();
    ListDatabases(ans.path.substr(0, 5285));
}

void HaverImportDialog::OnLoad()
{
    if (!cat_) return;
    // Apply may be enabled for a filter text not yet applied; that state is put back after the
    // load.
    const bool apply_was = apply_->isEnabled();
    load_->setEnabled(false);
    apply_->setEnabled(false);
    series_->setEnabled(false);
    SetSeriesLabel("IMPORT_HAVER_LBL_SERIES_INFO_LOADING.WIN");
    std::vector<std::string> checked;
    // Name and check are read from the same table row, so the order the user has sorted by does
    // not matter.
    for (int r = 0; r < dbs_->rowCount(); ++r)
        if (dbs_->item(r, 0)->checkState() == Qt::Checked) checked.push_back(dbs_->item(r, 1)->text().toStdString());
    const haver_load_result rc = host_haver_catalogue_load(cat_, dir_->text().toStdString(), checked);
    if (rc == HAVER_LOAD_FAILED)
        gui_dialog_message_box(this, "Unable to allocate memory for series preview.", "Unable to allocate memory", 0x10);
    if (rc != HAVER_LOAD_OK) return;   // the grid stays disabled until a Load succeeds
    // The reset in RefreshSeries loses the scroll position, so the top row is noted first; it is
    // -1 for an empty grid. If row 40 was on top and 10 rows remain, the grid scrolls to row 9.
    const int top = series_->rowAt(0);
    RefreshSeries();
    if (top >= 0) series_->scrollTo(model_->index(std::min(top, model_->rowCount({}) - 1), 0), QAbstractItemView::PositionAtTop);
    SetSeriesLabel("IMPORT_HAVER_LBL_SERIES_INFO.WIN");
    series_->setEnabled(true);
    apply_->setEnabled(apply_was);
}

// Gives catalogue variables and not grid columns: with columns 1, 2 and 3 visible the result is 2,
// 3, 4. The check column is left out.
std::vector<int> HaverImportDialog::VisibleColumns() const
{
    std::vector<int> v;
    for (int c = 1; c <= 16; ++c)
        if (!series_->isColumnHidden(c)) v.push_back(c + 1);
    return v;
}

// Rebuilds the row map as a whole. It has to run after anything that changes the catalogue's rows
// or order, the applied filter or the visible columns.
void HaverImportDialog::RefreshSeries()
{
    if (!cat_ || !model_) return;
    std::vector<int64_t> rows;
    // Uses the applied filter and not the text in the field, so typed text has no effect here
    // until Apply is pressed.
    if (!host_haver_catalogue_filter(cat_, applied_filter_, VisibleColumns(), &rows)) {
        error_box(this, QStringLiteral("Unable to allocate memory for dialog."));
        rows.clear();
    }
    // The filter writes 1-based observation numbers.
    model_->reset_all();
    rows_ = std::move(rows);
    // The view counted the old rows at the first reset; this second one makes it read the new map.
    model_->reset_all();
}

void HaverImportDialog::OnApply()
{
    const bool load_was = load_->isEnabled();
    load_->setEnabled(false);
    series_->setEnabled(false);
    // Above 10000 rows the label changes and events are processed once, so that it is painted
    // before the filter blocks the window. With exactly 10000 rows this is skipped.
    if (cat_ && host_haver_catalogue_rows(cat_) > 10000) {
        SetSeriesLabel("IMPORT_HAVER_LBL_SERIES_INFO_FILTERING.WIN");
        QApplication::processEvents();
    }
    const std::string t = filter_->text().toStdString();
    if (t != applied_filter_) {
        applied_filter_ = t;
        RefreshSeries();
    }
    SetSeriesLabel("IMPORT_HAVER_LBL_SERIES_INFO.WIN");
    // Load returns to its earlier state, but Apply ends disabled, since the field and the filter
    // in force now agree.
    load_->setEnabled(load_was);
    series_->setEnabled(true);
    apply_->setEnabled(false);
}

// Goes through the row map, so series hidden by the filter keep the checks they have.
void HaverImportDialog::CheckShown(bool on)
{
    if (!cat_) return;
    for (int64_t obs : rows_) host_haver_catalogue_set_checked(cat_, static_cast<uint64_t>(obs), on);
    model_->changed();
}

// The clicked row decides the new state, and a selection that includes it takes that state as a
// whole; its rows are not flipped one by one. With rows 2, 3 and 4 selected and only 3 checked, a
// click on 2 checks all three, and a click on 3 unchecks all three. A row outside the selection
// changes alone.
void HaverImportDialog::ClickCheck(int r)
{
    if (!cat_ || r < 0 || r >= static_cast<int>(rows_.size())) return;
    const uint64_t obs = static_cast<uint64_t>(rows_[static_cast<size_t>(r)]);
    const int now = host_haver_catalogue_checked(cat_, obs) ? 0 : 1;
    QItemSelectionModel *sel = series_->selectionModel();
    if (sel->isRowSelected(r, {})) {
        for (const QModelIndex &i : sel->selectedRows())
            host_haver_catalogue_set_checked(cat_, static_cast<uint64_t>(rows_[static_cast<size_t>(i.row())]), now);
    } else {
        host_haver_catalogue_set_checked(cat_, obs, now);
    }
    model_->changed();
}

void HaverImportDialog::ToggleSeriesColumn(int c)
{
    if (c < 3 || c > 16) return;
    series_->setColumnHidden(c, !series_->isColumnHidden(c));
    // The filter is given the visible columns, so showing or hiding one can change which rows
    // match.
    RefreshSeries();
}

// The range test also stops -1, the section of an indicator that marks no column. The sort moves
// the catalogue's own rows, so the map is stale until RefreshSeries has run.
void HaverImportDialog::SortSeries(int c, bool ascending)
{
    if (!cat_ || c < 0 || c > 16) return;
    const bool load_was = load_->isEnabled(), apply_was = apply_->isEnabled();
    load_->setEnabled(false);
    apply_->setEnabled(false);
    SetSeriesLabel("IMPORT_HAVER_LBL_SERIES_INFO_SORTING.WIN");
    // Ties keep their order, reversed for a descending sort.
    host_haver_catalogue_sort(cat_, c + 1, ascending);
    RefreshSeries();
    SetSeriesLabel("IMPORT_HAVER_LBL_SERIES_INFO.WIN");
    load_->setEnabled(load_was);
    apply_->setEnabled(apply_was);
}

bool HaverImportDialog::eventFilter(QObject *o, QEvent *e)
{
    // A press in the check-box column toggles before the view changes the
    // selection, so that a selected block is checked together.
    const QEvent::Type t = e->type();
    if (o == series_->viewport() &&
        (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::MouseButtonRelease)) {
        auto *me = static_cast<QMouseEvent *>(e);
        // The event position is in viewport coordinates, which is what indexAt expects.
        const QModelIndex i = series_->indexAt(me->position().toPoint());
        if (me->button() == Qt::LeftButton && i.isValid() && i.column() == 0) {
            // Releases and double clicks in the column are swallowed without a toggle, so the view
            // does not act on them and a double click toggles once.
            if (t == QEvent::MouseButtonPress) ClickCheck(i.row());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The options dialog works on the member itself, and the text is rebuilt from it however that
// dialog was closed. accept() later adds this text to the command.
void HaverImportDialog::OnOptions()
{
    HaverOptionsDialog d(this, &options);
    d.exec();
    options_text = host_haver_options_text(options);
    options_btn_->setText(ui_ex("IMPORT_HAVER_BTN_OPTIONS.WIN") + (options_text.empty() ? "  " : " *"));
}

// Each refusal returns without calling QDialog::accept, so the dialog stays open for a correction.
// All the tests and questions come before the first submit, so a refused import sends no command.
void HaverImportDialog::accept()
{
    if (!cat_) return;
    // A database or series name the series list cannot carry as itself (a
    // file named with a blank, a quote or a backquote) is refused before
    // any question: the list has no quoted form.
    if (const std::string bad = host_haver_series_unsafe_name(cat_); !bad.empty()) {
        gui_unquotable_text_box(this, bad);
        return;
    }
    // 1. The data in memory.
    std::string part;
    // Changed data and unchanged data bring different questions, but both add " clear" on a yes.
    // With no observations and no variables in memory there is no question and no " clear".
    if (host_data_changed()) {
        if (!gui_confirm_lose_changed_data(this)) return;
        part = " clear";
    } else if (host_data_nobs() > 0 || host_data_nvars() > 0) {
        if (!gui_confirm_replace_data(this)) return;
        part = " clear";
    }
    part += options_text.substr(0, 170);
    // 3-8. The series list within the command-line limit.
    const int64_t maxvar = host_data_maxvar();
    // The limit grows with the number of variables allowed: a maxvar of 5000 gives 645000 + 216 -
    // 200 = 645016. The cast keeps the product in 64 bits.
    const int64_t limit = static_cast<int64_t>(129) * maxvar + 216 - 200;
    std::string series;
    const haver_series_rc rc = host_haver_series_text(cat_, maxvar, limit, &series);
    RefreshSeries();   // the sort by File moved the rows the map names
    switch (rc) {
    case HAVER_SERIES_OK: break;
    case HAVER_SERIES_TOO_LONG: error_box(this, QStringLiteral("import haver command too long.")); return;
    case HAVER_SERIES_TOO_MANY: error_box(this, ui_ex("IMPORT_HAVER_MSGBOX_TOO_MANY_SERIES.WIN")); return;
    case HAVER_SERIES_NONE: error_box(this, ui_ex("IMPORT_HAVER_MSGBOX_SERIES_NOT_SELECTED.WIN")); return;
    }
    // 9. The folder, only when it changed; quoted so that `"`, `$` and
    // backquotes reach the setting as typed.
    const std::string dir = dir_->text().toUtf8().toStdString().substr(0, 5286);
    if (dir != host_haver_folder()) {
        std::string line;
        // A result other than 0 means that no command could be made. The folder name is searched
        // for a line end only to pick the fitting message.
        if (host_haver_dir_command(dir, &line) != 0) {
            if (host_haver_trim(dir).find_first_of("\r\n") != std::string::npos)
                error_box(this, QStringLiteral("cannot mapped to a local or network directory."));
            else
                gui_unquotable_text_box(this, host_haver_trim(dir));
            return;
        }
        // Sent before the import line, so that the session has the new folder when it comes to the
        // import.
        submit(line);
    }
    // 10. The command.
    std::string line = "import haver" + series;
    // part begins with its own blank, so " clear" gives ", clear" after the series. An empty part
    // adds no comma.
    if (!part.empty()) line += "," + part.substr(0, 140);
    submit(line);
    SaveState();
    QDialog::accept();
}

// Escape and the window's close button come here as well, so the placement and column layout are
// kept on every cancel.
void HaverImportDialog::reject()
{
    SaveState();
    QDialog::reject();
}

// The keys have to match those the constructor loads. It runs while the dialog still exists, as it
// reads the placement and the headers from the live widgets.
void HaverImportDialog::SaveState()
{
    CImportHaverPrefManager &pm = CImportHaverPrefManager::Instance();
    pm.SavePlacement("WinPlacement", gui_placement_of(this));
    pm.SaveReportState(dbs_->horizontalHeader(), "ImportHaverCtrl1State");
    pm.SaveReportState(series_->horizontalHeader(), "ImportHaverCtrl2State");
}

void haver_import_dialog_run(QWidget *parent)
{
    HaverImportDialog d(parent ? parent : gui_main_frame());
    // The constructor has already told the user what failed, so this returns without a message of
    // its own.
    if (!d.ready()) return;
    gui_modal_windows(&d, 1, 1);
    d.exec();
    // Takes back the call made before exec(), so the two must stay paired if a return is added
    // between them.
    gui_modal_windows(&d, 0, 1);
}

// Sets two entry points: the frame's operation opens the dialog over the main window, and the
// host's hook goes to gui_import_haver_dialog.
void haver_import_install()
{
    gui_frame_ops.import_haver_dialog = [] { haver_import_dialog_run(nullptr); };
    host_dlg_hooks().import_haver = gui_import_haver_dialog;
}
