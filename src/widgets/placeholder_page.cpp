/*
 * Shows a bold title at the top of an otherwise empty page, and keeps the title for title().
 */
#include "widgets/placeholder_page.h"
#include "core/theme/css_colors.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 28);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(24);
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: " CSS_TEXT ";"));
    column->addWidget(heading);
    // Takes up the spare height, so that the heading stays at the top and is not spread over the
    // page.
    column->addStretch(1);
}

} // namespace kelvora
