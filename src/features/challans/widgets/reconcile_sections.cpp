/*
 * Builds two cards from labels, fields and buttons, which showFigures and showHeader refill later.
 * Neither card works out a total or applies an edit itself: the summary prints the texts it is
 * given, and the header hands what the user types or picks to the callbacks in Changes. The owner
 * then calls showHeader to bring the new value back, and the header kept there is where the date
 * picker starts from. The callbacks are called unchecked, so all four must be set.
 */
#include "features/challans/widgets/reconcile_sections.h"

#include "core/clock.h"
#include "core/theme/app_typography.h"
#include "features/challans/providers/reconcile_provider.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "features/challans/widgets/reconcile_parts.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

using namespace reconcile_view;

namespace {

// The combo box is filled in this order, so an index there is looked up here and showHeader turns
// a mode back into an index. showHeader also compares with "Credit" on its own, so renaming that
// entry here alone would keep the due date hidden when it is picked.
const QStringList kPaymentModes{QStringLiteral("Cash"), QStringLiteral("Online"), QStringLiteral("Credit")};

QPushButton* dateButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(shellIcon(QStringLiteral("calendar"), kGrey, 16));
    button->setLayoutDirection(Qt::RightToLeft);
    // A text colour of its own: the theme's buttons write white, which on this white field hid the date.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 6px;"
                                         " color: " CSS_TEXT "; }"));
    button->setMinimumWidth(140);
    return button;
}

} // namespace

ComparisonSummaryCard::ComparisonSummaryCard(const QString& prefix, QWidget* parent) : QFrame(parent)
{
    setObjectName(prefix + QStringLiteral("Summary"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object, which keeps the border off the labels inside; the object
    // name must therefore be set before the sheet is built.
    setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }").arg(objectName()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(heading({}, QStringLiteral("Comparison Summary"), this));
    auto* tiles = new QHBoxLayout;
    // Statuses, names and m_counts run in step, and showFigures fills the counts in the same
    // order: index 2 is the Missing tile here and f.missing there. A new status needs the same
    // place in each, and the size 4 raised.
    const ComparisonStatus statuses[] = {ComparisonStatus::match, ComparisonStatus::mismatch, ComparisonStatus::missing, ComparisonStatus::newItem};
    const QStringList names{QStringLiteral("Match"), QStringLiteral("Mismatch"), QStringLiteral("Missing"), QStringLiteral("New")};
    for (int i = 0; i < 4; ++i)
        tiles->addWidget(countTile(statuses[i], prefix + names[i], &m_counts[i], this), 1);
    column->addLayout(tiles);
    auto* totals = new QHBoxLayout;
    totals->addWidget(captionedValue(QStringLiteral("Challan Total"), &m_challanTotal, prefix + QStringLiteral("ChallanTotal"), interFont(14, QFont::DemiBold), this), 1);
    totals->addWidget(captionedValue(QStringLiteral("Bill Total"), &m_billTotal, prefix + QStringLiteral("BillTotal"), interFont(14, QFont::DemiBold), this), 1);
    totals->addWidget(captionedValue(QStringLiteral("Difference"), &m_difference, prefix + QStringLiteral("Difference"), interFont(14, QFont::DemiBold), this), 1);
    column->addLayout(totals);
}

void ComparisonSummaryCard::showFigures(const ComparisonFigures& f, const QString& challanTotal, const QString& billTotal,
                                        const QString& difference, const QColor& differenceColour)
{
    const int counts[] = {f.match, f.mismatch, f.missing, f.newItems};
    for (int i = 0; i < 4; ++i)
        m_counts[i]->setText(QString::number(counts[i]));
    m_challanTotal->setText(challanTotal);
    m_billTotal->setText(billTotal);
    m_difference->setText(difference);
    setTextColour(m_difference, differenceColour);
}

BillHeaderCard::BillHeaderCard(Look look, Changes changes, QWidget* parent)
    : QFrame(parent), m_look(std::move(look)), m_changes(std::move(changes))
{
    // Taken from the member, as the parameter has already been moved from.
    const QString& p = m_look.prefix;
    setObjectName(p + QStringLiteral("BillDetails"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }").arg(objectName()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(heading({}, QStringLiteral("Bill Details"), this));
    m_number = new QLineEdit(this);
    m_number->setObjectName(p + QStringLiteral("BillNumber"));
    // textEdited fires for typing but not for setText, so showHeader can refill the field without
    // reporting a change back.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& text) { m_changes.number(text); });
    column->addWidget(challan_form::captioned(m_look.numberCaption, m_number, this));
    m_several = new QLabel(QStringLiteral("Multiple bills detected"), this);
    m_several->setObjectName(p + QStringLiteral("MultipleBills"));
    setTextColour(m_several, kTeal);
    m_several->hide();
    column->addWidget(m_several);
    auto* row = new QHBoxLayout;
    m_billDate = dateButton(p + QStringLiteral("BillDate"), this);
    connect(m_billDate, &QPushButton::clicked, this, [this] { pickDate(false); });
    row->addWidget(challan_form::captioned(QStringLiteral("Bill Date"), m_billDate, this), 1);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(p + QStringLiteral("PaymentMode"));
    m_mode->addItems(kPaymentModes);
    // activated likewise answers only the user, so setCurrentIndex in showHeader doesn't come back
    // as a choice.
    connect(m_mode, &QComboBox::activated, this, [this](int index) { m_changes.paymentMode(kPaymentModes.value(index)); });
    row->addWidget(challan_form::captioned(QStringLiteral("Payment Mode"), m_mode, this), 1);
    m_dueDate = dateButton(p + QStringLiteral("DueDate"), this);
    connect(m_dueDate, &QPushButton::clicked, this, [this] { pickDate(true); });
    // Caption and button are kept as one widget so that both vanish together when the mode isn't
    // credit.
    m_dueDateField = challan_form::captioned(QStringLiteral("Due Date"), m_dueDate, this);
    row->addWidget(m_dueDateField, 1);
    column->addLayout(row);
}

void BillHeaderCard::showHeader(const BillHeader& bill)
{
    m_shown = bill;
    // setText moves the cursor to the end and drops the undo history, so it is also skipped when
    // the text is already the same.
    if (!m_number->hasFocus() && m_number->text() != bill.billNumber)
        m_number->setText(bill.billNumber);
    m_several->setVisible(m_look.saysSeveralNumbers && bill.billNumber.contains(QLatin1Char(',')));
    // The C locale keeps month names English whatever language the system uses; a missing date
    // leaves the button blank.
    const auto dayText = [this](const std::optional<QDateTime>& day) {
        return day ? QLocale::c().toString(day->date(), m_look.dateFormat) : QString();
    };
    m_billDate->setText(dayText(bill.billDate));
    // indexOf gives -1 for a mode outside the list, which max turns into 0: an unknown or empty
    // mode is shown as Cash, while m_shown keeps the text as it came.
    m_mode->setCurrentIndex(std::max(0, int(kPaymentModes.indexOf(bill.paymentMode))));
    m_dueDateField->setVisible(bill.paymentMode == QLatin1String("Credit"));
    m_dueDate->setText(dayText(bill.dueDate));
}

void BillHeaderCard::pickDate(bool due)
{
    const QDate today = Clock::today();
    const std::optional<QDateTime>& chosen = due ? m_shown.dueDate : m_shown.billDate;
    // A date already on the bill wins; otherwise a due date is proposed 30 days on and a bill date
    // today. On 10 March 2027 a missing due date starts at 9 April.
    const QDate start = chosen ? chosen->date() : due ? today.addDays(30) : today;
    const DatePickerDialog::Bounds bounds = due ? DatePickerDialog::Bounds{today, today.addDays(365)}
                                                : DatePickerDialog::Bounds{QDate(2020, 1, 1), today.addDays(m_look.billDateDaysAhead)};
    // The picker is the card's child: it goes with the card, so the changes are never called after it.
    DatePickerDialog::launch(start, bounds,
                             [this, due](QDate day) {
                                 const QDateTime midnight(day, QTime(0, 0));
                                 if (due)
                                     m_changes.dueDate(midnight);
                                 else
                                     m_changes.billDate(midnight);
                             },
                             this);
}

} // namespace kelvora
