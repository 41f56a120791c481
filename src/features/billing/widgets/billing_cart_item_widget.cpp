/*
 * Shows one cart line and sends the user's edits of it to the billing notifier. The widget keeps a
 * copy of the line in m_line; edits go out by the line's id, and setLine() brings the new state
 * back in. Fields are rewritten only where their text no longer reads as the line's value, so
 * typing is not disturbed. One set of controls serves a wide and a compact arrangement, and
 * arrange() moves them between the two as the width crosses kWideWidth. The constructor must
 * create and fill all controls before it calls arrange() and showLine(), which use them.
 */
#include "features/billing/widgets/billing_cart_item_widget.h"
#include "core/date_text.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/billing/providers/billing_provider.h"
#include "widgets/elided_label.h"
#include "features/billing/widgets/pos_fields.h"
#include "widgets/pos_icons.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
    return label;
}

// Height of the quantity, unit and rate controls, so that they line up in one row.
constexpr int kControlHeight = 30;

// The line's expiry as 5/1/2028, "N/A" when it is not known.
QString dayMonthYear(const QDateTime& date)
{
    if (!date.isValid())
        return QStringLiteral("N/A");
    const QDate day = expiryDay(date);
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

// The field's text follows value unless it already reads as that value.
void follow(QLineEdit* field, double previous, double value, const QString& text)
{
    // An unchanged value leaves the field alone, even if its text differs at the moment, because
    // the user may be halfway through typing. Without the property the first call goes on to check
    // the text in any case; the constructor sets it for the three fields that setLine() follows.
    if (previous == value && field->property("initialised").toBool())
        return;
    field->setProperty("initialised", true);
    // The comparison is by number, not by text: a typed 12.5 stays as it is for a rate of 12.5 and
    // is not turned into the two-decimal form under the cursor.
    const auto shown = readNumber(field->text());
    if (shown && *shown == value)
        return;
    {
        const QSignalBlocker block(field);
        field->setText(text);
    }
    // With signals blocked nobody heard of the new text, so the width has to be brought up to date
    // by hand.
    refitWidthToText(field);
}

// A field that lost the focus holding a text the line did not take (empty, 0, a lone point, a refused
// figure) shows the line's value again: what is on screen is what is billed.
void showLineValue(QLineEdit* field, double value, const QString& text)
{
    // Unlike follow(), this does not ask whether the value changed. If the line holds 3 and the
    // field was emptied, 3 comes back; a text such as 3.0 already reads as 3 and stays.
    const auto shown = readNumber(field->text());
    if (shown && *shown == value)
        return;
    {
        const QSignalBlocker block(field);
        field->setText(text);
    }
    refitWidthToText(field);
}

} // namespace

BillingCartItemWidget::BillingCartItemWidget(BillingNotifier& billing, const BillingItemDto& line, int displayIndex,
                                             QWidget* parent)
    : QFrame(parent), m_billing(billing), m_line(line), m_displayIndex(displayIndex)
{
    setObjectName(QStringLiteral("cartLine_") + line.id);
    setFrameShape(QFrame::StyledPanel);
    // The selector names this one object. Labels and the divider are QFrames too, and a plain
    // QFrame rule would draw the border around each of them.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }")
                      .arg(objectName()));

    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("lineNumber"));
    m_number->setFixedSize(24, 24);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setStyleSheet(QStringLiteral("background: " CSS_GREY_BAR "; border-radius: 12px; color: " CSS_TEXT_SECONDARY ";"));

    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("lineName"));
    m_name->setStyleSheet(QStringLiteral("font-weight: bold; color: " CSS_TEXT ";"));
    m_batch = new ElidedLabel(this);
    m_batch->setObjectName(QStringLiteral("lineBatch"));
    m_prices = new ElidedLabel(this);
    m_prices->setObjectName(QStringLiteral("linePrices"));
    m_rackRow = new QWidget(this);
    auto* rackRow = new QHBoxLayout(m_rackRow);
    rackRow->setContentsMargins(0, 0, 0, 0);
    rackRow->setSpacing(4);
    auto* shelf = new QLabel(m_rackRow);
    shelf->setPixmap(posIcon(PosIcon::Shelf, AppColors::textGrey, 12).pixmap(12, 12));
    m_rack = new ElidedLabel(m_rackRow);
    m_rack->setObjectName(QStringLiteral("lineRack"));
    rackRow->addWidget(shelf);
    rackRow->addWidget(m_rack, 1);
    for (QLabel* l : {m_batch, m_prices, m_rack})
        l->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
    m_margin = new QLabel(this);
    m_margin->setObjectName(QStringLiteral("lineMargin"));

    m_minus = new QPushButton(QStringLiteral("−"), this);
    m_minus->setObjectName(QStringLiteral("lineMinus"));
    m_plus = new QPushButton(QStringLiteral("+"), this);
    m_plus->setObjectName(QStringLiteral("linePlus"));
    for (QPushButton* b : {m_minus, m_plus}) {
        b->setProperty("variant", QStringLiteral("stepper"));
        b->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_PRIMARY_DARK "; font-size: 16px; font-weight: bold; }"
                                        "QPushButton:disabled { color: " CSS_GREY_300 "; }"));
        b->setFixedSize(QSize(kControlHeight, kControlHeight));
        // A click on a stepper leaves the focus where it is, so a field being edited does not go
        // through the focus-out handling in eventFilter().
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_qty = posNumberField(QStringLiteral("lineQuantity"), this);
    m_qty->setAlignment(Qt::AlignCenter);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("lineUnit"));
    m_unit->setProperty("density", QStringLiteral("compact"));
    m_unit->setFixedHeight(kControlHeight);
    m_rateCaption = caption(QStringLiteral("Rate"), this);
    m_rate = posNumberField(QStringLiteral("lineRate"), this);
    // Small padding, and as wide as their figures need: 50 and 80 pixels at least.
    for (QLineEdit* field : {m_qty, m_rate}) {
        field->setProperty("density", QStringLiteral("compact"));
        field->setFixedHeight(kControlHeight);
    }
    fitWidthToText(m_qty, 50);
    fitWidthToText(m_rate, 80);

    m_totalCaption = caption(QStringLiteral("Total"), this);
    m_totalCaption->setAlignment(Qt::AlignRight);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lineTotal"));
    m_total->setAlignment(Qt::AlignRight);
    m_total->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: " CSS_TEXT ";"));
    m_gst = caption(QString(), this);
    m_gst->setObjectName(QStringLiteral("lineGst"));
    m_gst->setAlignment(Qt::AlignRight);

    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("lineRemove"));
    m_remove->setIcon(posIcon(PosIcon::Close, AppColors::error, 18));
    m_remove->setIconSize(QSize(18, 18));
    m_remove->setProperty("variant", QStringLiteral("icon"));
    m_remove->setFixedSize(QSize(28, 28));
    m_remove->setFocusPolicy(Qt::NoFocus);

    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));

    // The label and field members are passed by reference, as the lambda creates both and stores
    // them there. Minimum widths are not set here because they depend on the arrangement;
    // arrange() sets them.
    auto numberField = [this](QLabel*& label, QLineEdit*& field, const QString& name, bool percent = false) {
        label = caption(QString(), this);
        field = percent ? posPercentField(name, this) : posNumberField(name, this);
        field->setProperty("density", QStringLiteral("compact"));
        field->setFixedHeight(kControlHeight);
    };
    numberField(m_discountLabel, m_discount, QStringLiteral("lineDiscount"), true);
    numberField(m_tradeLabel, m_tradeDiscount, QStringLiteral("lineTradeDiscount"), true);
    numberField(m_schemeLabel, m_schemeDiscount, QStringLiteral("lineSchemeDiscount"), true);
    numberField(m_freeLabel, m_freeQty, QStringLiteral("lineFreeQuantity"));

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

    // Only these three show the line's value again when they lose the focus. The discount fields
    // keep whatever was typed.
    for (QLineEdit* field : {m_qty, m_freeQty, m_rate})
        field->installEventFilter(this);

    connect(m_minus, &QPushButton::clicked, this, [this] { stepQuantity(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { stepQuantity(1); });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_billing.removeItem(m_line.id); });
    connect(m_qty, &QLineEdit::textEdited, this, &BillingCartItemWidget::quantityEdited);
    connect(m_freeQty, &QLineEdit::textEdited, this, &BillingCartItemWidget::freeQuantityEdited);
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A price that cannot be read or is negative is not sent, and the line keeps its old rate.
        // Zero is a valid price.
        if (const auto price = readNumber(text); price && *price >= 0)
            m_billing.updateItemCustomPrice(m_line.id, *price);
    });
    connect(m_discount, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Here a text that cannot be read counts as 0, so clearing the field takes the discount
        // off the line at once.
        m_billing.updateRetailItemDiscount(m_line.id, readNumber(text).value_or(0));
    });
    connect(m_tradeDiscount, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_billing.updateWholesaleFields(m_line.id, readNumber(text).value_or(0));
    });
    connect(m_schemeDiscount, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The empty first argument means that no trade discount is passed along with the scheme
        // discount.
        m_billing.updateWholesaleFields(m_line.id, std::nullopt, readNumber(text).value_or(0));
    });
    // QComboBox emits activated for a choice made by the user, even if it is the same entry again.
    // The m_showing check keeps the handler quiet while showLine() refills the list.
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        if (m_showing)
            return;
        m_billing.updateItemUnit(m_line.id, m_unit->itemText(index));
        // A refused unit leaves the line as it was: show its unit again.
        if (const BillingItemDto* now = m_billing.state().line(m_line.id))
            setLine(*now, m_displayIndex);
    });

    // The widget has no laid-out size of its own yet, so the parent's width decides; without a
    // parent it starts wide. resizeEvent() switches later if the real width says otherwise.
    arrange(parent && parent->width() < kWideWidth);
    showLine();
}

QSize BillingCartItemWidget::minimumSizeHint() const
{
    // The wide layout never holds its area at 600 pixels or more: narrower, the line turns compact.
    QSize size = QFrame::minimumSizeHint();
    // If the wide controls need more room than kWideWidth, the reported minimum is capped one
    // pixel below it. Otherwise the surrounding area could not shrink the line far enough for
    // resizeEvent() to choose the compact arrangement.
    if (!m_compact)
        size.setWidth(std::min(size.width(), kWideWidth - 1));
    return size;
}

bool BillingCartItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A context menu takes the focus for a moment; the text stays while the user works with it.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == m_qty)
            showLineValue(m_qty, m_line.quantity, trimmedReal(m_line.quantity));
        else if (watched == m_freeQty)
            showLineValue(m_freeQty, m_line.freeQuantity, trimmedReal(m_line.freeQuantity));
        else if (watched == m_rate)
            showLineValue(m_rate, m_line.unitPrice, formatMoney2(m_line.unitPrice));
    }
    // The event is passed on after the field was corrected, because the field still has to handle
    // its own loss of focus.
    return QFrame::eventFilter(watched, event);
}

void BillingCartItemWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Only crossing the limit rebuilds the layout; resizing on the same side of it costs no more
    // than this comparison. Exactly kWideWidth counts as wide.
    const bool compact = event->size().width() < kWideWidth;
    if (compact != m_compact)
        arrange(compact);
}

// Places the same controls in the wide or the compact arrangement; the fields keep their text, focus
// and selection.
void BillingCartItemWidget::arrange(bool compact)
{
    // m_arranged lets the very first call through, when m_compact may already equal the wanted
    // value although no layout exists.
    if (m_arranged && compact == m_compact)
        return;
    m_compact = compact;
    m_arranged = true;
    // A widget accepts a new layout only once the old one is gone, so this has to come before the
    // column is created.
    delete layout(); // the nested layouts go with it; the controls stay children of the view

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    // Long texts are cut, never widen the line: the name to two lines, the others to one.
    static_cast<ElidedLabel*>(m_name)->setMaxLines(2);
    // The casts rely on the constructor having created these labels as ElidedLabel; a plain QLabel
    // there would make them invalid.
    for (QLabel* l : {m_batch, m_prices, m_rack})
        static_cast<ElidedLabel*>(l)->setMaxLines(1);

    // This row is made before the branches because the wide one indents it. It has no owner until
    // the column takes it over near the end, so no path may return in between.
    auto* fields = new QHBoxLayout;
    auto addField = [fields](QLabel* label, QLineEdit* field) {
        fields->addWidget(label);
        fields->addWidget(field);
    };

    if (!compact) {
        auto* top = new QHBoxLayout;
        column->addLayout(top);
        top->addWidget(m_number, 0, Qt::AlignTop);
        auto* details = new QVBoxLayout;
        for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_batch),
                           static_cast<QWidget*>(m_prices), m_rackRow})
            details->addWidget(w);
        details->addWidget(m_margin, 0, Qt::AlignLeft);
        // Details and amounts share the spare width 3 to 1, while the controls between them have
        // no stretch and keep their own width.
        top->addLayout(details, 3);

        // Quantity and rate on one row under the "Rate" caption, the unit under the quantity.
        auto* controls = new QGridLayout;
        controls->setHorizontalSpacing(4);
        controls->setVerticalSpacing(6);
        controls->addWidget(m_rateCaption, 0, 4);
        controls->addWidget(m_minus, 1, 0);
        controls->addWidget(m_qty, 1, 1);
        controls->addWidget(m_plus, 1, 2);
        // Column 3 holds no control; it is the 8 pixel gap between the plus button and the rate.
        controls->setColumnMinimumWidth(3, 8);
        controls->addWidget(m_rate, 1, 4);
        // Spanning columns 0 to 2 makes the unit list as wide as minus, quantity and plus
        // together.
        controls->addWidget(m_unit, 2, 0, 1, 3);
        // The empty row 3 takes up spare height, which keeps the controls together at the top.
        controls->setRowStretch(3, 1);
        top->addLayout(controls);

        auto* amountBlock = new QVBoxLayout;
        amountBlock->addWidget(m_totalCaption);
        amountBlock->addWidget(m_total);
        amountBlock->addWidget(m_gst);
        amountBlock->addStretch(1);
        top->addLayout(amountBlock, 1);
        top->addWidget(m_remove, 0, Qt::AlignTop);

        column->addWidget(m_divider);
        fields->setContentsMargins(32, 0, 0, 0);
        m_totalCaption->show();
    } else {
        auto* top = new QHBoxLayout;
        column->addLayout(top);
        top->addWidget(m_number, 0, Qt::AlignTop);
        auto* details = new QVBoxLayout;
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(m_name, 1, Qt::AlignTop);
        auto* amount = new QVBoxLayout;
        amount->setSpacing(0);
        amount->addWidget(m_total);
        amount->addWidget(m_gst);
        nameRow->addLayout(amount);
        nameRow->addWidget(m_remove, 0, Qt::AlignTop);
        details->addLayout(nameRow);
        details->addWidget(m_batch);
        details->addWidget(m_prices);
        details->addWidget(m_rackRow);
        top->addLayout(details, 1);

        auto* controls = new QHBoxLayout;
        controls->setSpacing(4);
        controls->addWidget(m_minus);
        controls->addWidget(m_qty);
        controls->addWidget(m_plus);
        controls->addWidget(m_unit, 1);
        controls->addSpacing(8);
        controls->addWidget(m_rateCaption);
        controls->addWidget(m_rate);
        column->addLayout(controls);
        column->addWidget(m_margin, 0, Qt::AlignLeft);
        column->addWidget(m_divider);
        // The compact arrangement puts this caption in no layout. Left visible, it would stay at
        // its old place on top of the other controls; the wide branch shows it again.
        m_totalCaption->hide();
    }
    // These minimum widths differ between the arrangements and are set again each time. Quantity
    // and rate keep the ones given in the constructor.
    for (QLineEdit* field : {m_discount, m_tradeDiscount, m_schemeDiscount, m_freeQty})
        fitWidthToText(field, compact ? 56 : 70);
    // Retail and wholesale fields all go into the row. showLabels() hides those that do not belong
    // to the line, and hidden widgets take no room in a layout.
    addField(m_discountLabel, m_discount);
    addField(m_tradeLabel, m_tradeDiscount);
    addField(m_schemeLabel, m_schemeDiscount);
    addField(m_freeLabel, m_freeQty);
    fields->addStretch(1);
    column->addLayout(fields);
    showLabels();
    updateGeometry(); // the area that holds the line lays it out again with the new sizes
}

void BillingCartItemWidget::showLabels()
{
    // The texts depend on both the arrangement and the kind of line, so arrange() and showLine()
    // each call this. A compact wholesale line reads "Disc %", "Scheme %" and "Free"; a compact
    // retail line reads "Disc %" and "Free Qty (+)".
    const bool wholesale = m_line.isWholesale;
    m_discountLabel->setText(m_compact ? QStringLiteral("Disc %") : QStringLiteral("Disc (%)"));
    m_tradeLabel->setText(m_compact ? QStringLiteral("Disc %") : QStringLiteral("Trade Disc (%)"));
    m_schemeLabel->setText(m_compact ? QStringLiteral("Scheme %") : QStringLiteral("Scheme Disc (%)"));
    m_freeLabel->setText(m_compact && wholesale ? QStringLiteral("Free") : QStringLiteral("Free Qty (+)"));
    m_discountLabel->setVisible(!wholesale);
    m_discount->setVisible(!wholesale);
    for (QWidget* w : {static_cast<QWidget*>(m_tradeLabel), static_cast<QWidget*>(m_tradeDiscount),
                       static_cast<QWidget*>(m_schemeLabel), static_cast<QWidget*>(m_schemeDiscount)})
        w->setVisible(wholesale);
}

void BillingCartItemWidget::setLine(const BillingItemDto& line, int displayIndex)
{
    // The old line is copied before m_line is replaced, because follow() needs the old and the new
    // value to tell a real change from a mere refresh.
    const BillingItemDto previous = m_line;
    m_line = line;
    m_displayIndex = displayIndex;
    // When the rate goes from 50 to 45, a field showing 50.00 is rewritten, but one in which the
    // user has just typed 45 is left alone. The discount fields are not followed at all.
    follow(m_rate, previous.unitPrice, line.unitPrice, formatMoney2(line.unitPrice));
    follow(m_qty, previous.quantity, line.quantity, trimmedReal(line.quantity));
    follow(m_freeQty, previous.freeQuantity, line.freeQuantity, trimmedReal(line.freeQuantity));
    showLine();
}

void BillingCartItemWidget::focusQuantity()
{
    // Only the wide arrangement moves the focus here; the compact one just selects the text. With
    // everything selected, the first figure typed replaces the old quantity.
    if (!m_compact)
        m_qty->setFocus(Qt::OtherFocusReason);
    m_qty->selectAll();
}

void BillingCartItemWidget::showLine()
{
    // The flag must be cleared on every way out: an early return added below would leave it set,
    // and the unit list would ignore the user from then on.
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
    m_rack->setText(rack);
    m_rackRow->setVisible(!rack.isEmpty());

    // The margin is the taxable amount less the cost. With 120 against 90 it shows a margin of 30;
    // with 80 against 90 it shows a loss of 10, the sign dropped because the word carries it.
    // Exactly 0 counts as a margin.
    const double margin = l.finalTaxableAmount - l.totalCost();
    if (margin >= 0) {
        m_margin->setText(QStringLiteral("Margin: ") + rupees(margin));
        m_margin->setStyleSheet(QStringLiteral("color: " CSS_EMERALD_700 "; background: " CSS_EMERALD_50 "; border-radius: 4px; padding: 1px 6px;"));
    } else {
        m_margin->setText(QStringLiteral("Loss: ") + rupees(-margin));
        m_margin->setStyleSheet(QStringLiteral("color: " CSS_RED_700 "; background: " CSS_RED_50 "; border-radius: 4px; padding: 1px 6px;"));
    }

    // A step takes away 1, so from a quantity of 1 or less it would ask for zero or below.
    m_minus->setEnabled(l.quantity > 1);
    m_unit->clear();
    m_unit->addItems(l.availableUnits);
    // If the line's unit is not in the list, the first entry is shown, but m_line keeps its own
    // unit. An empty list simply stays without a choice.
    const int unitIndex = l.availableUnits.indexOf(l.selectedSaleUnit);
    m_unit->setCurrentIndex(unitIndex >= 0 ? unitIndex : 0);

    m_total->setText(rupees(l.finalTotalPrice));
    m_gst->setText(QStringLiteral("+") + rupees(l.finalTotalGst) + QStringLiteral(" GST"));
    m_gst->setVisible(l.finalTotalGst > 0);

    showLabels();
    m_showing = false;
}

void BillingCartItemWidget::quantityEdited(const QString& text)
{
    const auto quantity = readNumber(text);
    // On the way to 0.5 the field passes through 0, so such a text is neither sent nor corrected
    // while typing goes on. If it is still there when the focus leaves, eventFilter() puts the
    // line's quantity back.
    if (!quantity || *quantity <= 0)
        return;
    if (m_billing.updateItemQuantity(m_line.id, *quantity))
        return;
    {
        // The bill refused the figure. If the line holds 5 and 50 is refused, the field goes back
        // to 5 with the cursor at the end, ready for the next key.
        const QSignalBlocker block(m_qty);
        m_qty->setText(trimmedReal(m_line.quantity));
        m_qty->setCursorPosition(m_qty->text().size());
    }
    refitWidthToText(m_qty);
    // Sent after the field is restored, so a listener finds it showing the quantity that is
    // billed.
    Q_EMIT stockUpdateRequested(m_line.id);
}

void BillingCartItemWidget::freeQuantityEdited(const QString& text)
{
    // Unlike the quantity, a text that cannot be read is sent as 0, so emptying the field removes
    // the free goods. A refusal only restores the text and emits no stock request.
    if (m_billing.updateWholesaleFields(m_line.id, std::nullopt, std::nullopt, readNumber(text).value_or(0)))
        return;
    {
        const QSignalBlocker block(m_freeQty);
        m_freeQty->setText(trimmedReal(m_line.freeQuantity));
        m_freeQty->setCursorPosition(m_freeQty->text().size());
    }
    refitWidthToText(m_freeQty);
}

void BillingCartItemWidget::stepQuantity(double delta)
{
    // The id is copied first because the update may lead to setLine(), which replaces m_line; the
    // signal below must still carry the id of the line that was stepped.
    const QString id = m_line.id;
    const bool done = m_billing.updateItemQuantity(id, m_line.quantity + delta);
    // Only a refused step up asks for more stock; a refused step down has no use for it. The field
    // needs no restoring here, as the step never wrote to it.
    if (!done && delta > 0)
        Q_EMIT stockUpdateRequested(id);
}

} // namespace kelvora
