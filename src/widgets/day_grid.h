#pragma once

// The month grid every day picker shows: days between two bounds, opening on a given day (clamped into
// the bounds), and optionally a span of days painted as picked (a range's first and last day in the
// accent colour, the days between them tinted).

#include <QCalendarWidget>
#include <QDate>

namespace kelvora {

// Two days, both included; either may be unset while a range is being picked.
struct DaySpan {
    QDate first;
    QDate last;

    bool isComplete() const { return first.isValid() && last.isValid(); }
    friend bool operator==(const DaySpan&, const DaySpan&) = default;
};

class DayGrid : public QCalendarWidget {
    Q_OBJECT
public:
    DayGrid(DaySpan bounds, QDate current, QWidget* parent = nullptr);

    // Days painted as picked: `first` alone while the last day is not yet picked; none when unset.
    void markSpan(DaySpan span);
    DaySpan markedSpan() const { return m_marked; }

Q_SIGNALS:
    // A day was picked with one click, or with Enter, Return or Space on the keyboard's day; a double
    // click is two picks of the same day.
    void dayPicked(QDate day);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DaySpan m_marked;
};

} // namespace kelvora
