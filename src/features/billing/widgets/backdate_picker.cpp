#include "core/clock.h"
#include "features/billing/widgets/backdate_picker.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

BackdatePicker::BackdatePicker(QDate current, std::function<void(QDate)> picked, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("backdatePicker"));
    setWindowTitle(QStringLiteral("Backdate Invoice"));
    auto* column = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("backdateCalendar"));
    m_calendar->setDateRange(firstDay(), Clock::today());
    m_calendar->setSelectedDate(current); // clamped into the range
    column->addWidget(m_calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("backdateOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("backdateCancel"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto choose = [this, picked = std::move(picked)] {
        const QDate day = m_calendar->selectedDate();
        const auto hand = picked;
        accept();
        if (hand && day.isValid())
            hand(day);
    };
    connect(buttons, &QDialogButtonBox::accepted, this, choose);
    connect(m_calendar, &QCalendarWidget::activated, this, choose); // Enter or a double click on a day
}

BackdatePicker* BackdatePicker::launch(QDate current, std::function<void(QDate)> picked, QWidget* parent)
{
    auto* picker = new BackdatePicker(current, std::move(picked), parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
    return picker;
}

} // namespace kelvora
