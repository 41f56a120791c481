/*
 * Covers its parent with a half-transparent black layer and a centred card that holds an icon, a
 * title, a text and a button. The constructor builds the card once, with the icon painted by
 * updateIcon, and paintEvent draws only the dimming. Whoever creates the overlay decides its
 * place, stacking and visibility.
 */
#include "app/update_required_overlay.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {
namespace {

// A blue circle with a downward arrow into a tray: the system-update sign.
QPixmap updateIcon(int size, qreal dpr)
{
    // The pixmap holds device pixels, but once the ratio is set the painter works in logical
    // units: size 48 at ratio 2 gives 96 by 96 pixels, still drawn with coordinates from 0 to 48.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = AppColors::updateSign;
    // The width follows the size: 4 units at size 48.
    QPen pen(blue, size / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const qreal s = size;
    // All shapes are fractions of the size, so the sign scales as a whole; at 48 this frame starts
    // at 5.76 and is 36.48 wide.
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.12, s * 0.12);
    p.drawLine(QPointF(s * 0.5, s * 0.26), QPointF(s * 0.5, s * 0.62));
    QPainterPath head;
    head.moveTo(s * 0.34, s * 0.47);
    head.lineTo(s * 0.5, s * 0.63);
    head.lineTo(s * 0.66, s * 0.47);
    p.drawPath(head);
    p.drawLine(QPointF(s * 0.32, s * 0.74), QPointF(s * 0.68, s * 0.74));
    return pm;
}

} // namespace

UpdateRequiredOverlay::UpdateRequiredOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("updateOverlay"));
    // Without a background of its own, the widget lets the screen below show through the dimming.
    setAttribute(Qt::WA_NoSystemBackground);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("updateCard"));
    card->setProperty("card", true);

    auto* icon = new QLabel(card);
    icon->setPixmap(updateIcon(48, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(QStringLiteral("Update Required"), card);
    title->setObjectName(QStringLiteral("updateTitle"));
    title->setAlignment(Qt::AlignCenter);
    // A copy of the shared bold font, so the larger size stays with this title.
    QFont titleFont = AppTypography::bold().font;
    titleFont.setPointSize(20);
    TextStyle{titleFont, AppColors::text}.applyTo(title);

    auto* text = new QLabel(QStringLiteral("A new version of the application has been deployed.\n"
                                           "Please refresh to load the latest features and bug fixes."),
                            card);
    text->setObjectName(QStringLiteral("updateText"));
    text->setAlignment(Qt::AlignCenter);
    AppTypography::body().applyTo(text);

    auto* button = new QPushButton(QStringLiteral("Update Now"), card);
    button->setObjectName(QStringLiteral("updateNowButton"));

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->setSpacing(16);
    cardLayout->addWidget(icon);
    cardLayout->addWidget(title);
    cardLayout->addWidget(text);
    cardLayout->addWidget(button, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the card at mid-height whatever the window's height.
    layout->addStretch();
    layout->addWidget(card, 0, Qt::AlignCenter);
    layout->addStretch();
}

void UpdateRequiredOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Alpha 153 of 255 is 60 % black; the card is a child widget and is painted after this, so it
    // is not dimmed.
    p.fillRect(rect(), QColor(0, 0, 0, 153));
}

} // namespace kelvora
