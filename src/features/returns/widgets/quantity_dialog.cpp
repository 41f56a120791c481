/*
 * Builds a dialog with one text field and two buttons that stays open until the typed number
 * passes the range check. The constructor fixes the maximum and fills the field with the current
 * quantity; save() parses the text, compares it with that maximum and stores the number before it
 * accepts. The stored number starts at 0 and changes nowhere else, so value() means something only
 * after the dialog was accepted: a cancelled one reports 0 as well.
 */
#include "features/returns/widgets/quantity_dialog.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/typed_number.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

QuantityDialog::QuantityDialog(const QString& title, double current, double maximum, QWidget* parent)
    : QDialog(parent), m_maximum(maximum)
{
    setObjectName(QStringLiteral("quantityDialog"));
    setWindowTitle(title);
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setFont(interFont(16, QFont::DemiBold));
    column->addWidget(heading);
    auto* label = new QLabel(QStringLiteral("Quantity (Max: ") + formatReal(maximum) + QStringLiteral(")"), this);
    label->setObjectName(QStringLiteral("quantityDialogLabel"));
    setTextColour(label, AppColors::textGrey);
    column->addWidget(label);
    m_field = new QLineEdit(formatQuantity(current), this);
    m_field->setObjectName(QStringLiteral("quantityDialogField"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setMinimumHeight(36);
    // With the old figure selected, the first key typed replaces it.
    m_field->selectAll();
    column->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("quantityDialogCancel"));
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("quantityDialogSave"));
    save->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none;"
                                       " border-radius: 6px; padding: 7px 18px; font-weight: 600; }")
                        + AppTheme::disabledButtonRules());
    // A push button inside a QDialog is auto-default from the start, so without this loop Enter in
    // the field would press one of the two.
    for (QPushButton* b : {cancel, save}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QuantityDialog::save);
}

void QuantityDialog::save()
{
    const std::optional<double> read = typedNumber(m_field->text());
    // The -1 only gives an unreadable text some value; !read already refuses it. With a maximum of
    // 10, both 0 and 10 pass, while 10.5 and -1 do not.
    const double typed = read.value_or(-1);
    if (!read || typed < 0 || typed > m_maximum) {
        AppNotification::snackBar(this, QStringLiteral("Please enter a valid quantity between 0 and ") + formatReal(m_maximum));
        return;
    }
    // Stored before accept(), because whatever reacts to the accepted dialog reads value().
    m_value = typed;
    accept();
}

} // namespace kelvora
