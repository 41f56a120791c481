#include "widgets/day_grid.h"

#include "core/theme/app_colors.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>

namespace kelvora {

DayGrid::DayGrid(DaySpan bounds, QDate current, QWidget* parent)
    : QCalendarWidget(parent)
{
    setDateRange(bounds.first, bounds.last);
    setSelectedDate(current); // clamped into the range
    // The grid of days is a view inside the calendar; it takes the keys before the calendar would.
    if (auto* days = findChild<QAbstractItemView*>())
        days->installEventFilter(this);
    // A click picks its day; Enter, and the second press of a double click, activate the day.
    connect(this, &QCalendarWidget::clicked, this, &DayGrid::dayPicked);
    connect(this, &QCalendarWidget::activated, this, &DayGrid::dayPicked);
}

void DayGrid::markSpan(DaySpan span)
{
    if (span == m_marked)
        return;
    m_marked = span;
    updateCells();
}

bool DayGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        if (press->key() == Qt::Key_Space && !press->isAutoRepeat() && press->modifiers() == Qt::NoModifier) {
            Q_EMIT dayPicked(selectedDate());
            return true;
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void DayGrid::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const bool ends = date.isValid() && (date == m_marked.first || date == m_marked.last);
    const bool between = m_marked.isComplete() && date > m_marked.first && date < m_marked.last;
    if (!ends && !between) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    painter->save();
    painter->fillRect(rect, ends ? AppColors::primary : AppColors::highlight);
    if (date == selectedDate()) {
        // The keyboard's day stays visible inside a picked span.
        painter->setPen(QPen(AppColors::primaryDark, 2));
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    painter->setPen(ends ? AppColors::white : AppColors::text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

} // namespace kelvora
