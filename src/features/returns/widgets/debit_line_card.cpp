/*
 * Creates a card's labels and steppers once and leaves their contents to show(), which the
 * constructor calls last and the owner can call again with a changed item. Requests travel the
 * other way: a stepper's signal is passed on as the card's own, and the card changes no quantity
 * itself. A new number therefore appears only when show() brings it back.
 */
#include "features/returns/widgets/debit_line_card.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/widgets/quantity_stepper.h"
#include "features/returns/widgets/returns_ui.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

namespace {

// Rounds to the nearest whole number with halves away from zero, so 2.4 reads "2" and 2.5 reads
// "3". This is for label text only; the steppers receive the unrounded values.
QString whole(double q)
{
    return QString::number(std::llround(q));
}

} // namespace

DebitLineCard::DebitLineCard(const ReturnablePurchaseItem& item, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("debitLineCard"));
    // Matched by object name because QLabel is itself a QFrame: a plain QFrame selector would draw
    // a box round each label too.
    setStyleSheet(QStringLiteral("QFrame#debitLineCard { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setFont(interFont(14, QFont::DemiBold));
    // Ignores the width the text asks for, so a long item name cannot force the card wider.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("debitLineDetail"));
    setTextColour(m_detail, AppColors::textGrey);
    m_batch = new QLabel(this);
    setTextColour(m_batch, AppColors::textGrey);
    names->addWidget(m_name);
    names->addWidget(m_detail);
    names->addWidget(m_batch);
    top->addLayout(names, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("debitLineValue"));
    m_value->setFont(interFont(14, QFont::Bold));
    m_value->setAlignment(Qt::AlignRight);
    m_returning = new QLabel(this);
    m_returning->setObjectName(QStringLiteral("debitLineReturning"));
    m_returning->setAlignment(Qt::AlignRight);
    setTextColour(m_returning, AppColors::primary);
    figures->addWidget(m_value);
    figures->addWidget(m_returning);
    top->addLayout(figures);
    column->addLayout(top);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(new QLabel(QStringLiteral("Return Qty:"), this));
    m_paid = new QuantityStepper(QuantityStepper::Entry::field, QuantityStepper::Tint::paid, true, this);
    m_paid->setObjectName(QStringLiteral("paidControls"));
    // Signal joined to signal: the value goes to the card's listeners unchanged.
    connect(m_paid, &QuantityStepper::requested, this, &DebitLineCard::quantityRequested);
    controls->addWidget(m_paid);
    // Decided once, from the item given at construction. With no free goods left, m_free stays
    // null, and a later show() does not create the controls.
    if (item.maxFreeQuantity > 0) {
        controls->addSpacing(12);
        auto* freeLabel = new QLabel(QStringLiteral("Free:"), this);
        setTextColour(freeLabel, returns_ui::kOrange);
        controls->addWidget(freeLabel);
        m_free = new QuantityStepper(QuantityStepper::Entry::field, QuantityStepper::Tint::free, false, this);
        m_free->setObjectName(QStringLiteral("freeControls"));
        m_free->setFieldSize(50, 28);
        connect(m_free, &QuantityStepper::requested, this, &DebitLineCard::freeQuantityRequested);
        controls->addWidget(m_free);
    }
    controls->addStretch(1);
    column->addLayout(controls);
    // Has to come last, since it writes to the labels and steppers made above.
    show(item);
}

// Hides QWidget::show(), so code holding a DebitLineCard makes it visible with setVisible(true) or
// a qualified call.
void DebitLineCard::show(const ReturnablePurchaseItem& item)
{
    m_name->setText(item.itemName);
    QString detail = item.unit + QStringLiteral("  •  ₹") + formatMoney2(item.unitCost) + QStringLiteral("/unit  •  Qty: ") +
                     whole(item.maxQuantity);
    // A line with 10 paid and 2 free left reads "Qty: 10 + 2 free"; without free goods it stops at
    // the 10.
    if (item.maxFreeQuantity > 0)
        detail += QStringLiteral(" + ") + whole(item.maxFreeQuantity) + QStringLiteral(" free");
    m_detail->setText(detail);
    m_batch->setVisible(item.batchNumber.has_value());
    // value_or() keeps this valid for an item without a batch, whose label has just been hidden.
    m_batch->setText(QStringLiteral("Batch: ") + item.batchNumber.value_or(QString()));
    // Only the paid quantity counts: 3 returned at 12.50 come to 37.50, however many free units go
    // back with them.
    m_value->setText(formatRupees(item.quantityToReturn * item.unitCost));
    m_returning->setVisible(item.quantityToReturn > 0);
    m_returning->setText(whole(item.quantityToReturn) + QStringLiteral(" returning"));
    m_paid->show(item.quantityToReturn, item.maxQuantity, item.isChosen());
    if (m_free)
        m_free->show(item.freeQuantityToReturn, item.maxFreeQuantity, item.isChosen());
}

} // namespace kelvora
