/*
 * Lets the user move, minimise, maximise, restart and close the window from a strip of plain
 * widgets. Moving, minimising and maximising act directly on window(), looked up when the event
 * comes. Restart, close and applying an update only leave ShellTitleBar as signals, so whoever
 * owns the bar carries them out. Update details come in through setUpdateStatus, which alone
 * decides which of the labels and the update button are seen. The maximise icon follows the
 * window's real state through an event filter, not the clicks on the button.
 */
#include "screens/shell/title_bar.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_logo.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWindow>

namespace kelvora {

namespace {

const QColor primary = AppColors::primary;
const QColor greyIcon = AppColors::textGrey;
const QColor darkIcon = AppColors::textSecondary;

// Shared by the maximise button and a double click on the drag area, so both do the same.
void toggleMaximised(QWidget* window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

} // namespace

WindowDragArea::WindowDragArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("windowDragArea"));
}

// Hands the move to the window system, which then follows the pointer itself; no move or release
// handler is needed here. A press on the logo or a text label also arrives here, because a plain
// QLabel ignores mouse presses and they pass to its parent.
void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    QWidget* top = window();
    if (event->button() == Qt::LeftButton && !top->isFullScreen()) {
        // The handle is null until the top-level widget has a native window; the press is still
        // accepted then, but nothing moves.
        if (QWindow* handle = top->windowHandle())
            handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        toggleMaximised(window());
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

WindowButton::WindowButton(const QString& icon, bool isClose, QWidget* parent)
    : QToolButton(parent), m_icon(icon), m_isClose(isClose)
{
    setFixedSize(46, 32);
    setAutoRaise(true);
    // A click must not take the keyboard focus away from the widget the user is typing in.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(14, 14));
    refresh();
}

void WindowButton::setIconName(const QString& icon)
{
    m_icon = icon;
    refresh();
}

void WindowButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    refresh();
    QToolButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    refresh();
    QToolButton::leaveEvent(event);
}

// Rebuilds icon and ground together from m_icon, m_isClose and m_hovered, so a change to m_icon or
// m_hovered must be followed by a call to this. A hovered close button gets a white icon on
// CSS_WINDOW_CLOSE; a hovered minimise button keeps the dark icon on CSS_BORDER.
void WindowButton::refresh()
{
    const bool redHover = m_isClose && m_hovered;
    setIcon(shellIcon(m_icon, redHover ? QColor(Qt::white) : darkIcon, 14));
    const QString ground = !m_hovered ? QStringLiteral("transparent") : (m_isClose ? QStringLiteral(CSS_WINDOW_CLOSE) : QStringLiteral(CSS_BORDER));
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 0; background: %1; }").arg(ground));
}

RestartButton::RestartButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("restartButton"));
    setToolTip(QStringLiteral("Restart Application"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(36, 32);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                 "QToolButton:hover { background: " CSS_GREY_BAR "; }"));
    // One turn takes 600 ms and repeats until stopped; 360 degrees looks the same as 0, so the
    // loop shows no jump.
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(600);
    m_spin->setLoopCount(-1);
    // Each step only asks for a repaint; paintEvent reads the angle from the animation. The
    // overload without arguments has to be picked by name.
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QToolButton::clicked, this, &RestartButton::performRestart);
}

void RestartButton::performRestart()
{
    // Nothing in this class clears the flag, so a button starts one restart in its life and later
    // clicks do nothing.
    if (m_restarting)
        return;
    m_restarting = true;
    m_spin->start();
    update();
    // The signal waits so that the spin is seen first: after 400 of 600 ms the icon has turned
    // about 240 degrees.
    Clock::singleShot(std::chrono::milliseconds(400), this, [this] { Q_EMIT restartNow(); });
}

// The base paintEvent is not called, so the hover ground and the icon are both drawn here.
void RestartButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (underMouse())
        painter.fillRect(rect(), AppColors::greyBar);
    const QPixmap icon = shellIconPixmap(QStringLiteral("refresh"), m_restarting ? primary : greyIcon, 16);
    // The origin goes to the centre before the rotation, or the icon would swing round the
    // button's corner. At 36 x 32 the centre is (18, 16), and drawing from (-8, -8) puts the
    // unrotated 16-pixel icon at (10, 8).
    painter.translate(width() / 2.0, height() / 2.0);
    if (m_restarting)
        painter.rotate(m_spin->currentValue().toDouble());
    painter.drawPixmap(QPointF(-8, -8), icon);
}

ShellTitleBar::ShellTitleBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shellTitleBar"));
    setFixedHeight(barHeight);
    // Without this attribute a QWidget subclass does not paint the background and border of its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#shellTitleBar { background: white; border-bottom: 1px solid " CSS_BORDER "; }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);

    auto* drag = new WindowDragArea(this);
    auto* dragRow = new QHBoxLayout(drag);
    dragRow->setContentsMargins(12, 0, 8, 0);
    dragRow->setSpacing(6);
    auto* logo = new QLabel(drag);
    logo->setFixedSize(18, 18);
    logo->setPixmap(appLogo(18));
    auto* name = new QLabel(QStringLiteral("Kelvora"), drag);
    name->setObjectName(QStringLiteral("titleProductName"));
    name->setFont(interFont(13, QFont::Bold));
    name->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY ";"));
    m_version = new QLabel(drag);
    m_version->setObjectName(QStringLiteral("titleVersion"));
    m_version->setFont(interFont(11, QFont::Normal));
    m_version->setStyleSheet(QStringLiteral("color: " CSS_HINT ";"));
    m_separator = new QLabel(QStringLiteral("·"), drag);
    m_separator->setStyleSheet(QStringLiteral("color: " CSS_HINT ";"));
    m_status = new QLabel(drag);
    m_status->setObjectName(QStringLiteral("titleUpdateStatus"));
    m_status->setFont(interFont(11, QFont::Normal));
    m_status->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_updateReady = new QPushButton(shellIcon(QStringLiteral("update"), primary, 14),
                                    QStringLiteral("Update ready — Restart now"), drag);
    m_updateReady->setObjectName(QStringLiteral("updateReadyButton"));
    m_updateReady->setCursor(Qt::PointingHandCursor);
    m_updateReady->setFont(interFont(11, QFont::DemiBold));
    m_updateReady->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_PRIMARY "; background: " CSS_PRIMARY_TINT "; border: none;"
                                                " border-radius: 6px; padding: 2px 8px; }")
                                 + AppTheme::disabledButtonRules());
    connect(m_updateReady, &QPushButton::clicked, this, &ShellTitleBar::applyUpdateRequested);
    dragRow->addWidget(logo);
    dragRow->addWidget(name);
    dragRow->addWidget(m_version);
    dragRow->addWidget(m_separator);
    dragRow->addWidget(m_status);
    dragRow->addWidget(m_updateReady);
    dragRow->addStretch(1);
    // The drag area takes all the spare width, so the empty middle of the bar moves the window
    // too.
    row->addWidget(drag, 1);

    m_restart = new RestartButton(this);
    connect(m_restart, &RestartButton::restartNow, this, &ShellTitleBar::restartRequested);
    row->addWidget(m_restart);

    auto* minimise = new WindowButton(QStringLiteral("minimise"), false, this);
    minimise->setObjectName(QStringLiteral("minimiseButton"));
    connect(minimise, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    m_maximise = new WindowButton(QStringLiteral("maximise"), false, this);
    m_maximise->setObjectName(QStringLiteral("maximiseButton"));
    connect(m_maximise, &QToolButton::clicked, this, [this] { toggleMaximised(window()); });
    auto* close = new WindowButton(QStringLiteral("close"), true, this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QToolButton::clicked, this, &ShellTitleBar::closeRequested);
    row->addWidget(minimise);
    row->addWidget(m_maximise);
    row->addWidget(close);

    // Starts with version, separator, status and update button hidden; it must come after all four
    // are made.
    setUpdateStatus({});
}

// An empty message hides the separator, the status and the button, even when readyToInstall is
// set. With a message, readyToInstall picks the button, whose text is fixed, and otherwise the
// status label shows the message, with "⟳ " before it while downloading. The two are never shown
// together.
void ShellTitleBar::setUpdateStatus(const TitleBarUpdateStatus& status)
{
    m_version->setVisible(!status.currentVersion.isEmpty());
    m_version->setText(QStringLiteral("v") + status.currentVersion);
    const bool hasStatus = !status.statusMessage.isEmpty();
    m_separator->setVisible(hasStatus);
    m_updateReady->setVisible(hasStatus && status.readyToInstall);
    m_status->setVisible(hasStatus && !status.readyToInstall);
    m_status->setText((status.downloading ? QStringLiteral("⟳ ") : QString()) + status.statusMessage);
}

bool ShellTitleBar::event(QEvent* event)
{
    // The top-level window may not be known at construction, so it is looked up again at these
    // events. Installing the same filter twice does not double it, so repeated shows do no harm.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        // The maximise button shows "restore" while the window is maximised.
        if (window() != this)
            window()->installEventFilter(this);
        refreshMaximiseIcon();
    }
    return QWidget::event(event);
}

bool ShellTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // Catches state changes made by any means, such as a system shortcut. A former window may
    // still carry this filter after a move to another one; comparing with window() ignores it.
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        refreshMaximiseIcon();
    return QWidget::eventFilter(watched, event);
}

void ShellTitleBar::refreshMaximiseIcon()
{
    // m_maximise is null until the constructor has made the button.
    if (window() && m_maximise)
        m_maximise->setIconName(window()->isMaximized() ? QStringLiteral("restore") : QStringLiteral("maximise"));
}

} // namespace kelvora
