/*
 * Draws a turning arc whose angle lives in one endless animation. Each new value asks for a
 * repaint, and painting reads the current angle back from the animation, so the angle is kept
 * nowhere else. Showing the mark starts the animation and hiding it stops it. A mark made inside a
 * line field also filters that field's events, to move itself when the field is resized.
 */
#include "core/widgets/busy_mark.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

namespace kelvora {

BusyMark::BusyMark(QWidget* parent, int size, QColor colour, Shape shape)
    : QWidget(parent), m_colour(colour), m_shape(shape)
{
    setFixedSize(size, size);
    // Clicks on the mark reach the widget beneath it, so a field can still be clicked there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

BusyMark* BusyMark::inside(QLineEdit* field)
{
    auto* mark = new BusyMark(field);
    mark->setObjectName(field->objectName() + QStringLiteral("Busy"));
    field->installEventFilter(mark);
    mark->hide();
    mark->place();
    return mark;
}

void BusyMark::place()
{
    // With any other parent the mark stays where its owner put it. In a field 200 wide and 40
    // high, a mark of 16 goes to x = 200 - 16 - 10 = 174 and y = 12.
    if (QWidget* field = parentWidget(); qobject_cast<QLineEdit*>(field))
        move(field->width() - width() - 10, (field->height() - height()) / 2);
}

bool BusyMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void BusyMark::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
    m_spin->start(); // spins only while shown
}

void BusyMark::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

void BusyMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // drawArc counts in sixteenths of a degree, counter-clockwise, so the minus turns the arc
    // clockwise: 90 degrees gives -1440.
    const int start = int(-m_spin->currentValue().toDouble() * 16);
    if (m_shape == Shape::Arc) {
        const qreal stroke = width() * 2.5 / 24.0;
        const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        p.setPen(QPen(m_colour, stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring, start, 270 * 16);
        return;
    }
    const qreal stroke = std::max(2.0, width() / 8.0);
    // Drawn in by half the stroke, because a pen straddles its path and the outer half would be
    // cut off at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor faint = m_colour;
    faint.setAlphaF(0.2);
    p.setPen(QPen(faint, stroke));
    p.drawEllipse(ring);
    p.setPen(QPen(m_colour, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, start, 100 * 16);
}

} // namespace kelvora
