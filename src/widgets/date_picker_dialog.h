#pragma once

// Picking one day between two bounds, starting at a given day (clamped into the bounds). Only a
// confirmed day (OK, Enter or a double click on a day) is handed on; cancelling changes nothing.

#include "widgets/day_grid.h"

#include <QDialog>

#include <functional>

namespace kelvora {

class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    using Bounds = DaySpan;

    DatePickerDialog(QDate current, Bounds bounds, std::function<void(QDate)> picked, QWidget* parent = nullptr);

    // Opens a picker that deletes itself when closed.
    static DatePickerDialog* launch(QDate current, Bounds bounds, std::function<void(QDate)> picked, QWidget* parent);

    DayGrid* calendar() const { return m_calendar; }

protected:
    // Names the calendar and the two buttons with `prefix` ("Calendar", "Ok", "Cancel" appended).
    void nameParts(const QString& prefix);

private:
    DayGrid* m_calendar = nullptr;
};

} // namespace kelvora
