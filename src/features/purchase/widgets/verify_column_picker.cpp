/*
 * Builds a frameless dialog with one flat button per column meaning and lays it along the bottom
 * edge of the parent's window. A click on a button stores its meaning and accepts the dialog, so
 * the caller reads the choice once it has closed. The place is worked out at the show event, from
 * the window's geometry and the content's size hint at that moment.
 */
#include "features/purchase/widgets/verify_column_picker.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

VerifyColumnPicker::VerifyColumnPicker(scan_verify::FieldType current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("columnPicker"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white, rounded background on the dialog itself; the button rules
    // reach every option inside it.
    setStyleSheet(QStringLiteral("#columnPicker { background: white; border-top-left-radius: 16px; border-top-right-radius: 16px; }"
                                 "QPushButton { text-align: left; border: none; padding: 10px 16px; font-size: 14px; }"
                                 "QPushButton:hover { background: " CSS_PRIMARY_TINT "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Map this column to:"), this);
    title->setObjectName(QStringLiteral("columnPickerTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; padding: 4px 16px 8px 16px;"));
    column->addWidget(title);
    for (int i = 0; i < scan_verify::kFieldTypeCount; ++i) {
        const scan_verify::FieldType type = scan_verify::typeAt(i);
        const bool isCurrent = type == current;
        // The current meaning with a check mark, the others with an empty circle.
        auto* option = new QPushButton(scan_verify::title(type), this);
        option->setIcon(isCurrent ? shellIcon(QStringLiteral("check"), AppColors::primary, 18)
                                  : shellIcon(QStringLiteral("circle"), AppColors::hint, 18));
        option->setObjectName(scan_verify::typeName(type));
        option->setFlat(true);
        option->setCursor(Qt::PointingHandCursor);
        if (isCurrent) {
            QFont bold = option->font();
            bold.setBold(true);
            option->setFont(bold);
            // Only the colour is set here: padding and alignment still come from the dialog's
            // style sheet, which Qt merges with this one.
            option->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY ";"));
        }
        // The meaning is stored before accept(), so chosen() is already filled when accepted() is
        // emitted. Without a click it stays empty.
        connect(option, &QPushButton::clicked, this, [this, type] {
            m_chosen = type;
            accept();
        });
        column->addWidget(option);
    }
}

void VerifyColumnPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Across the foot of the window, as a sheet.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = window->geometry();
        // The content's height, capped at nine tenths of the window: in a window 600 high a hint
        // of 700 gives 540, and one of 400 stays 400.
        const int height = std::min(sizeHint().height(), area.height() * 9 / 10);
        setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
    }
}

} // namespace kelvora
