/*
 * Builds the widgets of bulk reconciliation, which report what the user does and wait to be told
 * what to show. A click on a challan row calls its toggle callback, and the tick changes when
 * setTicked comes back. A comparison card is built empty and filled by showRow; its edit line and
 * its fields go out through callbacks, and the next showRow brings the result in. The confirmation
 * dialog reads its figures from the state once, while it is being built.
 */
#include "features/challans/widgets/bulk_reconcile_parts.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/elided_label.h"
#include "features/challans/providers/bulk_reconcile_provider.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "features/challans/widgets/reconcile_parts.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

// For a loss the first two characters, the minus and the rupee sign, are cut and put back in the
// other order: "-₹12.50" leaves "12.50" and becomes "₹-12.50". This relies on
// formatRupeesThousands writing the minus first and the rupee sign right after it.
QString bulkTotalText(double amount)
{
    const QString text = formatRupeesThousands(amount); // "-₹12.50" for a loss
    return text.startsWith(u'-') ? QStringLiteral("₹-") + text.mid(2) : text;
}

using namespace reconcile_view;

namespace {

// Rupees grouped in thousands without paise: "₹1,235".
QString wholeRupeesThousands(double value)
{
    // Rounded before formatting, so the three characters cut below are just ".00" and no paise are
    // lost unrounded: 1234.56 becomes 1235, then "₹1,235.00", then "₹1,235".
    QString text = formatRupeesThousands(std::round(value));
    text.chop(3); // ".00"
    return text;
}

} // namespace

// --- a challan of the selection --------------------------------------------------------------------------

ChallanPickRow::ChallanPickRow(const IncomingChallanListItem& challan, std::function<void()> toggle, QWidget* parent)
    : QFrame(parent), m_toggle(std::move(toggle))
{
    setObjectName(QStringLiteral("challanPick"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    m_tick = new QCheckBox(this);
    m_tick->setObjectName(QStringLiteral("challanPickTick"));
    // The box shows the selection, not its own click: a toggle the selection refuses (the last ticked
    // challan) leaves it ticked. A toggle it takes ticks it again through setTicked.
    connect(m_tick, &QCheckBox::clicked, this, [this] {
        // The box has already flipped itself when clicked arrives, so this undoes the flip.
        // setChecked does not emit clicked, so the handler does not call itself.
        m_tick->setChecked(m_ticked);
        m_toggle();
    });
    row->addWidget(m_tick);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* number = new QLabel(challan.challanNumber, this);
    number->setFont(interFont(13, QFont::DemiBold));
    // The C locale keeps the month names English whatever the system language. The date is taken
    // after the change to local time, so it can differ from the UTC one: 20:00 UTC on 5 March is
    // 01:30 on 6 March at UTC+5:30 and shows "06 Mar".
    auto* line = new QLabel(QLocale::c().toString(challan.challanDate.toLocalTime().date(), QStringLiteral("dd MMM")) +
                                QStringLiteral(" • %1 items").arg(challan.itemsCount),
                            this);
    line->setFont(interFont(11, QFont::Normal));
    setTextColour(line, kGrey);
    texts->addWidget(number);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* value = new QLabel(wholeRupeesThousands(challan.totalValue), this);
    value->setFont(interFont(13, QFont::Medium));
    row->addWidget(value);
}

// Called by the owner of the selection, and the one place that changes m_ticked. It does not call
// m_toggle, so bringing the row in line with the selection cannot start another toggle.
void ChallanPickRow::setTicked(bool ticked)
{
    m_ticked = ticked;
    m_tick->setChecked(ticked);
}

// The labels ignore mouse events, which then pass up to the row, while the box accepts the clicks
// it handles; one click therefore toggles once, not twice. Letting go outside the row, after
// dragging off it, does nothing.
void ChallanPickRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_toggle();
    QFrame::mouseReleaseEvent(event);
}

// --- a comparison row ------------------------------------------------------------------------------------

QString BulkComparisonCard::differenceText(double difference)
{
    // Rounded to whole units, where QString::number writes the minus itself and only the plus has
    // to be added: 2.6 gives "+3", -12 gives "-12". The test for zero is made on the unrounded
    // value.
    if (difference == 0)
        return QStringLiteral("—");
    const QString whole = QString::number(difference, 'f', 0);
    return difference > 0 ? QStringLiteral("+") + whole : whole;
}

// Creates the widgets without any row values; showRow has to run before the card has something to
// show, and can run again for each change without rebuilding anything.
BulkComparisonCard::BulkComparisonCard(std::function<void()> toggleEditing, Edit edit, QWidget* parent)
    : QFrame(parent), m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("bulkRowCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    m_band = new QFrame(this);
    m_band->setObjectName(QStringLiteral("bulkRowBand"));
    m_band->setAttribute(Qt::WA_StyledBackground);
    auto* band = new QHBoxLayout(m_band);
    band->setContentsMargins(12, 6, 12, 6);
    m_name = new ElidedLabel(m_band);
    m_name->setObjectName(QStringLiteral("bulkRowName"));
    m_name->setFont(interFont(13, QFont::DemiBold));
    m_name->setMaxLines(1);
    m_badge = new QLabel(m_band);
    m_badge->setObjectName(QStringLiteral("bulkRowStatus"));
    m_badge->setContentsMargins(8, 2, 8, 2);
    band->addWidget(m_name, 1);
    band->addWidget(m_badge);
    column->addWidget(m_band);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(0, 1);
    const QStringList labels{QStringLiteral("Qty"), QStringLiteral("Rate"), QStringLiteral("Amount")};
    // The index ties the three label arrays to their grid row: 0 is the quantity, 1 the rate, 2
    // the amount. showRow fills them by the same index, so a change of order has to be made in
    // both places. Across, the columns are caption, challan value, arrow, bill value and
    // difference.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], this);
        setTextColour(label, kGrey);
        grid->addWidget(label, i, 0);
        m_challanValues[i] = new QLabel(this);
        m_challanValues[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_challanValues[i], i, 1);
        auto* arrow = new QLabel(QStringLiteral("→"), this);
        setTextColour(arrow, kGrey);
        grid->addWidget(arrow, i, 2);
        m_billValues[i] = new QLabel(this);
        m_billValues[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_billValues[i]->setFont(interFont(13, QFont::DemiBold));
        grid->addWidget(m_billValues[i], i, 3);
        m_diffs[i] = new QLabel(this);
        m_diffs[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Holds the column open when the difference is just "—", so the values beside it shift
        // less from one row to the next.
        m_diffs[i]->setMinimumWidth(48);
        grid->addWidget(m_diffs[i], i, 4);
    }
    column->addLayout(grid);

    m_editLine = new QPushButton(this);
    m_editLine->setObjectName(QStringLiteral("bulkRowEdit"));
    m_editLine->setFlat(true);
    m_editLine->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_PRIMARY "; text-align: left; padding: 2px 12px; border: none; }"));
    // The card does not open its own editor: it reports the click, and the editor appears or goes
    // when showRow is next given a row with isEditing changed.
    connect(m_editLine, &QPushButton::clicked, this, [toggleEditing = std::move(toggleEditing)] { toggleEditing(); });
    column->addWidget(m_editLine);

    m_editor = new QWidget(this);
    auto* editor = new QGridLayout(m_editor);
    editor->setContentsMargins(12, 0, 12, 0);
    // The second text of each pair serves as the input's object name, the key passed to m_edit,
    // the key field() looks up and the key showRow reads its value by. A field added here needs an
    // entry in showRow's map too, or the at() there throws.
    const std::vector<std::pair<QString, QString>> fields{
        {QStringLiteral("Qty"), QStringLiteral("billQty")},         {QStringLiteral("Rate"), QStringLiteral("billRate")},
        {QStringLiteral("Free Qty"), QStringLiteral("billFreeQty")}, {QStringLiteral("MRP"), QStringLiteral("billMrp")},
        {QStringLiteral("GST %"), QStringLiteral("billGstPct")},     {QStringLiteral("Trade Disc %"), QStringLiteral("billDiscountPct")}};
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString key = fields[i].second;
        auto* input = new QLineEdit(m_editor);
        input->setObjectName(key);
        input->setAlignment(Qt::AlignRight);
        // textEdited fires for the user's typing but not for setText, so the values showRow writes
        // do not come back as edits.
        connect(input, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            // Text that is no number (an emptied field too) changes nothing.
            if (const std::optional<double> value = realFromText(text.trimmed().toStdString()))
                m_edit(key, *value);
        });
        m_fields[key] = input;
        editor->addWidget(challan_form::captioned(fields[i].first, input, m_editor), int(i / 2), int(i % 2));
    }
    column->addWidget(m_editor);
}

// Gives null for a key that is not one of the six set up in the constructor. The input stays owned
// by the card.
QLineEdit* BulkComparisonCard::field(const QString& key) const
{
    const auto found = m_fields.find(key);
    return found == m_fields.end() ? nullptr : found->second;
}

// Brings the whole card in line with the row: colours, texts, the edit line and the editor's
// fields. The card keeps no copy of the row, so a changed row has to be passed in again to be
// seen.
void BulkComparisonCard::showRow(const ReconcileComparisonItem& row)
{
    const StatusLook look = statusLook(row.status);
    // The #name selectors keep the border and background off the child widgets. Both %1 marks are
    // filled by the single arg, which gives the border and the band the same tint.
    setStyleSheet(QStringLiteral("#bulkRowCard { background: white; border: 1px solid %1; border-radius: 8px; }"
                                 "#bulkRowBand { background: %1; border-top-left-radius: 8px; border-top-right-radius: 8px; }")
                      .arg(look.tint.name()));
    m_name->setText(row.medicineName);
    m_name->setToolTip(row.medicineName);
    m_badge->setText(comparisonLabel(row.status));
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 9px; }").arg(look.colour.name()));

    const double challanValues[3] = {row.challanQty, row.challanRate, row.challanAmount()};
    const double billValues[3] = {row.billQty, row.billRate, row.billAmount()};
    for (int i = 0; i < 3; ++i) {
        m_challanValues[i]->setText(i == 0 ? QString::number(challanValues[i], 'f', 0) : rupees(challanValues[i]));
        m_billValues[i]->setText(i == 0 ? QString::number(billValues[i], 'f', 0) : rupees(billValues[i]));
        // Bill minus challan, so a plus in green means the bill has more: 10 on the challan and 12
        // on the bill give "+2", while 8 on the bill gives "-2" in red. The amount line takes the
        // row's own amountDiff instead of subtracting here.
        const double difference = i == 2 ? row.amountDiff() : billValues[i] - challanValues[i];
        m_diffs[i]->setText(differenceText(difference));
        setTextColour(m_diffs[i], difference == 0 ? kGrey : difference > 0 ? kGreen : kRed);
    }

    m_editLine->setVisible(row.status != ComparisonStatus::missing);
    m_editLine->setText(row.isEditing ? QStringLiteral("Collapse") : QStringLiteral("Edit Bill Values"));
    m_editLine->setIcon(shellIcon(row.isEditing ? QStringLiteral("arrowUp") : QStringLiteral("edit"), kTeal, 16));
    // The status is tested as well as isEditing, so a missing row keeps its editor hidden even if
    // it is marked as being edited.
    m_editor->setVisible(row.isEditing && row.status != ComparisonStatus::missing);
    const std::map<QString, double> values{{QStringLiteral("billQty"), row.billQty},       {QStringLiteral("billRate"), row.billRate},
                                           {QStringLiteral("billFreeQty"), row.billFreeQty}, {QStringLiteral("billMrp"), row.billMrp},
                                           {QStringLiteral("billGstPct"), row.billGstPct},   {QStringLiteral("billDiscountPct"), row.billDiscountPct}};
    for (const auto& [key, input] : m_fields) {
        // The field being typed into keeps its text.
        if (input->hasFocus())
            continue;
        const double value = values.at(key);
        // Zero is shown as an empty field. Emptying a field sends no edit, so a 5 that was cleared
        // comes back with the first showRow after the field has lost the focus.
        input->setText(value == 0 ? QString() : challan_form::decimalText(value));
    }
}

// --- the confirmation ------------------------------------------------------------------------------------

BulkReconcileConfirmDialog::BulkReconcileConfirmDialog(const BulkReconcileState& state, QWidget* parent) : QDialog(parent)
{
    // The figures are worked out here and the state is not kept, so it need not outlive the
    // constructor.
    const ComparisonFigures f = state.figures();
    QVBoxLayout* column = questionColumn(this, QStringLiteral("bulkReconcileConfirm"), QStringLiteral("Confirm Bulk Reconciliation"), 8);
    // The supplier's name wraps anywhere and is cut after three lines: it never widens the dialog.
    m_question = nameLabel(QStringLiteral("Reconcile %1 challans from %2?").arg(state.selectedCount()).arg(state.supplierName), this, 3);
    m_question->setObjectName(QStringLiteral("bulkConfirmQuestion"));
    column->addWidget(m_question);
    // Captures the local column by reference, so it must not be used after the constructor ends.
    // It returns the value's label, which only the impact row below keeps; the name lets the
    // others be found by object name.
    const auto confirmRow = [&](const QString& label, const QString& value, const QColor& colour, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, this), 1);
        auto* text = new QLabel(value, this);
        text->setObjectName(name);
        text->setFont(interFont(13, QFont::DemiBold));
        setTextColour(text, colour);
        row->addWidget(text);
        column->addLayout(row);
        return text;
    };
    // The four counts take their colours from statusLook, as the cards' badges do, so a status
    // looks the same in both places.
    confirmRow(QStringLiteral("Match"), QString::number(f.match), statusLook(ComparisonStatus::match).colour, QStringLiteral("bulkConfirmMatch"));
    confirmRow(QStringLiteral("Mismatch"), QString::number(f.mismatch), statusLook(ComparisonStatus::mismatch).colour, QStringLiteral("bulkConfirmMismatch"));
    confirmRow(QStringLiteral("Missing"), QString::number(f.missing), statusLook(ComparisonStatus::missing).colour, QStringLiteral("bulkConfirmMissing"));
    confirmRow(QStringLiteral("New"), QString::number(f.newItems), statusLook(ComparisonStatus::newItem).colour, QStringLiteral("bulkConfirmNew"));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    setTextColour(divider, AppColors::border);
    column->addWidget(divider);
    // Zero counts as a gain: it is green and written by signedUnits. A loss goes through
    // QString::number, which already writes the minus, so -5 shows as "-5" in red.
    const bool gain = f.stockImpact >= 0;
    m_impact = confirmRow(QStringLiteral("Net Stock Impact"), gain ? signedUnits(f.stockImpact) : QString::number(f.stockImpact),
                          gain ? kGreen : kRed, QStringLiteral("bulkConfirmImpact"));
    questionButtons(this, column, QStringLiteral("Reconcile All"), QStringLiteral("bulkConfirm"));
}

} // namespace kelvora
