#pragma once

// The bill's date picker behind the calendar button ("Backdate Invoice"): any day from 1 January 2000
// to today, starting at the bill's date. Only a confirmed day is handed on; cancelling changes nothing.

#include "widgets/date_picker_dialog.h"

namespace kelvora {

class BackdatePicker : public DatePickerDialog {
    Q_OBJECT
public:
    static QDate firstDay() { return QDate(2000, 1, 1); }

    BackdatePicker(QDate current, std::function<void(QDate)> picked, QWidget* parent = nullptr);

    // Opens a picker that deletes itself when closed.
    static BackdatePicker* launch(QDate current, std::function<void(QDate)> picked, QWidget* parent);
};

} // namespace kelvora
