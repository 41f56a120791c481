/*
 * Builds and paints the home screen's cards, partly by hand with QPainter and partly from child
 * labels in layouts. KpiCard draws all of its content itself: mouse events set its hovered and
 * pressed flags, an animation moves the scale towards what those flags ask for, and each step of
 * it asks for a repaint. AlertCard and ModernCard leave text and icons to child labels and paint
 * just their background through the shared paintCard. Hovering a ModernCard also gives it a drop
 * shadow, and a left-button release inside an AlertCard becomes its clicked signal.
 */
#include "features/dashboard/widgets/dashboard_cards.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kelvora::dashboard {

namespace {

QString rgba(QColor c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QGraphicsDropShadowEffect* shadow(QWidget* owner, qreal blur, qreal alpha)
{
    auto* effect = new QGraphicsDropShadowEffect(owner);
    effect->setBlurRadius(blur);
    effect->setOffset(0, 2);
    // The alpha is a fraction scaled to Qt's 0 to 255 range and cut to a whole number: 0.10 gives
    // 25.
    effect->setColor(QColor(0, 0, 0, int(alpha * 255)));
    return effect;
}

} // namespace

KpiCard::KpiCard(const QString& icon, const QString& label, const QString& value, const QColor& accent, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_value(value), m_accent(accent)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step stores the interpolated scale and asks for a repaint, so paintEvent reads m_scale
    // alone and needs to know nothing of the animation.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toReal();
        update();
    });
}

QSize KpiCard::sizeHint() const { return {200, 112}; }

qreal KpiCard::targetScale() const { return m_pressed ? pressScale : m_hovered ? hoverScale : 1.0; }

void KpiCard::animate()
{
    m_animation->stop();
    // Starts from the scale on screen, not from a fixed end: if the pointer leaves when the card
    // is at 1.01, it shrinks from 1.01 to 1.0 without a jump.
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(targetScale());
    m_animation->start();
}

void KpiCard::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    animate();
}

void KpiCard::leaveEvent(QEvent*)
{
    m_hovered = false;
    // The press is dropped too, since targetScale would otherwise keep the card at pressScale
    // after the pointer has gone.
    m_pressed = false;
    animate();
}

void KpiCard::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    animate();
    // Accepting the event keeps it from passing on to the parent widget.
    event->accept();
}

void KpiCard::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    animate();
    event->accept();
}

void KpiCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at the animated scale about the centre, inside a margin that leaves room to grow.
    const QRectF full = QRectF(rect()).adjusted(4, 4, -4, -4);
    // The calls act on the drawing in reverse order: the centre goes to the origin, the scale is
    // applied, and the centre goes back. In a 200-pixel-wide widget the card is 192 wide, so
    // hoverScale adds 1.92 pixels on each side, within the 4-pixel margin.
    p.translate(full.center());
    p.scale(m_scale, m_scale);
    p.translate(-full.center());

    const bool raised = m_hovered && !m_pressed;
    // The shadow is a stack of faint rounded rectangles, largest first and moved down by one
    // pixel. Where they overlap the colour adds up, so it is darkest next to the card and fades
    // outwards. It must come before the white fill, which hides its middle.
    for (int i = raised ? 6 : 3; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, raised ? 6 : 5));
        p.drawRoundedRect(full.adjusted(-i / 2.0, -i / 2.0 + 1, i / 2.0, i / 2.0 + 1), 14, 14);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(AppColors::border, 1));
    p.drawRoundedRect(full, 14, 14);

    const QRectF tile(full.left() + 16, full.top() + 16, 40, 40);
    QColor tint = m_accent;
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(tile, 10, 10);
    // The inset of 9 on each side of the 40-pixel tile leaves 22 pixels, the size the icon is
    // requested at.
    p.drawPixmap(tile.adjusted(9, 9, -9, -9).toRect(), shellIconPixmap(m_icon, m_accent, 22));

    p.setPen(AppColors::textGrey);
    p.setFont(interFont(13, QFont::Medium));
    // The 28 is the 12-pixel gap after the tile plus a 16-pixel right margin. In a 200-pixel-wide
    // widget the tile ends at 60 and the card at 196, which leaves 108 for the caption.
    const QRectF labelBox(tile.right() + 12, tile.top(), full.right() - tile.right() - 28, tile.height());
    // A caption too long for one line beside the tile takes two ("Today / Revenue"), never cut.
    p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_label);

    p.setPen(AppColors::text);
    p.setFont(interFont(24, QFont::Bold));
    const QRectF valueBox(full.left() + 16, tile.bottom() + 6, full.width() - 32, full.bottom() - tile.bottom() - 16);
    // Unlike the caption, the value stays on one line and ends in an ellipsis when too wide. It is
    // measured with the painter's font, so the bold font has to be set first.
    p.drawText(valueBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(m_value, Qt::ElideRight, int(valueBox.width())));
}

AlertCard::AlertCard(const QString& icon, const QString& label, const QString& value, const QString& subtitle,
                     const QColor& status, QWidget* parent)
    : QFrame(parent), m_status(status)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    auto* badge = new QLabel(this);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(shellIconPixmap(icon, status, 22));
    // A radius of 22 on a 44-pixel square makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 22px; }").arg(rgba(status, 0.12)));
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* labelText = new QLabel(label, this);
    labelText->setFont(interFont(13, QFont::Medium));
    setTextColour(labelText, AppColors::textGrey);
    auto* valueText = new QLabel(value, this);
    valueText->setObjectName(QStringLiteral("alertValue"));
    valueText->setFont(interFont(22, QFont::Bold));
    setTextColour(valueText, status);
    texts->addWidget(labelText);
    texts->addWidget(valueText);
    // Without a subtitle no label is made, so the two remaining lines stay centred with no empty
    // row below them.
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle, this);
        sub->setObjectName(QStringLiteral("alertSubtitle"));
        sub->setFont(interFont(12, QFont::Normal));
        setTextColour(sub, AppColors::textGrey);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
}

namespace {

// A white card with rounded corners and a thin border.
void paintCard(QWidget* card, const QColor& border)
{
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(border, 1));
    // The half-pixel inset puts the centre of the 1-pixel pen on pixel centres, so the straight
    // edges stay sharp and are not clipped by the widget's bounds.
    p.drawRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace

void AlertCard::paintEvent(QPaintEvent*) { paintCard(this, AppColors::border); }

void AlertCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the card before letting go cancels the click. The base handler still runs on
    // this object after the signal, so a directly connected slot must not delete the card on the
    // spot; deleteLater is the way to do that.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

ModernCard::ModernCard(const QString& icon, const QString& title, QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout();
    head->setSpacing(10);
    auto* tile = new QLabel(this);
    tile->setFixedSize(30, 30);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(shellIconPixmap(icon, AppColors::primary, 18));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; border: none; }")
                            .arg(AppColors::primaryTint.name()));
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setFont(interFont(16, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; color: " CSS_TEXT "; }"));
    head->addWidget(tile);
    head->addWidget(heading, 1);
    column->addLayout(head);
    // Left empty here: callers fill it through body(). Its stretch of 1 gives it the height the
    // title row does not need.
    m_body = new QVBoxLayout();
    m_body->setSpacing(8);
    column->addLayout(m_body, 1);
    setHovered(false);
}

void ModernCard::setHovered(bool hovered)
{
    m_hovered = hovered;
    // The widget owns its effect and deletes the old one when another, or null, is set. That is
    // why each hover makes a new shadow and no pointer to one is kept.
    setGraphicsEffect(hovered ? shadow(this, 18, 0.10) : nullptr);
    update();
}

void ModernCard::paintEvent(QPaintEvent*) { paintCard(this, m_hovered ? AppColors::primary : AppColors::border); }

void ModernCard::enterEvent(QEnterEvent*) { setHovered(true); }

void ModernCard::leaveEvent(QEvent*) { setHovered(false); }

} // namespace kelvora::dashboard
