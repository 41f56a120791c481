/*
 * Shows outcome messages as toast cards that paint themselves at the top right of a window, or in
 * a snack bar reused per window. A card's index in one process-wide list is its slot, which fixes
 * its vertical place, so the other cards are placed again after one leaves the list. One animation
 * drives a card's sideways shift and opacity, another its countdown. The end of the countdown, a
 * click on the cross and a flick to the right all lead to dismiss(), which plays the slide
 * backward before the card is removed.
 */
#include "core/widgets/app_notification.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

namespace kelvora {

namespace {

// main colours the icon, the title and the remaining time; background fills the icon box and the
// spent part of the bar; border is the outline.
struct ColorScheme {
    QColor main;
    QColor background;
    QColor border;
};

ColorScheme schemeOf(AppNotificationType type)
{
    switch (type) {
    case AppNotificationType::Success:
        return {AppColors::emerald600, AppColors::emerald50, AppColors::emerald200};
    case AppNotificationType::Error:
        return {AppColors::red600, AppColors::red50, AppColors::red200};
    case AppNotificationType::Warning:
        return {AppColors::amber600, AppColors::amber50, AppColors::amber200};
    case AppNotificationType::Info:
        break;
    }
    // Info leaves the switch and lands here, so a value outside the enum would also get the blue
    // scheme.
    return {AppColors::blue600, AppColors::blue50, AppColors::blue200};
}

// The toasts on screen, in the order they were shown, for the whole process.
QList<QPointer<AppNotificationCard>>& activeList()
{
    // The window owns the cards as their parent; a QPointer turns null when its card is destroyed,
    // so readers must skip null entries.
    static QList<QPointer<AppNotificationCard>> list;
    return list;
}

QStringList& snackHistory()
{
    static QStringList shown;
    return shown;
}

void placeAll()
{
    for (const auto& card : activeList())
        if (card)
            card->place();
}

// Card layout.
constexpr int kPadLeft = 14, kPadTop = 12, kPadRight = 8, kPadBottom = 12;
constexpr int kIconBox = 36, kGap = 12, kCloseIcon = 16, kClosePad = 4;
// What is left for text beside the icon and the cross: 360 - 14 - 36 - 12 - 24 - 8 = 266.
// Wrapping, eliding and painting all use this width, so they agree.
constexpr int kTextWidth = AppNotificationCard::cardWidth - kPadLeft - kIconBox - kGap - (kCloseIcon + 2 * kClosePad) - kPadRight;
constexpr int kTitleSize = 13;
constexpr double kMessageSize = 12.5;
constexpr double kLineHeight = kMessageSize * 1.4;
constexpr int kTopOffset = 72;
// Slots are a fixed step apart whatever the height of each card: slot 2 starts at 72 + 2 * 90 =
// 252.
constexpr int kSlotStep = 90;
constexpr int kRightOffset = 16;

QFont titleFont()
{
    QFont f = AppTypography::bold().font;
    f.setPixelSize(kTitleSize);
    return f;
}

QFont messageFont()
{
    QFont f = AppTypography::regular().font;
    // setPixelSize takes whole pixels only, so the half pixel goes in as points: 12.5 * 0.75 =
    // 9.375 points, which is 12.5 pixels at 96 dpi.
    f.setPointSizeF(kMessageSize * 0.75); // 12.5 logical pixels
    return f;
}

void drawIcon(QPainter& p, AppNotificationType type, const QRectF& box, const QColor& color)
{
    // Icons of 20 inside the 36 box.
    const QRectF r(box.center().x() - 10, box.center().y() - 10, 20, 20);
    p.save();
    // The round cap also makes each drawPoint below a round dot as wide as the pen, used for the
    // dots of the marks.
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (type) {
    case AppNotificationType::Success:
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.drawPolyline(QPolygonF{QPointF(r.left() + 6, r.center().y() + 0.5), QPointF(r.left() + 9, r.center().y() + 3.5),
                                 QPointF(r.right() - 5.5, r.top() + 7)});
        break;
    case AppNotificationType::Error:
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.drawLine(QPointF(r.center().x(), r.top() + 5.5), QPointF(r.center().x(), r.center().y() + 1.5));
        p.drawPoint(QPointF(r.center().x(), r.bottom() - 5.5));
        break;
    case AppNotificationType::Warning: {
        QPainterPath tri;
        tri.moveTo(r.center().x(), r.top() + 1.5);
        tri.lineTo(r.right() - 1, r.bottom() - 2);
        tri.lineTo(r.left() + 1, r.bottom() - 2);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawLine(QPointF(r.center().x(), r.top() + 7.5), QPointF(r.center().x(), r.center().y() + 3));
        p.drawPoint(QPointF(r.center().x(), r.bottom() - 5));
        break;
    }
    case AppNotificationType::Info:
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.drawLine(QPointF(r.center().x(), r.center().y() - 1), QPointF(r.center().x(), r.bottom() - 5.5));
        p.drawPoint(QPointF(r.center().x(), r.top() + 5.5));
        break;
    }
    p.restore();
}

} // namespace

QWidget* AppNotification::lastingWindow(QWidget* context)
{
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    // Climbs from a hidden window to the window of its parent until one is visible or has no
    // parent. The result is therefore not null, but can be hidden when nothing above it is
    // visible.
    while (!window->isVisible() && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

void AppNotification::show(QWidget* context, const QString& message, AppNotificationType type, Options options)
{
    if (!context)
        return;
    QWidget* window = lastingWindow(context);
    // No pointer is kept here: the window is the parent, and the card deletes itself after its
    // slide-out.
    auto* card = new AppNotificationCard(window, std::move(options.title), message, type, options.duration);
    card->show();
}

void AppNotification::show(QWidget* context, const QString& title, const QString& message, const QString& type)
{
    if (!context)
        return;
    // The comparison is exact and case-sensitive, so "Success" gives a red bar.
    snackBar(context, title + QStringLiteral(": ") + message,
             {.background = type == QLatin1String("success") ? SnackColors::green : SnackColors::red});
}

const QStringList& AppNotification::shownSnackBars()
{
    return snackHistory();
}

void AppNotification::snackBar(QWidget* context, const QString& text, const SnackBarOptions& options)
{
    // Recorded before the check of context, so a text without a window still appears in
    // shownSnackBars().
    snackHistory().append(text);
    if (!context)
        return;
    QWidget* window = lastingWindow(context);
    // Direct children only: a dialog inside this window may hold a bar of its own, which must not
    // be taken for this window's.
    auto* bar = window->findChild<SnackBar*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new SnackBar(window);
    bar->present(text, options);
}

// A snapshot of plain pointers, including cards still sliding out; it is good only until control
// returns to the event loop, where a card may be deleted.
QList<AppNotificationCard*> AppNotification::active()
{
    QList<AppNotificationCard*> out;
    for (const auto& card : activeList())
        if (card)
            out.append(card.data());
    return out;
}

// window must not be null. The order matters: layoutText() sets the height that resize() needs,
// and the card must be in the list before place() asks for its slot.
AppNotificationCard::AppNotificationCard(QWidget* window, std::optional<QString> title, QString message,
                                         AppNotificationType type, std::chrono::milliseconds duration)
    : QWidget(window), m_title(std::move(title)), m_message(std::move(message)), m_type(type)
{
    setObjectName(QStringLiteral("appNotification"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    layoutText();
    resize(cardWidth + 2 * shadowMargin, m_cardHeight + 2 * shadowMargin);
    activeList().append(this);
    // The card stands at a distance from the right edge, so it has to hear when the window is
    // resized.
    window->installEventFilter(this);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(350);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    // The slide value sets both position and opacity, so each step needs a move and a repaint.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] {
        place();
        update();
    });
    // finished comes at the end of the slide-in as well; only after dismiss() does it mean that
    // the card should go.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (!m_dismissing)
            return;
        // Gone: the others take their new places at once.
        activeList().removeAll(QPointer<AppNotificationCard>(this));
        hide();
        // Deleted later because this runs inside a signal of m_slide, which is a child of the
        // card.
        deleteLater();
        placeAll();
    });

    m_progress = new QVariantAnimation(this);
    // A duration of zero or less becomes 1 ms: setDuration refuses negative values, and a
    // zero-length animation would finish inside start(), still in the constructor.
    m_progress->setDuration(int(std::max<qint64>(1, duration.count())));
    m_progress->setStartValue(1.0);
    m_progress->setEndValue(0.0);
    connect(m_progress, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_progress, &QVariantAnimation::finished, this, &AppNotificationCard::dismiss);

    place();
    raise();
    m_slide->start();
    m_progress->start();
}

AppNotificationCard::~AppNotificationCard()
{
    // Torn down for any reason: its timers go with it, and the others close up.
    activeList().removeAll(QPointer<AppNotificationCard>(this));
    // Clears out entries whose cards are already gone, since a null entry would still take up a
    // slot.
    activeList().removeAll(QPointer<AppNotificationCard>());
    // Put off to the event loop, because the window may be destroying its other cards at this
    // moment.
    QTimer::singleShot(0, [] { placeAll(); });
}

int AppNotificationCard::slot() const
{
    // The list holds non-const pointers, hence the cast, which is used only for the comparison.
    return int(activeList().indexOf(QPointer<AppNotificationCard>(const_cast<AppNotificationCard*>(this))));
}

QRect AppNotificationCard::cardGeometry() const
{
    const QWidget* window = parentWidget();
    const int x = (window ? window->width() : 0) - kRightOffset - cardWidth;
    // A card that is no longer listed has slot -1 and is treated as slot 0.
    const int y = std::max(slot(), 0) * kSlotStep + kTopOffset;
    return QRect(x, y, cardWidth, m_cardHeight);
}

QRect AppNotificationCard::closeArea() const
{
    const int size = kCloseIcon + 2 * kClosePad;
    // A 24 by 24 square at (344, 24): x = 16 + 360 - 8 - 24 and y = 16 + 12 - 4. The padding
    // reaches above the text's top line so that the cross itself lines up with it.
    return QRect(shadowMargin + cardWidth - kPadRight - size, shadowMargin + kPadTop - kClosePad, size, size);
}

double AppNotificationCard::slideProgress() const
{
    // Until the constructor has made the animation, the card counts as fully in place.
    return m_slide ? m_slide->currentValue().toDouble() : 1.0;
}

void AppNotificationCard::place()
{
    const QRect target = cardGeometry();
    // The shift runs from a full card width down to 0: at progress 0.5 the curve gives 0.875, so
    // the card is still 45 pixels to the right.
    const double shift = (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(slideProgress())) * cardWidth;
    // cardGeometry() leaves out the shadow, while the widget includes it, so its corner lies one
    // margin further up and left.
    move(target.x() - shadowMargin + int(std::lround(shift)), target.y() - shadowMargin);
    raise();
}

void AppNotificationCard::dismiss()
{
    if (m_dismissing)
        return;
    // Set before the slide restarts, since the finished handler reads it to tell leaving from
    // arriving.
    m_dismissing = true;
    m_progress->stop();
    m_slide->stop();
    // Started backward from a stop, the animation begins at its end value, so the exit lasts the
    // full 350 ms even when it cuts the slide-in short.
    m_slide->setDirection(QAbstractAnimation::Backward);
    m_slide->start();
}

// Breaks the message into the lines to draw and derives the card's height from them; the
// constructor calls it once.
void AppNotificationCard::layoutText()
{
    const QFontMetricsF messageMetrics(messageFont());
    m_lines.clear();
    QTextLayout layout(m_message, messageFont());
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(kTextWidth);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    for (int i = 0; i < spans.size() && i < 3; ++i) {
        // With more than three lines, the third takes all the remaining text, its blanks and line
        // breaks collapsed, and is elided to the width.
        if (i == 2 && spans.size() > 3) {
            const QString rest = m_message.mid(spans[i].first).simplified();
            m_lines.append(messageMetrics.elidedText(rest, Qt::ElideRight, kTextWidth));
        } else {
            m_lines.append(m_message.mid(spans[i].first, spans[i].second).trimmed());
        }
    }
    double textHeight = m_lines.size() * kLineHeight;
    if (m_title)
        textHeight += QFontMetricsF(titleFont()).height() + 3;
    // The icon box sets the least height: two lines without a title need 35, so 36 counts and the
    // card is 60 high; three lines need 52.5, giving 12 + 53 + 12 = 77.
    m_cardHeight = kPadTop + int(std::ceil(std::max<double>(kIconBox, textHeight))) + kPadBottom;
}

void AppNotificationCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(m_type);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Opacity runs ahead of the slide's progress: halfway through it is already 0.75.
    p.setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(slideProgress()));
    const QRectF card(shadowMargin, shadowMargin, cardWidth, m_cardHeight);

    // Two soft shadows: black 8 % (4 down, blur 16) and the main colour 12 % (2 down, blur 8).
    p.setPen(Qt::NoPen);
    // Nested, nearly transparent shapes add up towards the card and fade outwards. The lowest
    // reaches 8 + 4 = 12 pixels below the card, which must stay within shadowMargin or it is cut
    // off.
    for (int i = 8; i >= 1; --i) {
        QColor black(0, 0, 0, int(255 * 0.08 / 8));
        p.setBrush(black);
        p.drawRoundedRect(card.translated(0, 4).adjusted(-i, -i, i, i), 12 + i, 12 + i);
    }
    for (int i = 4; i >= 1; --i) {
        QColor tint = scheme.main;
        tint.setAlphaF(0.12 / 4);
        p.setBrush(tint);
        p.drawRoundedRect(card.translated(0, 2).adjusted(-i, -i, i, i), 12 + i, 12 + i);
    }

    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    p.fillPath(shape, Qt::white);

    // The progress bar along the bottom edge, clipped to the card's corners.
    p.save();
    p.setClipPath(shape);
    const QRectF bar(card.left(), card.bottom() - 3, card.width(), 3);
    p.fillRect(bar, scheme.background);
    const double left = m_progress ? m_progress->currentValue().toDouble() : 1.0;
    // The filled part shrinks towards the left edge: at 0.25 it is 90 of the 360 pixels.
    p.fillRect(QRectF(bar.left(), bar.top(), bar.width() * left, 3), scheme.main);
    p.restore();

    p.setPen(QPen(scheme.border, 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards, so that the one-pixel outline covers whole pixels and stays inside the
    // card.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Icon box.
    const QRectF iconBox(card.left() + kPadLeft, card.top() + kPadTop, kIconBox, kIconBox);
    p.setPen(Qt::NoPen);
    p.setBrush(scheme.background);
    p.drawRoundedRect(iconBox, 10, 10);
    drawIcon(p, m_type, iconBox, scheme.main);

    // Texts.
    double y = card.top() + kPadTop;
    const double x = iconBox.right() + kGap;
    if (m_title) {
        p.setFont(titleFont());
        p.setPen(scheme.main);
        const QFontMetricsF fm(titleFont());
        p.drawText(QRectF(x, y, kTextWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(*m_title, Qt::ElideRight, kTextWidth));
        // The same step, title height plus 3, is counted in layoutText(); change both together or
        // the last line leaves the card.
        y += fm.height() + 3;
    }
    p.setFont(messageFont());
    p.setPen(AppColors::textSecondary);
    for (const QString& line : m_lines) {
        p.drawText(QRectF(x, y, kTextWidth, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += kLineHeight;
    }

    // Close cross.
    const QRectF close = QRectF(closeArea()).adjusted(kClosePad, kClosePad, -kClosePad, -kClosePad);
    p.setPen(QPen(AppColors::hint, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Inset by 4 on each side, the strokes span 8 of the icon's 16 pixels.
    p.drawLine(close.topLeft() + QPointF(4, 4), close.bottomRight() - QPointF(4, 4));
    p.drawLine(QPointF(close.right() - 4, close.top() + 4), QPointF(close.left() + 4, close.bottom() - 4));
}

void AppNotificationCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragged = false;
    m_pressPos = event->position().toPoint();
    // Global x, so that samples stay comparable if the card itself moves during the drag.
    m_dragSamples = {{qint64(Clock::elapsed().count()), event->globalPosition().toPoint().x()}};
}

void AppNotificationCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // Once past 6 pixels the press remains a drag, even if the pointer returns: (4, 2) is still a
    // click, (4, 3) is not.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() > 6)
        m_dragged = true;
    m_dragSamples.append({qint64(Clock::elapsed().count()), event->globalPosition().toPoint().x()});
    // Keeps about the last 100 ms, so speed is judged on the end of the drag, but at least two
    // samples.
    while (m_dragSamples.size() > 2 && qint64(Clock::elapsed().count()) - m_dragSamples.first().first > 100)
        m_dragSamples.removeFirst();
}

void AppNotificationCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (!m_dragged) {
        // A click on the close control: within a rounded area around the cross.
        QPainterPath area;
        // A radius of 12 on a 24-pixel square makes a circle, so its corners do not count as a
        // hit.
        area.addRoundedRect(QRectF(closeArea()), 12, 12);
        if (area.contains(event->position()))
            dismiss();
        return;
    }
    // A drag that ends moving to the right faster than 100 pixels a second.
    m_dragSamples.append({qint64(Clock::elapsed().count()), event->globalPosition().toPoint().x()});
    const auto& first = m_dragSamples.first();
    const auto& last = m_dragSamples.last();
    // At least 1 ms, to avoid dividing by zero. 30 pixels in 150 ms give 200 a second and dismiss;
    // a pause before release adds time and lowers the speed, and a move to the left is negative.
    const double seconds = std::max<qint64>(1, last.first - first.first) / 1000.0;
    const double velocity = (last.second - first.second) / seconds;
    if (velocity > 100)
        dismiss();
}

bool AppNotificationCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed: the base returns false, so the window still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvora
