#pragma once

// The front desk's date and time pickers: a calendar between a first and a last date, and a time of
// day, each in a small dialog that calls back with the choice (nothing when cancelled). The time is
// typed as it reads: the hour's and the minutes' digits as typed, then "A" or "P" for the half of the day.

#include <QDate>
#include <QDialog>
#include <QTime>

#include <functional>

class QCalendarWidget;
class QTimeEdit;

namespace kelvora {

class HmsDatePicker : public QDialog {
    Q_OBJECT
public:
    HmsDatePicker(QDate first, QDate last, QDate shown, QWidget* parent);
    QCalendarWidget* calendar() const { return m_calendar; }

    // Opens the picker (deleted once closed); `picked` runs with the chosen date on "OK" or Enter.
    static HmsDatePicker* open(QWidget* parent, QDate first, QDate last, QDate shown, std::function<void(QDate)> picked);

private:
    QCalendarWidget* m_calendar;
};

class HmsTimePicker : public QDialog {
    Q_OBJECT
public:
    HmsTimePicker(QTime shown, QWidget* parent);
    QTimeEdit* timeEdit() const { return m_time; }
    // The time as the field shows it, a section still being typed included ("1:05 PM" after a lone 1).
    QTime pickedTime();

    static HmsTimePicker* open(QWidget* parent, QTime shown, std::function<void(QTime)> picked);

private:
    QTimeEdit* m_time;
};

} // namespace kelvora
