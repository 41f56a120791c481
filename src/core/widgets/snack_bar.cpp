/*
 * Shows one message at a time at the foot of a window and hides it when a single-shot timer runs
 * out. Presenting a message stores its options, sets the text and style, then measures and places
 * the bar before showing it and starting the timer. The bar filters the window's events to follow
 * its resizing, and paints the information mark over the label, in the room that the left padding
 * keeps free.
 */
#include "core/widgets/snack_bar.h"

#include "core/clock.h"
#include "core/theme/app_typography.h"

#include <QEvent>
#include <QPainter>

namespace kelvora {

namespace {
constexpr int kMaxWidth = 560;
constexpr int kIconRoom = 28; // the information mark and its gap
} // namespace

SnackBar::SnackBar(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("snackBar"));
    setWordWrap(true);
    setFont(AppTypography::medium().withSize(14).font);
    m_timer = new Timer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &Timer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

void SnackBar::present(const QString& text, const SnackBarOptions& options)
{
    m_background = options.background;
    m_infoIcon = options.infoIcon;
    m_bottom = options.bottom;
    setText(text);
    // The selector matches the object name set in the constructor. With the mark the left padding
    // is 16 + 28 = 44, otherwise 16.
    setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: white; border-radius: 8px; padding: 12px 16px 12px %2px; }")
                      .arg(m_background.name().toUpper())
                      .arg(m_infoIcon ? 16 + kIconRoom : 16));
    place();
    raise();
    show();
    m_timer->start(std::max(options.duration, std::chrono::milliseconds(1)));
}

void SnackBar::place()
{
    QWidget* window = parentWidget();
    // A window 500 wide gives a bar of 468, and one 800 wide gives 560. Below 152 the floor of 120
    // holds.
    const int width = std::max(120, std::min(kMaxWidth, window->width() - 32));
    // The padding of the style sheet just set counts in the height: the text's lines, whole.
    ensurePolished();
    setFixedWidth(width);
    setFixedHeight(heightForWidth(width));
    move((window->width() - width) / 2, window->height() - height() - m_bottom);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden bar can skip this, since present places it again before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_infoIcon)
        return;
    // A white ring with an "i", level with the first line of text.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(16, 12 + (fontMetrics().height() - 18) / 2.0, 18, 18);
    p.setPen(QPen(Qt::white, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring.adjusted(1, 1, -1, -1));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(ring.center().x(), ring.center().y() - 1), QPointF(ring.center().x(), ring.bottom() - 5));
    p.drawPoint(QPointF(ring.center().x(), ring.top() + 5));
}

} // namespace kelvora
