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
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#offlineBanner { background: " CSS_NOTICE_BACKGROUND "; border: 1px solid " CSS_NOTICE_BORDER "; border-radius: 6px; }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    const QColor amber = AppColors::noticeText;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 4, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("cloudOff"), amber, 16));
    const QString message = QStringLiteral("You are offline. Changes will sync automatically when connection is restored.");
    auto* text = m_text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("offlineBannerText"));
    text->setToolTip(message);
    text->setProperty("message", message);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: " CSS_NOTICE_TEXT "; background: transparent; border: none;"));
    auto* retry = new QToolButton(this);
    retry->setObjectName(QStringLiteral("offlineRecheckButton"));
    retry->setToolTip(QStringLiteral("Check connection"));
    retry->setIcon(shellIcon(QStringLiteral("refresh"), amber, 14));
    retry->setAutoRaise(true);
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(retry, &QToolButton::clicked, this, [this] {
        if (m_connectivity)
            m_connectivity->recheckNow();
    });
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(retry);

    m_animation = new QPropertyAnimation(this, "maximumHeight", this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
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

QSize OfflineBanner::sizeHint() const
{
    // Room for the whole message; the bar gives less where it has less, and the message is cut.
    const QString message = m_text->property("message").toString();
    const QMargins margins = layout()->contentsMargins();
    const int width = margins.left() + 16 + 8 + m_text->fontMetrics().horizontalAdvance(message) + 8 + 22 + margins.right();
    return {width, bannerHeight};
}

void OfflineBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QString message = m_text->property("message").toString();
    m_text->setText(m_text->fontMetrics().elidedText(message, Qt::ElideRight, m_text->width()));
}

void OfflineBanner::follow()
{
    if (!m_connectivity)
        return;
    const bool offline = !m_connectivity->state().isOnline;
    if (offline == m_offline)
        return;
    m_offline = offline;
    m_animation->stop();
    if (offline)
        show();
    m_animation->setStartValue(maximumHeight());
    m_animation->setEndValue(offline ? bannerHeight : 0);
    m_animation->start();
}

} // namespace kelvora
