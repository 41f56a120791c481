/*
 * Lets the user pick a first and a last day in one calendar and passes both to a callback. m_range
 * holds the choice and is empty, has a first day only, or is complete. A picked day goes to
 * pickDay, which moves m_range from one of these states to the next, and then showRange brings the
 * marked days, the OK button and the summary in line with it. OK closes the dialog before the
 * range is handed on.
 */
#include "widgets/date_range_dialog.h"

#include "core/clock.h"
#include "core/date_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

QDate clamped(QDate day, DaySpan bounds)
{
    // std::clamp requires that bounds.first is not after bounds.last, so the bounds must be passed
    // in order.
    return std::clamp(day, bounds.first, bounds.last);
}

// The initial range inside the bounds, its days in order; none unless both days are given.
DaySpan startingRange(std::optional<DaySpan> initial, DaySpan bounds)
{
    if (!initial || !initial->isComplete())
        return {};
    // With bounds of 1 to 31 March, a range from 20 March to 5 February is clamped to 20 March and
    // 1 March, then swapped to 1 to 20 March. A range wholly before the bounds shrinks to the
    // first bound twice.
    QDate first = clamped(initial->first, bounds);
    QDate last = clamped(initial->last, bounds);
    if (last < first)
        std::swap(first, last);
    return {first, last};
}

} // namespace

DateRangeDialog::DateRangeDialog(DaySpan bounds, std::optional<DaySpan> initial, Picked picked, QWidget* parent)
    : QDialog(parent)
    , m_bounds(bounds)
    , m_range(startingRange(initial, bounds))
{
    setObjectName(QStringLiteral("dateRange"));
    setWindowTitle(QStringLiteral("Select Date Range"));
    auto* column = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("dateRangeSummary"));
    m_summary->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(m_summary);
    m_grid = new DayGrid(bounds, m_range.first.isValid() ? m_range.first : Clock::today(), this);
    m_grid->setObjectName(QStringLiteral("dateRangeCalendar"));
    column->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("dateRangeOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("dateRangeCancel"));
    column->addWidget(buttons);

    connect(m_grid, &DayGrid::dayPicked, this, &DateRangeDialog::pickDay);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this, picked = std::move(picked)] {
        if (!m_range.isComplete())
            return;
        // Copied before accept, as the dialog that owns m_range may be gone by the time the
        // callback has run.
        const DaySpan range = m_range;
        const auto hand = picked;
        accept();
        if (hand)
            hand(range.first, range.last);
    });
    // Comes after the widgets are made, because showRange uses the summary, the grid and the OK
    // button.
    showRange();
    m_grid->setFocus();
}

void DateRangeDialog::pickDay(QDate day)
{
    // A day outside the bounds leaves the range and the display as they were.
    if (!day.isValid() || day < m_bounds.first || day > m_bounds.last)
        return;
    // Picking the 10th and then the 14th gives 10 to 14, and a further pick of the 20th starts
    // anew from there. With only the 10th picked, the 5th replaces it as first day, while the 10th
    // again makes a range of one day.
    if (!m_range.first.isValid() || m_range.isComplete())
        m_range = {day, {}};
    else if (day < m_range.first)
        m_range.first = day;
    else
        m_range.last = day;
    showRange();
    // With the focus on OK, Enter confirms the finished range.
    if (m_range.isComplete())
        m_ok->setFocus();
}

void DateRangeDialog::showRange()
{
    m_grid->markSpan(m_range);
    m_ok->setEnabled(m_range.isComplete());
    if (m_range.isComplete())
        m_summary->setText(displayDate(m_range.first) + QStringLiteral(" - ") + displayDate(m_range.last));
    else if (m_range.first.isValid())
        m_summary->setText(displayDate(m_range.first) + QStringLiteral(" - pick the last day"));
    else
        m_summary->setText(QStringLiteral("Pick the first day"));
}

DateRangeDialog* DateRangeDialog::launch(DaySpan bounds, std::optional<DaySpan> initial, Picked picked,
                                         QWidget* parent)
{
    auto* dialog = new DateRangeDialog(bounds, initial, std::move(picked), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace kelvora
