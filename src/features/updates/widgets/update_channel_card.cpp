/*
 * Builds the settings card with a two-button channel selector and a red line for the reason an
 * update was refused. The constructor lays out the widgets, follows the update state for the
 * refusal text, shows the stored channel and then connects the clicks. A click goes through
 * chooseChannel, which sets the buttons first and touches the session and the update state only if
 * the channel differs from the stored one. The card keeps no copy of the channel; the session
 * service holds it.
 */
#include "features/updates/widgets/update_channel_card.h"

#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/plain_text_labels.h"
#include "features/updates/providers/velopack_update_provider.h"
#include "providers/session_service_provider.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QPushButton* segment(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(literalText(text), parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(interFont(13, QFont::Medium));
    button->setMinimumWidth(88);
    return button;
}

} // namespace

UpdateChannelCard::UpdateChannelCard(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), m_container(container)
{
    setObjectName(QStringLiteral("updateChannelCard"));
    // The two segments look like one control: only the outer corners are round, and Beta drops its
    // left border so that the shared edge is not drawn twice. The rules match by object name, so
    // renaming an object loses its style.
    setStyleSheet(QStringLiteral(
        "QFrame#updateChannelCard { background: white; border: 1px solid " CSS_BORDER "; border-radius: 12px; }"
        "QPushButton { border: 1px solid " CSS_GREY_300 "; padding: 6px 14px; background: white; color: " CSS_TEXT_SECONDARY "; }"
        "QPushButton#updateChannelStable { border-top-left-radius: 8px; border-bottom-left-radius: 8px; }"
        "QPushButton#updateChannelBeta { border-top-right-radius: 8px; border-bottom-right-radius: 8px;"
        " border-left: none; }"
        "QPushButton:checked { background: " CSS_HIGHLIGHT "; color: " CSS_PRIMARY_DARK "; border-color: " CSS_PRIMARY "; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(14);
    auto* tile = new QLabel(this);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY_TINT "; border-radius: 10px;"));
    tile->setPixmap(shellIconPixmap(QStringLiteral("update"), AppColors::primary, 20));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Update Channel"), this);
    title->setObjectName(QStringLiteral("updateChannelTitle"));
    title->setFont(interFont(16, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: " CSS_TEXT ";"));
    auto* text = new QLabel(QStringLiteral("Choose which updates this device receives. Beta channel may be unstable."), this);
    text->setWordWrap(true);
    text->setFont(interFont(13, QFont::Normal));
    text->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    texts->addWidget(title);
    texts->addWidget(text);
    header->addLayout(texts, 1);
    column->addLayout(header);

    auto* selector = new QHBoxLayout();
    selector->setSpacing(0);
    selector->addStretch(1);
    m_stable = segment(QStringLiteral("Stable"), QStringLiteral("updateChannelStable"), this);
    m_beta = segment(QStringLiteral("Beta"), QStringLiteral("updateChannelBeta"), this);
    // In an exclusive group, checking one button unchecks the other, and a click on the checked
    // button leaves it checked.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_stable);
    group->addButton(m_beta);
    selector->addWidget(m_stable);
    selector->addWidget(m_beta);
    column->addLayout(selector);

    // Why no update is taken from the feed, when the last check refused it.
    auto* refusal = new QLabel(this);
    refusal->setObjectName(QStringLiteral("updateRefusal"));
    refusal->setTextFormat(Qt::PlainText);
    refusal->setWordWrap(true);
    refusal->setFont(interFont(13, QFont::Normal));
    refusal->setStyleSheet(QStringLiteral("color: " CSS_RED_700 ";"));
    refusal->hide();
    column->addWidget(refusal);
    HolderFollower::follow(
        container, velopackUpdateProvider,
        [refusal](const VelopackUpdateState& s) {
            // An empty reason clears and hides the label, and a hidden widget takes no room in the
            // layout.
            refusal->setText(s.refusal.isEmpty() ? QString() : QStringLiteral("Update refused: ") + s.refusal);
            refusal->setVisible(!s.refusal.isEmpty());
        },
        this);

    showChannel(container.read(sessionServiceProvider).updateChannel());
    // The clicked signal is not sent by setChecked, so showChannel can set the buttons without
    // storing a channel.
    connect(m_stable, &QPushButton::clicked, this, [this] { chooseChannel(QStringLiteral("stable")); });
    connect(m_beta, &QPushButton::clicked, this, [this] { chooseChannel(QStringLiteral("beta")); });
}

void UpdateChannelCard::showChannel(const QString& channel)
{
    // Any value but "beta", an empty one included, shows as Stable. The group refuses to uncheck
    // its checked button directly: going from Beta to Stable, the call on m_beta changes nothing,
    // and checking m_stable then clears it.
    const bool beta = channel == QLatin1String("beta");
    m_beta->setChecked(beta);
    m_stable->setChecked(!beta);
}

void UpdateChannelCard::chooseChannel(const QString& channel)
{
    showChannel(channel);
    auto& session = m_container.read(sessionServiceProvider);
    if (session.updateChannel() == channel)
        return;
    session.setUpdateChannel(channel);
    // The new channel must be stored before this, so that whatever is rebuilt reads it. The update
    // holder is read only afterwards, and the session reference is not used again because the
    // renewal may replace its object.
    m_container.invalidate(sessionServiceProvider);
    m_container.read(velopackUpdateProvider).switchChannel();
}

} // namespace kelvora
