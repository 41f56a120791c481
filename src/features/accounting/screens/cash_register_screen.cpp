/*
 * Builds one centred card whose heading, amount field and button follow a single two-way state.
 * The state is the current page of m_fields and nothing else: shiftOpen() reads it, and
 * setShiftOpen() changes it together with both texts. The button flips it, and no amount is read
 * or sent anywhere.
 */
#include "features/accounting/screens/cash_register_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/app_theme.h"
#include "features/accounting/widgets/books_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {
namespace {

// The line edit is not handed back, so its object name is the way to find it later. The caller
// places the returned box, which owns the caption and the field.
QWidget* amountField(const QString& label, const QString& name, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(styledLabel(label, AppTypography::caption(), box));
    auto* field = new QLineEdit(box);
    field->setObjectName(name);
    column->addWidget(field);
    return box;
}

} // namespace

CashRegisterScreen::CashRegisterScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cashRegisterScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    auto* card = booksCard(QStringLiteral("shiftCard"), this);
    card->setFixedWidth(420);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    m_heading = styledLabel(QString(), AppTypography::h2(), card);
    column->addWidget(m_heading);
    m_fields = new QStackedWidget(card);
    // The order of the two pages matters: the opening float must be index 0 and the cash count
    // index 1, as shiftOpen() and setShiftOpen() rely on these numbers.
    m_fields->addWidget(amountField(QStringLiteral("Opening Float (₹)"), QStringLiteral("openingFloat"), m_fields));
    auto* open = new QWidget(m_fields);
    auto* openColumn = new QVBoxLayout(open);
    openColumn->setContentsMargins(0, 0, 0, 0);
    openColumn->addWidget(styledLabel(QStringLiteral("Live totals: Cash, Card, UPI"), AppTypography::body(), open));
    openColumn->addWidget(amountField(QStringLiteral("Actual Cash Counted (₹)"), QStringLiteral("cashCounted"), open));
    m_fields->addWidget(open);
    column->addWidget(m_fields);
    m_button = new QPushButton(card);
    m_button->setObjectName(QStringLiteral("shiftButton"));
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 8px 16px; border-radius: 6px; }")
                                .arg(AppColors::primary.name())
                            + AppTheme::disabledButtonRules());
    column->addWidget(m_button);
    auto* note = styledLabel(QStringLiteral("Shifts are not recorded yet."), AppTypography::caption(), card);
    note->setObjectName(QStringLiteral("shiftNote"));
    column->addWidget(note);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
    connect(m_button, &QPushButton::clicked, this, [this] { setShiftOpen(!shiftOpen()); });
    // The heading and the button were created without text, and this first call fills both.
    setShiftOpen(false);
}

bool CashRegisterScreen::shiftOpen() const
{
    return m_fields->currentIndex() == 1;
}

// Only the page is switched, so an amount typed on the page that gets hidden is still there when
// it returns.
void CashRegisterScreen::setShiftOpen(bool open)
{
    m_fields->setCurrentIndex(open ? 1 : 0);
    m_heading->setText(open ? QStringLiteral("Shift is Open") : QStringLiteral("Open Shift"));
    m_button->setText(open ? QStringLiteral("Close Shift") : QStringLiteral("Open Shift"));
}

} // namespace kelvora
