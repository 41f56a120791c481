/*
 * Edits one incoming challan line, with `m_line` as the single source of truth. Typing writes
 * straight into the line, and an amount also refreshes the money labels and tells the form. Going
 * the other way, showLine() copies the line into the inputs after construction or after a medicine
 * is picked. The captioned fields are built once and only moved between rows by setWide(), which
 * also gives them their first arrangement.
 */
#include "features/challans/widgets/incoming_line_card.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

using challan_form::captioned;

IncomingLineCard::IncomingLineCard(IncomingChallanLine line, QWidget* parent) : QFrame(parent), m_line(std::move(line))
{
    setObjectName(QStringLiteral("incomingLine"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#incomingLine { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    // One factory serves the ten text inputs: the pointer to member says which string of the line
    // an input writes. The handler copies `text` and `amount` because it runs long after the
    // constructor has returned.
    const auto field = [this](const QString& key, QString IncomingChallanLine::*text, bool amount, const QString& hint = {}) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("incoming_") + key);
        edit->setPlaceholderText(hint);
        if (amount)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // textEdited comes from the user's typing and not from setText(), so showLine() can fill
        // the inputs without writing back into the line or emitting amountsChanged().
        connect(edit, &QLineEdit::textEdited, this, [this, text, amount](const QString& typed) {
            m_line.*text = typed;
            // Name, batch, expiry and pack size play no part in the totals, so typing in them
            // stops here.
            if (amount) {
                showAmounts();
                Q_EMIT amountsChanged();
            }
        });
        m_fields.emplace_back(key, edit);
        return edit;
    };

    auto* top = new QHBoxLayout;
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("incomingLineNumber"));
    m_number->setFixedSize(24, 24);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setStyleSheet(QStringLiteral("QLabel { background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY "; border-radius: 12px; font-weight: 600; }"));
    top->addWidget(m_number, 0, Qt::AlignBottom);
    QLineEdit* name = field(QStringLiteral("name"), &IncomingChallanLine::name, false, QStringLiteral("Enter medicine name"));
    m_mapped = name->addAction(shellIcon(QStringLiteral("checkCircle"), AppColors::success, 16), QLineEdit::TrailingPosition);
    m_mapped->setObjectName(QStringLiteral("incomingLineMapped"));
    m_mapped->setToolTip(QStringLiteral("Mapped to inventory medicine"));
    top->addWidget(captioned(QStringLiteral("Medicine Name *"), name, this), 1);
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("incomingLineRemove"));
    remove->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error, 18));
    remove->setToolTip(QStringLiteral("Remove Item"));
    remove->setAutoRaise(true);
    // The card only asks to be removed and passes itself along; taking it out of the form is up to
    // the receiver.
    connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeAsked(this); });
    top->addWidget(remove, 0, Qt::AlignBottom);
    column->addLayout(top);

    // setWide() picks these by index, so the order here (batch, expiry, pack size, then the unit
    // added below) is part of the layout.
    m_describe = {captioned(QStringLiteral("Batch No"), field(QStringLiteral("batch"), &IncomingChallanLine::batch, false), this),
                  captioned(QStringLiteral("Expiry (MM/yy)"), field(QStringLiteral("expiry"), &IncomingChallanLine::expiry, false, QStringLiteral("e.g. 12/28")), this),
                  captioned(QStringLiteral("Pack Size"), field(QStringLiteral("packSize"), &IncomingChallanLine::packSize, false, QStringLiteral("e.g. 10x10")), this)};
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("incoming_unit"));
    m_unit->addItems(IncomingChallanLine::units());
    m_unit->setStyleSheet(kComboArrowRules);
    // activated is emitted for a choice made by the user, not for the setCurrentIndex() in
    // showLine(). An index outside the list would give an empty unit through value().
    connect(m_unit, &QComboBox::activated, this, [this](int at) { m_line.unit = IncomingChallanLine::units().value(at); });
    m_describe.push_back(captioned(QStringLiteral("Unit"), m_unit, this));
    // These six are also placed by index in setWide(); a field added in the middle would shift the
    // ones after it.
    m_amounts = {captioned(QStringLiteral("Qty *"), field(QStringLiteral("qty"), &IncomingChallanLine::qty, true), this),
                 captioned(QStringLiteral("Free Qty"), field(QStringLiteral("freeQty"), &IncomingChallanLine::freeQty, true), this),
                 captioned(QStringLiteral("Rate (₹) *"), field(QStringLiteral("rate"), &IncomingChallanLine::rateText, true), this),
                 captioned(QStringLiteral("MRP (₹)"), field(QStringLiteral("mrp"), &IncomingChallanLine::mrp, true), this),
                 captioned(QStringLiteral("Disc %"), field(QStringLiteral("discount"), &IncomingChallanLine::discount, true), this),
                 captioned(QStringLiteral("GST %"), field(QStringLiteral("gst"), &IncomingChallanLine::gst, true), this)};
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    column->addLayout(rows);
    m_rows = std::make_unique<challan_form::FieldRows>(rows);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    // showAmounts() writes to these labels as 0, 1 and 2, so they must be created in the order
    // taxable, GST, total.
    for (const char* name : {"incomingLineTaxable", "incomingLineGst", "incomingLineTotal"}) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(interFont(12, QFont::Medium));
        setTextColour(label, AppColors::textSecondary);
        footer->addWidget(label);
        footer->addSpacing(14);
        m_money.push_back(label);
    }
    column->addLayout(footer);
    // This comes last because it reads the inputs, the mapped mark, the unit box and the money
    // labels, which must all exist by now.
    showLine();
}

QLineEdit* IncomingLineCard::field(const QString& name) const
{
    // The keys here are without the "incoming_" prefix of the object names: "qty" finds the input
    // named "incoming_qty". An unknown name gives null.
    for (const auto& [key, edit] : m_fields)
        if (key == name)
            return edit;
    return nullptr;
}

void IncomingLineCard::populate(const MedicineListItemDto& medicine)
{
    m_line.populateFromMedicine(medicine);
    showLine();
    // Filling the inputs from code does not trigger their handlers, so the form is told here, once
    // for the whole line.
    Q_EMIT amountsChanged();
}

void IncomingLineCard::setNumber(int number)
{
    m_number->setText(QString::number(number));
}

// Wide gives two rows, four descriptions over six amounts. Narrow gives four rows of two, two,
// three and three, with the same widgets in the same order.
void IncomingLineCard::setWide(bool wide)
{
    const auto& d = m_describe;
    const auto& a = m_amounts;
    if (wide)
        m_rows->arrange({{{d[0]}, {d[1]}, {d[2]}, {d[3]}}, {{a[0]}, {a[1]}, {a[2]}, {a[3]}, {a[4]}, {a[5]}}});
    else
        m_rows->arrange({{{d[0]}, {d[1]}}, {{d[2]}, {d[3]}}, {{a[0]}, {a[1]}, {a[2]}}, {{a[3]}, {a[4]}, {a[5]}}});
}

QString IncomingLineCard::amountsText() const
{
    // Reads back what the labels show instead of calculating again, so it matches the card's
    // display.
    QStringList texts;
    for (QLabel* label : m_money)
        texts << label->text();
    return texts.join(QLatin1Char(' '));
}

void IncomingLineCard::showLine()
{
    // Each key must be one that the constructor gave to `field`, since the input found is used
    // below without a null check.
    const std::pair<const char*, const QString*> texts[] = {
        {"name", &m_line.name},         {"batch", &m_line.batch},       {"expiry", &m_line.expiry},
        {"packSize", &m_line.packSize}, {"qty", &m_line.qty},           {"freeQty", &m_line.freeQty},
        {"rate", &m_line.rateText},     {"mrp", &m_line.mrp},           {"discount", &m_line.discount},
        {"gst", &m_line.gst}};
    for (const auto& [key, text] : texts) {
        QLineEdit* edit = field(QString::fromLatin1(key));
        // setText() moves the cursor to the end and clears the undo history, so an input that
        // already holds the right text is left alone.
        if (edit->text() != *text)
            edit->setText(*text);
    }
    m_mapped->setVisible(m_line.medicineId.has_value());
    // A unit that is not in the list gives -1, which leaves the box with no selection while the
    // line keeps its own text.
    m_unit->setCurrentIndex(IncomingChallanLine::units().indexOf(m_line.unit));
    showAmounts();
}

// The figures come from the line and not from the inputs, so a handler must store the typed text
// in `m_line` before calling this.
void IncomingLineCard::showAmounts()
{
    const QString rupee = QStringLiteral("₹");
    m_money[0]->setText(QStringLiteral("Taxable: ") + rupee + formatMoney2(m_line.taxableValue()));
    m_money[1]->setText(QStringLiteral("GST: ") + rupee + formatMoney2(m_line.gstAmount()));
    m_money[2]->setText(QStringLiteral("Total: ") + rupee + formatMoney2(m_line.totalPrice()));
}

} // namespace kelvora
