/*
 * Offers a date and a time dialog that hand their result to a callback instead of blocking the
 * caller. The static open functions create the dialog, connect the callback to accepted and show
 * it; the dialog deletes itself once closed. Cancel or Escape ends in reject, so the callback is
 * not called then. Both constructors put their editor in a column and leave the button row to
 * addPickerActions.
 */
#include "features/hms/widgets/hms_pickers.h"

#include "features/hms/widgets/hms_form_parts.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// "Cancel" and "OK" under the content; OK is the default button, so Enter confirms and Escape cancels.
void addPickerActions(QDialog* dialog, QVBoxLayout* column, const QString& prefix)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), prefix + QStringLiteral("Cancel"), dialog);
    QPushButton* ok = hmsPrimaryButton(QStringLiteral("OK"), prefix + QStringLiteral("Ok"), dialog);
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}

// A time field on the 12-hour clock whose "A" and "P" set the half of the day at once. Qt's own field
// takes "A" as the start of a longer text, leaves the time as it was, and a field closed then read
// another time than the one typed.
class TypedTimeEdit : public QTimeEdit {
public:
    using QTimeEdit::QTimeEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool am = event->key() == Qt::Key_A, pm = event->key() == Qt::Key_P;
        // Shift may be held, for a capital letter, but any other modifier goes to the base class,
        // so that Ctrl+A keeps its usual meaning.
        if ((am || pm) && currentSection() == QDateTimeEdit::AmPmSection && !(event->modifiers() & ~Qt::ShiftModifier)) {
            // Takes in digits typed but not yet committed, so the time read next is the one on
            // screen.
            interpretText();
            const QTime t = time();
            // The remainder drops the old half of the day before the new one is added: 9:15 with P
            // gives 9 + 12 = 21:15, 12:30 with A gives 0:30, and 12:30 with P stays 12:30.
            setTime(QTime(t.hour() % 12 + (pm ? 12 : 0), t.minute()));
            // Stays on the AM/PM part, so the other letter can correct the choice at once.
            setCurrentSection(QDateTimeEdit::AmPmSection);
            event->accept();
            return;
        }
        QTimeEdit::keyPressEvent(event);
    }
};

} // namespace

HmsDatePicker::HmsDatePicker(QDate first, QDate last, QDate shown, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hmsDatePicker"));
    setWindowTitle(QStringLiteral("Select Date"));
    auto* column = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("hmsDatePickerCalendar"));
    // The range is set before the selection, so the shown date meets the final limits.
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    column->addWidget(m_calendar);
    addPickerActions(this, column, QStringLiteral("hmsDatePicker"));
    // Activating a day, by a double click or Enter, confirms without the OK button.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

HmsDatePicker* HmsDatePicker::open(QWidget* parent, QDate first, QDate last, QDate shown, std::function<void(QDate)> picked)
{
    auto* picker = new HmsDatePicker(first, last, shown, parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The deletion on close is deferred, so the picker still exists when this runs. The callback
    // must not be empty, since calling an empty std::function throws.
    connect(picker, &QDialog::accepted, picker, [picker, picked = std::move(picked)] { picked(picker->calendar()->selectedDate()); });
    // Qualified because the static open hides QDialog's own. It returns at once, with the dialog
    // modal to its parent's window.
    picker->QDialog::open();
    return picker;
}

HmsTimePicker::HmsTimePicker(QTime shown, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hmsTimePicker"));
    setWindowTitle(QStringLiteral("Select Time"));
    auto* column = new QVBoxLayout(this);
    m_time = new TypedTimeEdit(shown, this);
    m_time->setObjectName(QStringLiteral("hmsTimePickerTime"));
    m_time->setDisplayFormat(QStringLiteral("hh:mm AP"));
    m_time->setStyleSheet(hmsFieldStyle());
    column->addWidget(m_time);
    addPickerActions(this, column, QStringLiteral("hmsTimePicker"));
}

QTime HmsTimePicker::pickedTime()
{
    // Commits text still being edited, so the result is what the field shows even when its last
    // section was not left.
    m_time->interpretText();
    return m_time->time();
}

HmsTimePicker* HmsTimePicker::open(QWidget* parent, QTime shown, std::function<void(QTime)> picked)
{
    auto* picker = new HmsTimePicker(shown, parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, picker, [picker, picked = std::move(picked)] { picked(picker->pickedTime()); });
    picker->QDialog::open();
    return picker;
}

} // namespace kelvora
