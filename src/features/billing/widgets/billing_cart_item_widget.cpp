#include "features/billing/widgets/billing_cart_item_widget.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/widgets/pos_fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
    return label;
}

QString dayMonthYear(const QDateTime& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.date().day()).arg(date.date().month()).arg(date.date().year());
}

// The field's text follows value unless it already reads as that value.
void follow(QLineEdit* field, double previous, double value, const QString& text)
{
    if (previous == value && field->property("initialised").toBool())
        return;
    field->setProperty("initialised", true);
    const auto shown = readNumber(field->text());
    if (shown && *shown == value)
        return;
    const QSignalBlocker block(field);
    field->setText(text);
}

} // namespace

BillingCartItemWidget::BillingCartItemWidget(BillingNotifier& billing, const BillingItemDto& line, int displayIndex,
                                             QWidget* parent)
    : QFrame(parent), m_billing(billing), m_line(line), m_displayIndex(displayIndex)
{
    setObjectName(QStringLiteral("cartLine_") + line.id);
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E5E7EB; border-radius: 8px; }")
                      .arg(objectName()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("lineNumber"));
    m_number->setFixedSize(24, 24);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setStyleSheet(QStringLiteral("background: #F3F4F6; border-radius: 12px; color: #374151;"));
    top->addWidget(m_number, 0, Qt::AlignTop);

    auto* details = new QVBoxLayout;
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lineName"));
    m_name->setStyleSheet(QStringLiteral("font-weight: bold; color: #111827;"));
    m_batch = caption(QString(), this);
    m_batch->setObjectName(QStringLiteral("lineBatch"));
    m_prices = caption(QString(), this);
    m_prices->setObjectName(QStringLiteral("linePrices"));
    m_rack = caption(QString(), this);
    m_rack->setObjectName(QStringLiteral("lineRack"));
    m_margin = new QLabel(this);
    m_margin->setObjectName(QStringLiteral("lineMargin"));
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_batch),
                       static_cast<QWidget*>(m_prices), static_cast<QWidget*>(m_rack)})
        details->addWidget(w);
    details->addWidget(m_margin, 0, Qt::AlignLeft);
    top->addLayout(details, 3);

    auto* qtyBlock = new QGridLayout;
    m_minus = new QPushButton(QStringLiteral("−"), this);
    m_minus->setObjectName(QStringLiteral("lineMinus"));
    m_plus = new QPushButton(QStringLiteral("+"), this);
    m_plus->setObjectName(QStringLiteral("linePlus"));
    for (QPushButton* b : {m_minus, m_plus}) {
        b->setFixedSize(26, 26);
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_qty = posNumberField(QStringLiteral("lineQuantity"), this);
    m_qty->setFixedWidth(50);
    m_qty->setAlignment(Qt::AlignCenter);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("lineUnit"));
    qtyBlock->addWidget(m_minus, 0, 0);
    qtyBlock->addWidget(m_qty, 0, 1);
    qtyBlock->addWidget(m_plus, 0, 2);
    qtyBlock->addWidget(m_unit, 1, 0, 1, 3);
    top->addLayout(qtyBlock);

    auto* rateBlock = new QVBoxLayout;
    rateBlock->addWidget(caption(QStringLiteral("Rate"), this));
    m_rate = posNumberField(QStringLiteral("lineRate"), this);
    m_rate->setFixedWidth(80);
    rateBlock->addWidget(m_rate);
    rateBlock->addStretch(1);
    top->addLayout(rateBlock);

    auto* amountBlock = new QVBoxLayout;
    auto* totalCaption = caption(QStringLiteral("Total"), this);
    totalCaption->setAlignment(Qt::AlignRight);
    amountBlock->addWidget(totalCaption);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lineTotal"));
    m_total->setAlignment(Qt::AlignRight);
    m_total->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #111827;"));
    amountBlock->addWidget(m_total);
    m_gst = caption(QString(), this);
    m_gst->setObjectName(QStringLiteral("lineGst"));
    m_gst->setAlignment(Qt::AlignRight);
    amountBlock->addWidget(m_gst);
    amountBlock->addStretch(1);
    top->addLayout(amountBlock, 1);

    auto* remove = new QPushButton(QStringLiteral("✕"), this);
    remove->setObjectName(QStringLiteral("lineRemove"));
    remove->setFixedSize(26, 26);
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setStyleSheet(QStringLiteral("color: #EF4444; border: none; font-weight: bold;"));
    top->addWidget(remove, 0, Qt::AlignTop);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    column->addWidget(divider);

    auto* second = new QHBoxLayout;
    second->setContentsMargins(32, 0, 0, 0);
    auto addField = [&](QLabel*& label, const QString& text, QLineEdit*& field, const QString& name) {
        label = caption(text, this);
        field = posNumberField(name, this);
        field->setFixedWidth(70);
        second->addWidget(label);
        second->addWidget(field);
    };
    QLabel* freeLabel = nullptr;
    addField(m_discountLabel, QStringLiteral("Disc (%)"), m_discount, QStringLiteral("lineDiscount"));
    addField(m_tradeLabel, QStringLiteral("Trade Disc (%)"), m_tradeDiscount, QStringLiteral("lineTradeDiscount"));
    addField(m_schemeLabel, QStringLiteral("Scheme Disc (%)"), m_schemeDiscount,
             QStringLiteral("lineSchemeDiscount"));
    addField(freeLabel, QStringLiteral("Free Qty (+)"), m_freeQty, QStringLiteral("lineFreeQuantity"));
    second->addStretch(1);
    column->addLayout(second);

    // First texts; the discount fields are never rewritten afterwards.
    m_discount->setText(formatReal(line.itemDiscountPercent));
    m_tradeDiscount->setText(formatReal(line.tradeDiscountPercent));
    m_schemeDiscount->setText(formatReal(line.schemeDiscountPercent));
    m_qty->setText(formatReal(line.quantity));
    m_qty->setProperty("initialised", true);
    m_freeQty->setText(formatReal(line.freeQuantity));
    m_freeQty->setProperty("initialised", true);
    m_rate->setText(formatMoney2(line.unitPrice));
    m_rate->setProperty("initialised", true);

    connect(m_minus, &QPushButton::clicked, this, [this] { stepQuantity(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { stepQuantity(1); });
    connect(remove, &QPushButton::clicked, this, [this] { m_billing.removeItem(m_line.id); });
    connect(m_qty, &QLineEdit::textEdited, this, &BillingCartItemWidget::quantityEdited);
    connect(m_freeQty, &QLineEdit::textEdited, this, &BillingCartItemWidget::freeQuantityEdited);
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto price = readNumber(text); price && *price >= 0)
            m_billing.updateItemCustomPrice(m_line.id, *price);
    });
    connect(m_discount, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_billing.updateRetailItemDiscount(m_line.id, readNumber(text).value_or(0));
    });
    connect(m_tradeDiscount, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_billing.updateWholesaleFields(m_line.id, readNumber(text).value_or(0));
    });
    connect(m_schemeDiscount, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_billing.updateWholesaleFields(m_line.id, std::nullopt, readNumber(text).value_or(0));
    });
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        if (m_showing)
            return;
        m_billing.updateItemUnit(m_line.id, m_unit->itemText(index));
        // A refused unit leaves the line as it was: show its unit again.
        if (const BillingItemDto* now = m_billing.state().line(m_line.id))
            setLine(*now, m_displayIndex);
    });

    showLine();
}

void BillingCartItemWidget::setLine(const BillingItemDto& line, int displayIndex)
{
    const BillingItemDto previous = m_line;
    m_line = line;
    m_displayIndex = displayIndex;
    follow(m_rate, previous.unitPrice, line.unitPrice, formatMoney2(line.unitPrice));
    follow(m_qty, previous.quantity, line.quantity, trimmedReal(line.quantity));
    follow(m_freeQty, previous.freeQuantity, line.freeQuantity, trimmedReal(line.freeQuantity));
    showLine();
}

void BillingCartItemWidget::focusQuantity()
{
    m_qty->setFocus(Qt::OtherFocusReason);
    m_qty->selectAll();
}

void BillingCartItemWidget::showLine()
{
    m_showing = true;
    const BillingItemDto& l = m_line;
    m_number->setText(QString::number(m_displayIndex + 1));
    m_name->setText(l.medicineName);
    QString batch = QStringLiteral("Batch: ") + l.batchNumber + QStringLiteral(" · Exp: ") + dayMonthYear(l.expiryDate);
    if (l.hasPackSize())
        batch += QStringLiteral(" · Pack: ") + *l.packSize;
    m_batch->setText(batch);
    m_prices->setText(QStringLiteral("Pur: ") + rupees(l.purchasePrice) + QStringLiteral(" · MRP: ") + rupees(l.mrp));
    const QString rack = l.rackDisplay();
    m_rack->setText(QStringLiteral("▤ ") + rack);
    m_rack->setVisible(!rack.isEmpty());

    const double margin = l.finalTaxableAmount - l.totalCost();
    if (margin >= 0) {
        m_margin->setText(QStringLiteral("Margin: ") + rupees(margin));
        m_margin->setStyleSheet(QStringLiteral("color: #047857; background: #ECFDF5; border-radius: 4px; padding: 1px 6px;"));
    } else {
        m_margin->setText(QStringLiteral("Loss: ") + rupees(-margin));
        m_margin->setStyleSheet(QStringLiteral("color: #B91C1C; background: #FEF2F2; border-radius: 4px; padding: 1px 6px;"));
    }

    m_minus->setEnabled(l.quantity > 1);
    m_unit->clear();
    m_unit->addItems(l.availableUnits);
    const int unitIndex = l.availableUnits.indexOf(l.selectedSaleUnit);
    m_unit->setCurrentIndex(unitIndex >= 0 ? unitIndex : 0);

    m_total->setText(rupees(l.finalTotalPrice));
    m_gst->setText(QStringLiteral("+") + rupees(l.finalTotalGst) + QStringLiteral(" GST"));
    m_gst->setVisible(l.finalTotalGst > 0);

    m_discountLabel->setVisible(!l.isWholesale);
    m_discount->setVisible(!l.isWholesale);
    for (QWidget* w : {static_cast<QWidget*>(m_tradeLabel), static_cast<QWidget*>(m_tradeDiscount),
                       static_cast<QWidget*>(m_schemeLabel), static_cast<QWidget*>(m_schemeDiscount)})
        w->setVisible(l.isWholesale);
    m_showing = false;
}

void BillingCartItemWidget::quantityEdited(const QString& text)
{
    const auto quantity = readNumber(text);
    if (!quantity || *quantity <= 0)
        return;
    if (m_billing.updateItemQuantity(m_line.id, *quantity))
        return;
    const QSignalBlocker block(m_qty);
    m_qty->setText(trimmedReal(m_line.quantity));
    m_qty->setCursorPosition(m_qty->text().size());
    Q_EMIT stockUpdateRequested(m_line.id);
}

void BillingCartItemWidget::freeQuantityEdited(const QString& text)
{
    if (m_billing.updateWholesaleFields(m_line.id, std::nullopt, std::nullopt, readNumber(text).value_or(0)))
        return;
    const QSignalBlocker block(m_freeQty);
    m_freeQty->setText(trimmedReal(m_line.freeQuantity));
    m_freeQty->setCursorPosition(m_freeQty->text().size());
}

void BillingCartItemWidget::stepQuantity(double delta)
{
    const QString id = m_line.id;
    const bool done = m_billing.updateItemQuantity(id, m_line.quantity + delta);
    if (!done && delta > 0)
        Q_EMIT stockUpdateRequested(id);
}

} // namespace kelvora
