/*
 * Edits the units of sale held by the medicine form. Typing and ticking go to the form at once,
 * and sync() brings the form's state back into the widgets. Nothing here listens to the form, so a
 * change of its state shows only after sync() is called. The row widgets are kept between calls
 * and made anew only when the units themselves differ, which lets a field keep its focus while its
 * values change.
 */
#include "features/inventory/widgets/units_of_sale_panel.h"

#include "features/inventory/providers/medicine_form_provider.h"
#include "core/theme/css_colors.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLineEdit* smallField(const QString& name, const QString& hint, QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(hint);
    // A hint for on-screen keyboards only; no validator is set, so the form receives the text as
    // typed.
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->setFixedHeight(34);
    f->setMinimumWidth(70);
    f->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 0 8px; background: white; }"
                                    "QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    return f;
}

void showText(QLineEdit* field, const QString& text)
{
    // Text that comes back from the form unchanged is not set again, which would move the cursor
    // while the user types in the middle.
    if (field->text() == text)
        return;
    const QSignalBlocker quiet(field);
    field->setText(text); // the cursor goes to the end
}

} // namespace

UnitsOfSalePanel::UnitsOfSalePanel(MedicineFormNotifier& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // Builds the first rows, so it must follow the creation of the layout they are added to.
    sync();
}

void UnitsOfSalePanel::rebuild()
{
    // Deleting a row also deletes its tick box, fields and labels and takes it out of the layout.
    // The pointers in m_lines are dead from here until the clear().
    for (Line& line : m_lines)
        delete line.row;
    m_lines.clear();
    const UnitRows& rows = m_form.state().unitOptions;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString unit = rows[i].unit;
        const QString key = QStringLiteral("unit") + unit;
        auto* row = new QFrame(this);
        row->setObjectName(key);
        // The selector names this frame, so the border is not inherited by the widgets inside it.
        if (i + 1 < rows.size()) // lines divide the rows
            row->setStyleSheet(QStringLiteral("#%1 { border-bottom: 1px solid " CSS_BORDER "; }").arg(key));
        row->setMinimumHeight(46);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 4, 4, 4);
        h->setSpacing(10);
        auto* tick = new QCheckBox(row);
        tick->setObjectName(key + QStringLiteral("Tick"));
        h->addWidget(tick);
        auto* name = new QLabel(unit, row);
        name->setMinimumWidth(80);
        name->setStyleSheet(QStringLiteral("font-weight: 700; color: " CSS_TEXT ";"));
        h->addWidget(name);
        h->addStretch();
        QLineEdit* price = smallField(key + QStringLiteral("Price"), QStringLiteral("Price"), row);
        QLineEdit* qty = smallField(key + QStringLiteral("Qty"), QStringLiteral("Qty (conv.)"), row);
        auto* priceLabel = new QLabel(QStringLiteral("Price"), row);
        auto* qtyLabel = new QLabel(QStringLiteral("Qty (conv.)"), row);
        priceLabel->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
        qtyLabel->setStyleSheet(priceLabel->styleSheet());
        h->addWidget(priceLabel);
        h->addWidget(price, 1);
        h->addWidget(qtyLabel);
        h->addWidget(qty, 1);
        // The unit is captured by value, as the state it was read from can change while the row
        // lives on.
        connect(tick, &QCheckBox::toggled, this, [this, unit](bool on) { m_form.setUnitAvailability(unit, on); });
        // textEdited comes from the user's typing only, not from setText(), so sync() does not
        // feed its own texts back to the form.
        connect(price, &QLineEdit::textEdited, this, [this, unit](const QString& t) { m_form.setUnitPrice(unit, t); });
        connect(qty, &QLineEdit::textEdited, this, [this, unit](const QString& t) { m_form.setUnitQty(unit, t); });
        m_rows->addWidget(row);
        m_lines.push_back(Line{unit, row, tick, price, qty});
    }
}

void UnitsOfSalePanel::sync()
{
    const UnitRows& rows = m_form.state().unitOptions;
    // Names are compared in order, so the same units in another order also rebuild. A different
    // count ends the loop before m_lines is read past its end.
    bool same = rows.size() == m_lines.size();
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].unit == m_lines[i].unit;
    if (!same)
        rebuild();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Line& line = m_lines[i];
        {
            // setChecked() would emit toggled and send the value back to the form. The inner scope
            // ends the blocking at once, so the user's clicks still arrive.
            const QSignalBlocker quiet(line.tick);
            line.tick->setChecked(rows[i].isAvailable);
        }
        line.tick->setEnabled(m_editable);
        line.price->setVisible(rows[i].isAvailable);
        line.qty->setVisible(rows[i].isAvailable);
        // The captions are not kept in Line and are found by their text, which must stay the same
        // as in rebuild().
        for (QLabel* label : line.row->findChildren<QLabel*>())
            if (label->text() == QLatin1String("Price") || label->text() == QLatin1String("Qty (conv.)"))
                label->setVisible(rows[i].isAvailable);
        line.price->setEnabled(m_editable);
        line.qty->setEnabled(m_editable);
        showText(line.price, rows[i].price);
        showText(line.qty, rows[i].qty);
    }
}

void UnitsOfSalePanel::setEditable(bool editable)
{
    // The flag is kept because sync() applies it on every call, also to rows built later.
    m_editable = editable;
    sync();
}

} // namespace kelvora
