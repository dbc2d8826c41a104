// The options dialog of the "Import Haver" dialog: the date range (and
// whether the series must lie within it), the time variable, the missing
// value code, the variable case and the aggregation method. It edits its
// owner's option values; OK checks them first.
#pragma once
#include <QDialog>

#include "include/korva/host/haver.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class HaverOptionsDialog : public QDialog {
public:
    HaverOptionsDialog(QWidget *parent, haver_options *values);
    void accept() override;
    // Empties the dates, the time variable and the missing value (also in
    // the owner's values at once) and selects the case of importcase.
    void OnReset();

private:
    void OnDateChange();
    haver_options *values_;
    QLineEdit *start_, *end_, *tvar_, *missing_;
    QCheckBox *within_;
    QComboBox *case_, *agg_;
};
