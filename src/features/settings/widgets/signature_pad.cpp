/*
 * Records mouse strokes as points in a list owned by the caller and paints the pad from that same
 * list. A left press opens a stroke, moves extend it and the release closes it with an empty
 * entry. The list is held by reference, so it must outlive the pad.
 */
#include "features/settings/widgets/signature_pad.h"
#include "core/theme/app_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelvora {

SignaturePad::SignaturePad(SignaturePoints& points, QWidget* parent) : QWidget(parent), m_points(points)
{
    setObjectName(QStringLiteral("signaturePad"));
    setFixedSize(kSignatureWidth, kSignatureHeight);
    setCursor(Qt::CrossCursor);
}

void SignaturePad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::primary, 1));
    painter.setBrush(Qt::white);
    // The half-pixel inset keeps the 1-pixel border, which is centred on its path, inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintSignatureStrokes(painter, m_points, 2.5);
}

void SignaturePad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_points.emplace_back(event->position());
    Q_EMIT drawingStarted();
    update();
    event->accept();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    m_points.emplace_back(event->position());
    update();
    event->accept();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A line followed by a tap gives point, point, empty, point, empty.
    m_points.emplace_back(std::nullopt);
    update();
    event->accept();
}

} // namespace kelvora
