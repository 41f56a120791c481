/*
 * Shows one row of a comparison, challan values over bill values, and lets the bill values be
 * edited in place. The constructor builds the widgets without any figures; showRow() fills them
 * and decides what is visible, so it has to run before the card is of use and again after each
 * change to the row. Edits travel the other way: an input passes its key and new value to
 * `m_edit`, and the toggle calls its callback. Neither alters the card directly, which changes
 * when the owner passes the updated row to showRow().
 */
#include "features/challans/widgets/reconcile_row_card.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "features/challans/widgets/reconcile_parts.h"
#include "widgets/icons/shell_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

using namespace reconcile_view;

namespace {

// Right alignment keeps the figures of the challan and bill rows under each other; `bold` marks
// the bill's.
QLabel* cell(const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(interFont(12, bold ? QFont::DemiBold : QFont::Normal));
    return label;
}

// A number's input text: its shortest form with at least one decimal (10 -> "10.0").
QString inputText(const QVariant& value)
{
    // Only a QVariant holding a double is formatted as a number. A batch "10" is a string and
    // stays "10", while a quantity of 10 becomes "10.0".
    return value.typeId() == QMetaType::Double ? challan_form::decimalText(value.toDouble()) : value.toString();
}

// The keys are those given to addInput(). The last return serves "billHsnCode" and also any key
// not listed, so a new input needs its own branch here or it will show the HSN code.
QVariant valueOf(const ReconcileComparisonItem& row, const QString& key)
{
    if (key == QLatin1String("billQty"))
        return row.billQty;
    if (key == QLatin1String("billRate"))
        return row.billRate;
    if (key == QLatin1String("billFreeQty"))
        return row.billFreeQty;
    if (key == QLatin1String("billMrp"))
        return row.billMrp;
    if (key == QLatin1String("billDiscountPct"))
        return row.billDiscountPct;
    if (key == QLatin1String("billSaleDiscountPct"))
        return row.billSaleDiscountPct;
    if (key == QLatin1String("billGstPct"))
        return row.billGstPct;
    if (key == QLatin1String("billBatchNumber"))
        return row.billBatchNumber;
    return row.billHsnCode;
}

} // namespace

// Both callbacks are called without a check, so they must not be empty.
ReconcileRowCard::ReconcileRowCard(std::function<void()> toggleEditing, Edit edit, QWidget* parent)
    : QFrame(parent), m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("reconcileRowCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("rowName"));
    m_name->setFont(interFont(13, QFont::DemiBold));
    m_batch = new QLabel(this);
    m_batch->setObjectName(QStringLiteral("rowBatch"));
    m_batch->setFont(interFont(11, QFont::Normal));
    setTextColour(m_batch, kGrey);
    names->addWidget(m_name);
    names->addWidget(m_batch);
    top->addLayout(names, 1);
    m_chip = new QLabel(this);
    m_chip->setObjectName(QStringLiteral("rowStatus"));
    m_chip->setContentsMargins(8, 2, 8, 2);
    top->addWidget(m_chip, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(0, 1);
    const QStringList headings{QStringLiteral("Qty"), QStringLiteral("Rate"), QStringLiteral("Net Rate"), QStringLiteral("Amount")};
    // Column 0 holds the row names, so heading `c` goes to column c + 1: "Qty" to 1 and "Amount"
    // to 4, matching the cells added below.
    for (int c = 0; c < headings.size(); ++c) {
        QLabel* h = cell(headings[c], this);
        setTextColour(h, kGrey);
        h->setMinimumWidth(84);
        grid->addWidget(h, 0, c + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Challan"), this), 1, 0);
    m_challanQty = cell({}, this);
    m_challanRate = cell({}, this);
    m_challanNet = cell({}, this);
    m_challanAmount = cell({}, this);
    grid->addWidget(m_challanQty, 1, 1);
    grid->addWidget(m_challanRate, 1, 2);
    grid->addWidget(m_challanNet, 1, 3);
    grid->addWidget(m_challanAmount, 1, 4);

    auto* billLabel = new QWidget(this);
    auto* billRow = new QHBoxLayout(billLabel);
    billRow->setContentsMargins(0, 0, 0, 0);
    billRow->setSpacing(4);
    billRow->addWidget(new QLabel(QStringLiteral("Bill"), billLabel));
    m_toggle = new QToolButton(billLabel);
    m_toggle->setObjectName(QStringLiteral("rowEditToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setToolTip(QStringLiteral("Edit bill values"));
    // The click only reports; the icon and the inputs change when showRow() next gets a row with
    // the other isEditing value.
    connect(m_toggle, &QToolButton::clicked, this, [toggleEditing = std::move(toggleEditing)] { toggleEditing(); });
    billRow->addWidget(m_toggle);
    billRow->addStretch(1);
    grid->addWidget(billLabel, 2, 0);
    // Quantity and rate are texts, or inputs while the row is open for editing.
    auto* qtyCell = new QWidget(this);
    // Text and input share one grid cell, and showRow() shows one of the two, so opening the row
    // for editing does not move the other columns.
    auto* qtyLayout = new QHBoxLayout(qtyCell);
    qtyLayout->setContentsMargins(0, 0, 0, 0);
    m_billQty = cell({}, qtyCell, true);
    qtyLayout->addWidget(m_billQty);
    qtyLayout->addWidget(addInput(QStringLiteral("billQty"), true, qtyCell));
    auto* rateCell = new QWidget(this);
    auto* rateLayout = new QHBoxLayout(rateCell);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    m_billRate = cell({}, rateCell, true);
    rateLayout->addWidget(m_billRate);
    rateLayout->addWidget(addInput(QStringLiteral("billRate"), true, rateCell));
    m_billNet = cell({}, this, true);
    m_billAmount = cell({}, this, true);
    m_billAmount->setObjectName(QStringLiteral("rowBillAmount"));
    grid->addWidget(qtyCell, 2, 1);
    grid->addWidget(rateCell, 2, 2);
    grid->addWidget(m_billNet, 2, 3);
    grid->addWidget(m_billAmount, 2, 4);
    column->addLayout(grid);

    // The remaining bill fields sit in one container, so showRow() can show or hide them together;
    // quantity and rate stay outside it, in the grid.
    m_editor = new QWidget(this);
    auto* editorColumn = new QVBoxLayout(m_editor);
    editorColumn->setContentsMargins(0, 4, 0, 0);
    auto* divider = new QFrame(m_editor);
    divider->setFrameShape(QFrame::HLine);
    setTextColour(divider, AppColors::border);
    editorColumn->addWidget(divider);
    // Each inner list is one row of the editor, of at most three fields; the second text of a pair
    // is the key used for the input, for `m_edit` and in valueOf().
    const std::vector<std::vector<std::pair<QString, QString>>> lines{
        {{QStringLiteral("Free Qty"), QStringLiteral("billFreeQty")}, {QStringLiteral("MRP"), QStringLiteral("billMrp")},
         {QStringLiteral("Trade Disc%"), QStringLiteral("billDiscountPct")}},
        {{QStringLiteral("Sale Disc%"), QStringLiteral("billSaleDiscountPct")}, {QStringLiteral("GST%"), QStringLiteral("billGstPct")},
         {QStringLiteral("Batch"), QStringLiteral("billBatchNumber")}},
        {{QStringLiteral("HSN"), QStringLiteral("billHsnCode")}}};
    for (const auto& line : lines) {
        auto* row = new QHBoxLayout;
        for (const auto& [caption, key] : line) {
            // Batch and HSN are identifiers and stay text: as a number, "0045" would lose its
            // leading zeros.
            const bool number = key != QLatin1String("billBatchNumber") && key != QLatin1String("billHsnCode");
            row->addWidget(challan_form::captioned(caption, addInput(key, number, m_editor), m_editor), 1);
        }
        // Short rows are filled up to three equal shares. The HSN row has one field, so `pad` runs
        // over 1 and 2 and adds two stretches, leaving the field about a third of the width like
        // those above it.
        for (size_t pad = line.size(); pad < 3; ++pad)
            row->addStretch(1);
        editorColumn->addLayout(row);
    }
    column->addWidget(m_editor);

    m_stock = new QLabel(this);
    m_stock->setObjectName(QStringLiteral("rowStock"));
    m_stock->setAlignment(Qt::AlignRight);
    m_stock->setFont(interFont(12, QFont::DemiBold));
    column->addWidget(m_stock);
}

// The key serves as object name, as map key and as the field name given to `m_edit`, so it must be
// unique within the card: a second input with the same key would replace the first in `m_inputs`.
QLineEdit* ReconcileRowCard::addInput(const QString& key, bool number, QWidget* parent)
{
    auto* input = new QLineEdit(parent);
    input->setObjectName(key);
    input->setFixedHeight(28);
    if (number) {
        input->setAlignment(Qt::AlignRight);
        input->setMaximumWidth(110);
    }
    // textEdited does not fire for setText(), so refreshing the inputs in showRow() does not come
    // back as an edit.
    connect(input, &QLineEdit::textEdited, this, [this, key, number](const QString& text) {
        // An emptied or unreadable number is 0.
        m_edit(key, number ? QVariant(challan_form::amountOfText(text)) : QVariant(text));
    });
    m_inputs[key] = input;
    return input;
}

QLineEdit* ReconcileRowCard::input(const QString& key) const
{
    // find() is used because operator[] would insert a null entry for an unknown key and is not
    // available on a const map.
    const auto found = m_inputs.find(key);
    return found == m_inputs.end() ? nullptr : found->second;
}

// The whole card is written anew from `row` on each call, apart from the text of an input that has
// the focus. It may therefore be called while the user types, and the net rate and amount then
// follow the typing.
void ReconcileRowCard::showRow(const ReconcileComparisonItem& row)
{
    const StatusLook look = statusLook(row.status);
    // The background is the tint at an alpha of 64 out of 255, about a quarter. HexArgb is needed
    // to keep that alpha: a tint of #ffebee becomes "#40ffebee", while the plain name() used for
    // the border leaves alpha out.
    setStyleSheet(QStringLiteral("#reconcileRowCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(QColor(look.tint.red(), look.tint.green(), look.tint.blue(), 64).name(QColor::HexArgb), look.tint.name()));
    m_name->setText(row.medicineName);
    m_batch->setText(QStringLiteral("Strip • Batch: ") + row.billBatchNumber);
    // Without a batch the line would end in a bare "Batch: ", so it is hidden.
    m_batch->setVisible(!row.billBatchNumber.isEmpty());
    m_chip->setText(look.symbol + QLatin1Char(' ') + comparisonLabel(row.status));
    m_chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; }").arg(look.colour.name(), look.tint.name()));

    // Quantities are shown with one decimal, so 10 reads "10.0", as it does in the input.
    m_challanQty->setText(QString::number(row.challanQty, 'f', 1));
    m_challanRate->setText(rupees(row.challanRate));
    m_challanNet->setText(rupees(row.challanNetRate()));
    m_challanAmount->setText(rupees(row.challanAmount()));
    m_billQty->setText(QString::number(row.billQty, 'f', 1));
    m_billRate->setText(rupees(row.billRate));
    m_billNet->setText(rupees(row.billNetRate()));
    m_billAmount->setText(rupees(row.billAmount()));

    m_toggle->setIcon(shellIcon(row.isEditing ? QStringLiteral("checkCircle") : QStringLiteral("edit"), kTeal, 16));
    m_billQty->setVisible(!row.isEditing);
    m_billRate->setVisible(!row.isEditing);
    m_editor->setVisible(row.isEditing);
    for (const auto& [key, input] : m_inputs) {
        // Quantity and rate are outside `m_editor` and must be hidden one by one when the row is
        // closed. The other inputs are left visible here, as their hidden parent already keeps
        // them off the screen.
        input->setVisible(row.isEditing || (key != QLatin1String("billQty") && key != QLatin1String("billRate")));
        // The input being typed into keeps its text (and caret): "12." stays "12.", not "12.0".
        if (!input->hasFocus())
            input->setText(inputText(valueOf(row, key)));
    }

    // An impact of 3 gives "Stock: +3" in green and -3 gives "Stock: -3" in red. Zero hides the
    // label, so the text and red colour it is still given are not seen.
    const int impact = row.stockImpact();
    m_stock->setVisible(impact != 0);
    m_stock->setText(QStringLiteral("Stock: ") + (impact > 0 ? QStringLiteral("+") : QString()) + QString::number(impact));
    setTextColour(m_stock, impact > 0 ? kGreen : kRed);
}

} // namespace kelvora
