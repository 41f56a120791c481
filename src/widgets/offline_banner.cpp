/*
 * Shows a strip while the connectivity state is offline and slides it in and out by animating its
 * maximum height. The constructor takes the first state without animation, then follow() runs on
 * each change of the notifier. m_offline holds the target state, which the end of an animation
 * checks before hiding the strip.
 */
#include "widgets/offline_banner.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "services/connectivity_service.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolButton>

namespace kelvora {

OfflineBanner::OfflineBanner(ConnectivityNotifier& connectivity, QWidget* parent)
    : QWidget(parent), m_connectivity(&connectivity)
{
    setObjectName(QStringLiteral("offlineBanner"));
    // A QWidget subclass paints a style sheet background only with this attribute. The id in the
    // selector keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#offlineBanner { background: " CSS_NOTICE_BACKGROUND "; border-bottom: 1px solid " CSS_NOTICE_BORDER "; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const QColor amber = AppColors::noticeText;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 7, 10, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("cloudOff"), amber, 18));
    auto* text = new QLabel(QStringLiteral("You are offline. Changes will sync automatically when connection is restored."), this);
    text->setObjectName(QStringLiteral("offlineBannerText"));
    // 12.5 logical pixels: a pixel size takes whole pixels only, so the size is given in points.
    QFont font(QStringLiteral("Inter"));
    // A point is 1/72 inch, so at 96 dpi 12.5 pixels become 12.5 * 72 / 96 = 9.375 points.
    font.setPointSizeF(bannerTextPixels * 72.0 / text->logicalDpiY());
    font.setWeight(QFont::Medium);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: " CSS_NOTICE_TEXT "; background: transparent; border: none;"));
    auto* retry = new QToolButton(this);
    retry->setObjectName(QStringLiteral("offlineRecheckButton"));
    retry->setToolTip(QStringLiteral("Check connection"));
    retry->setIcon(shellIcon(QStringLiteral("refresh"), amber, 16));
    retry->setAutoRaise(true);
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(retry, &QToolButton::clicked, this, [this] {
        // The QPointer turns null once the notifier is destroyed, and a click then does nothing.
        if (m_connectivity)
            m_connectivity->recheckNow();
    });
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(retry);

    m_animation = new QPropertyAnimation(this, "maximumHeight", this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Hiding waits for the end so that the shrinking stays visible; a hidden widget then takes no
    // room in the layout.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (!m_offline)
            hide();
    });

    // The first state shows at once; only changes are animated.
    m_offline = !connectivity.state().isOnline;
    setMaximumHeight(m_offline ? bannerHeight : 0);
    setVisible(m_offline);
    connect(&connectivity, &StateNotifierBase::changed, this, &OfflineBanner::follow);
}

void OfflineBanner::follow()
{
    if (!m_connectivity)
        return;
    const bool offline = !m_connectivity->state().isOnline;
    // The notifier may report changes that leave isOnline as it was; these must not restart the
    // animation.
    if (offline == m_offline)
        return;
    m_offline = offline;
    m_animation->stop();
    // Shown before growing, since a hidden widget would not be seen to grow.
    if (offline)
        show();
    // Starts from the present height, so a reversal midway does not jump: offline again at 20
    // pixels grows from 20 to 36.
    m_animation->setStartValue(maximumHeight());
    m_animation->setEndValue(offline ? bannerHeight : 0);
    m_animation->start();
}

} // namespace kelvora
