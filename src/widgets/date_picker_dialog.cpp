/*
 * Shows a calendar for a span of days and passes the chosen day to a callback after accepting the
 * dialog. The OK button and the calendar's activated signal run the same handler, while Cancel
 * only rejects. A picker made by launch deletes itself on closing; one made with the constructor
 * alone is left to its owner or parent.
 */
#include "widgets/date_picker_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

DatePickerDialog::DatePickerDialog(QDate current, Bounds bounds, std::function<void(QDate)> picked, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Date"));
    auto* column = new QVBoxLayout(this);
    m_calendar = new DayGrid(bounds, current, this);
    column->addWidget(m_calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    nameParts(QStringLiteral("datePicker"));
    setObjectName(QStringLiteral("datePicker"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto choose = [this, picked = std::move(picked)] {
        const QDate day = m_calendar->selectedDate();
        // Day and callback are copied to locals first, since accepting may lead to the end of the
        // dialog that holds them.
        const auto hand = picked;
        accept();
        if (hand && day.isValid())
            hand(day);
    };
    connect(buttons, &QDialogButtonBox::accepted, this, choose);
    connect(m_calendar, &QCalendarWidget::activated, this, choose); // Enter or a double click on a day
}

// Needs the calendar and the button box to exist already. Calling it again replaces the earlier
// names, so a subclass can set its own prefix after this constructor has run.
void DatePickerDialog::nameParts(const QString& prefix)
{
    m_calendar->setObjectName(prefix + QStringLiteral("Calendar"));
    auto* buttons = findChild<QDialogButtonBox*>();
    buttons->button(QDialogButtonBox::Ok)->setObjectName(prefix + QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(prefix + QStringLiteral("Cancel"));
}

DatePickerDialog* DatePickerDialog::launch(QDate current, Bounds bounds, std::function<void(QDate)> picked,
                                           QWidget* parent)
{
    auto* picker = new DatePickerDialog(current, bounds, std::move(picked), parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
    return picker;
}

} // namespace kelvora
