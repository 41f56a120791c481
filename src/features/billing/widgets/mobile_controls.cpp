/*
 * Builds two bare controls, a line field and a square button, each with its object name, size and
 * style sheet and owned by the parent passed in. The two functions share no state and connect no
 * signals, so what a control does is left to its caller.
 */
#include "features/billing/widgets/mobile_controls.h"

#include "core/widgets/plain_text_labels.h"
#include "widgets/pos_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvora::mobile_ui {

QLineEdit* searchBox(const QString& name, const QString& hint, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // The same 40 as the square button's side, so the two line up in one row.
    field->setMinimumHeight(40);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 8px; "
                                        "padding: 0 32px 0 4px; } QLineEdit:focus { border: 2px solid " CSS_PRIMARY "; }"));
    return field;
}

QPushButton* squareButton(const QString& text, const QString& name, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(literalText(text), parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFixedSize(40, 40);
    // A press leaves the keyboard focus where it was, for instance in a search field beside the
    // button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; "
                                         "font-size: 16px; font-weight: bold; } QPushButton:pressed { background: " CSS_PRIMARY_DARK "; }")
                          + AppTheme::disabledButtonRules());
    return button;
}

} // namespace kelvora::mobile_ui
