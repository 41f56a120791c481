/*
 * Sets up a label as a bordered key cap, with the compact flag choosing the smaller font and
 * padding; everything is fixed at construction.
 */
#include "widgets/shortcut_badge.h"
#include "core/theme/css_colors.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>

namespace kelvora {

ShortcutBadge::ShortcutBadge(const QString& text, bool compact, QWidget* parent) : QLabel(text, parent), m_compact(compact)
{
    // The style sheet below selects by this name, so the two must change together.
    setObjectName(QStringLiteral("shortcutBadge"));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(compact ? 10 : 12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(font);

    // CSS padding takes the vertical value first, hence the order of the arguments: compact yields
    // "2px 6px", regular "4px 8px".
    const int horizontal = compact ? 6 : 8;
    const int vertical = compact ? 2 : 4;
    setStyleSheet(QStringLiteral("QLabel#shortcutBadge { color: " CSS_BLACK "; background: " CSS_WHITE ";"
                                 " border: 1px solid rgba(0, 0, 0, 128); border-radius: 4px;"
                                 " padding: %1px %2px; }")
                      .arg(vertical)
                      .arg(horizontal));

    // Alpha 13 of 255 is about 5 percent black. The widget takes ownership of the effect.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 13));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(1);
    setGraphicsEffect(shadow);
}

} // namespace kelvora
