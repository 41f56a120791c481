/*
 * Shows one chip per sale unit, with a check box and, while the unit is offered, a quantity and a
 * price field. The widgets hold no data of their own: a user's change goes through the
 * purchase_lines rules into the row's options, refresh() then redraws the chips from those
 * options, and the changed callback runs last. Because redrawing happens during typing, it must
 * neither set off the handlers again nor overwrite a text that already means the right number.
 */
#include "features/purchase/widgets/units_of_sale_builder.h"

#include "core/json_readers.h"
#include "core/theme/app_colors.h"
#include "core/widgets/plain_text_labels.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "widgets/flow_layout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Keeps the user's text while it reads as the shown number; unreadable texts read as `unreadable`.
void followText(QLineEdit* field, const QString& text, double unreadable)
{
    // For the quantity an unreadable text counts as 1, for the price as 0. A quantity field whose
    // text gives no number is therefore left alone while the row's quantity is 1, instead of being
    // filled in under the user's cursor.
    const double now = realFromText(field->text().toStdString()).value_or(unreadable);
    const double wanted = realFromText(text.toStdString()).value_or(unreadable);
    // The texts may differ as long as the numbers agree: 10.0 in the field stays when the row's
    // text is 10.
    if (field->text() != text && now != wanted) {
        // setText does not emit textEdited, which the handlers use; the blocker holds back
        // textChanged too.
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

} // namespace

// Wraps a form line in the accessors the other constructor takes. They read the line anew at each
// call, so a unit or selling price changed elsewhere appears at the next refresh(). Such a row is
// editable at all times.
UnitsOfSaleBuilder::UnitsOfSaleBuilder(PurchaseFormItemPtr line, std::function<void()> changed, QWidget* parent)
    : UnitsOfSaleBuilder(UnitsOfSaleRow{[line]() -> PurchaseUnitOptions& { return line->unitOptions; },
                                        [line] { return line->unit; }, [line] { return line->sellingPrice; },
                                        [] { return true; }},
                         std::move(changed), parent)
{
}

// The options, base unit and selling price accessors and the changed callback are called
// unchecked, so they must be set; only editable may be left empty.
UnitsOfSaleBuilder::UnitsOfSaleBuilder(UnitsOfSaleRow row, std::function<void()> changed, QWidget* parent)
    : QWidget(parent), m_row(std::move(row)), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("unitsOfSale"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Units of Sale"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(heading);
    auto* chipsHolder = new QWidget(this);
    auto* flow = new FlowLayout(chipsHolder, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipsHolder);

    for (const QString& unit : purchase_lines::saleUnits()) {
        Chip chip;
        chip.unit = unit;
        chip.box = new QWidget(chipsHolder);
        chip.box->setObjectName(QStringLiteral("unitChip_") + unit);
        chip.box->setFixedWidth(150);
        chip.box->setAttribute(Qt::WA_StyledBackground);
        auto* lines = new QVBoxLayout(chip.box);
        lines->setContentsMargins(6, 4, 6, 4);
        lines->setSpacing(4);
        chip.check = new QCheckBox(literalText(unit), chip.box);
        chip.check->setObjectName(QStringLiteral("unitCheck_") + unit);
        lines->addWidget(chip.check);
        chip.fields = new QWidget(chip.box);
        auto* row = new QHBoxLayout(chip.fields);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        chip.quantity = new QLineEdit(chip.fields);
        chip.quantity->setObjectName(QStringLiteral("unitQty_") + unit);
        chip.quantity->setPlaceholderText(QStringLiteral("Qty"));
        chip.quantity->setToolTip(QStringLiteral("Qty"));
        chip.price = new QLineEdit(chip.fields);
        chip.price->setObjectName(QStringLiteral("unitPrice_") + unit);
        chip.price->setPlaceholderText(QStringLiteral("Price"));
        chip.price->setToolTip(QStringLiteral("Price"));
        // Two fields share a chip: the small padding of a field set among other controls.
        chip.quantity->setProperty("density", QStringLiteral("compact"));
        chip.price->setProperty("density", QStringLiteral("compact"));
        row->addWidget(chip.quantity);
        row->addWidget(chip.price);
        lines->addWidget(chip.fields);
        flow->addWidget(chip.box);
        m_chips.push_back(chip);
    }
    // Connected once all chips are in place. The handlers keep an index, since a pointer into the
    // vector could have been invalidated while it grew; the chips must therefore keep their order
    // afterwards.
    for (size_t i = 0; i < m_chips.size(); ++i) {
        connect(m_chips[i].check, &QCheckBox::toggled, this, [this, i](bool on) {
            purchase_lines::setUnitOffered(m_row.options(), m_row.sellingPrice(), m_chips[i].unit, on);
            // The chips are redrawn before the callback, so the callback finds them in step with
            // the options.
            refresh();
            m_changed();
        });
        connect(m_chips[i].quantity, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // When the rule returns false, neither the redraw nor the callback runs, and the typed
            // text stays in the field.
            if (!purchase_lines::setUnitQuantity(m_row.options(), m_row.baseUnit(), m_row.sellingPrice(), m_chips[i].unit, text))
                return;
            refresh();
            m_changed();
        });
        connect(m_chips[i].price, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (!purchase_lines::setUnitPrice(m_row.options(), m_chips[i].unit, text))
                return;
            refresh();
            m_changed();
        });
    }
    // The first fill from the row, without calling the changed callback.
    refresh();
}

void UnitsOfSaleBuilder::refresh()
{
    for (Chip& chip : m_chips)
        showChip(chip);
}

void UnitsOfSaleBuilder::showChip(Chip& chip)
{
    const purchase_lines::UnitChip shown = purchase_lines::unitChip(m_row.options(), m_row.baseUnit(), chip.unit);
    // Without an editable accessor the chip is enabled. Disabling the box disables its check box
    // and fields with it.
    chip.box->setEnabled(!m_row.editable || m_row.editable());
    {
        // setChecked would emit toggled, and the handler would write to the options and call
        // refresh() again from within this one.
        const QSignalBlocker quiet(chip.check);
        chip.check->setChecked(shown.selected);
    }
    chip.fields->setVisible(shown.selected);
    const QColor edge = shown.selected ? AppColors::primary : AppColors::border;
    // The selector names this box, so the border does not spread to the widgets inside it.
    chip.box->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 6px; }")
                                .arg(chip.box->objectName(), edge.name()));
    chip.check->setStyleSheet(QStringLiteral("color: %1;").arg((shown.selected ? AppColors::text : AppColors::textGrey).name()));
    followText(chip.quantity, shown.quantityText, 1);
    followText(chip.price, shown.priceText, 0);
}

} // namespace kelvora
