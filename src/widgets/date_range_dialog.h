#pragma once

// Picking a range of days between two bounds. The first day picked (a click, or Enter or Space on the
// keyboard's day) starts the range and the next one ends it; a day before the start moves the start
// instead. With the range complete the focus moves to OK, so Enter confirms it. Only a confirmed range
// is handed on, both days at the start of their day; cancelling (Cancel, Escape) changes nothing.
// An initial range, when given, is shown picked and the grid opens on its first day.

#include "widgets/day_grid.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kelvora {

class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    using Picked = std::function<void(QDate first, QDate last)>;

    DateRangeDialog(DaySpan bounds, std::optional<DaySpan> initial, Picked picked, QWidget* parent = nullptr);

    // Opens a picker that deletes itself when closed.
    static DateRangeDialog* launch(DaySpan bounds, std::optional<DaySpan> initial, Picked picked, QWidget* parent);

    // The range as picked so far (the last day unset while it is being picked).
    DaySpan range() const { return m_range; }
    // Picks a day as a click or Enter on it would (a day outside the bounds is ignored).
    void pickDay(QDate day);

    DayGrid* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    QLabel* summary() const { return m_summary; }

private:
    void showRange();

    DaySpan m_bounds;
    DaySpan m_range;
    DayGrid* m_grid = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace kelvora
