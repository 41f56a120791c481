/*
 * Narrows the shared date picker to the days a bill may carry and gives its parts their own names,
 * leaving the choosing to the base class.
 */
#include "features/billing/widgets/backdate_picker.h"

#include "core/clock.h"

namespace kelvora {

// Today is read once, when the picker is built.
BackdatePicker::BackdatePicker(QDate current, std::function<void(QDate)> picked, QWidget* parent)
    : DatePickerDialog(current, {firstDay(), Clock::today()}, std::move(picked), parent)
{
    setObjectName(QStringLiteral("backdatePicker"));
    setWindowTitle(QStringLiteral("Backdate Invoice"));
    nameParts(QStringLiteral("backdate"));
}

BackdatePicker* BackdatePicker::launch(QDate current, std::function<void(QDate)> picked, QWidget* parent)
{
    auto* picker = new BackdatePicker(current, std::move(picked), parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
    return picker;
}

} // namespace kelvora
