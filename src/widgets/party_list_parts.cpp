/*
 * Builds ready-styled widgets for the party list screens out of an icon name, a colour, texts and
 * a parent. What each function returns is a child of the given parent, so Qt deletes it along with
 * that parent. The centred page gets its icon from partyIconLabel.
 */
#include "widgets/party_list_parts.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/party_icons.h"
#include "core/theme/css_colors.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

// Joined from adjacent string literals, so CSS_ERROR and CSS_RED_600 have to be macros that expand
// to literals.
const QString kPartyDeleteButtonStyle = QStringLiteral(
    "QPushButton { background: " CSS_ERROR "; color: white; border: none; border-radius: 8px; padding: 8px 16px;"
    " font-weight: 600; } QPushButton:hover { background: " CSS_RED_600 "; }");

QPushButton* partyHeaderButton(const char* icon, const QString& label, bool primary, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    // The icon takes the colour of the label beside it: primary on the white pill, white on the
    // translucent one.
    button->setIcon(QIcon(partyIcon(QString::fromLatin1(icon), primary ? AppColors::primary : AppColors::white, 16)));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY "; border: none;"
                                                   " border-radius: 16px; padding: 7px 14px; font-weight: 600; }")
                                  : QStringLiteral("QPushButton { background: rgba(255,255,255,0.18); color: white;"
                                                   " border: none; border-radius: 16px; padding: 7px 14px;"
                                                   " font-weight: 600; }"
                                                   "QPushButton:hover { background: rgba(255,255,255,0.28); }"));
    return button;
}

QLabel* partyIconLabel(const char* icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(partyIcon(QString::fromLatin1(icon), colour, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* partyCentredState(const char* icon, const QColor& colour, QLabel* text, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    // Only the space above the message is added here. With a second stretch of 1 at the end the
    // two share the spare height equally; without it the message sinks to the bottom.
    column->addStretch(1);
    column->addWidget(partyIconLabel(icon, colour, 56, page));
    // From here the page owns the label, whatever parent it came with.
    text->setParent(page);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    return page;
}

} // namespace kelvora
