#include "core/sounds.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>

namespace kelvora {

namespace {

QSoundEffect* makePlayer(QObject* owner, const QUrl& source)
{
    auto* player = new QSoundEffect(owner);
    player->setVolume(0.5f);
    player->setSource(source);
    return player;
}

} // namespace

QUrl ShortcutSoundService::clickSource() { return QUrl(QStringLiteral("qrc:/assets/sounds/click.wav")); }
QUrl ShortcutSoundService::navigateSource() { return QUrl(QStringLiteral("qrc:/assets/sounds/navigate.wav")); }

ShortcutSoundService& ShortcutSoundService::instance()
{
    // Parented to the application so the players go before the audio back end does.
    static QPointer<ShortcutSoundService> service;
    if (!service)
        service = new ShortcutSoundService();
    return *service;
}

ShortcutSoundService::ShortcutSoundService() : QObject(QCoreApplication::instance())
{
    m_click = makePlayer(this, clickSource());
    m_navigate = makePlayer(this, navigateSource());
}

void ShortcutSoundService::play(QSoundEffect* player)
{
    // A second press of the same kind restarts the sound instead of overlapping it. A player whose
    // file or device failed stays silent.
    if (!player || player->status() == QSoundEffect::Error)
        return;
    if (player->isPlaying())
        player->stop();
    player->play();
}

void ShortcutSoundService::playClick()
{
    ++m_clicks;
    play(m_click);
}

void ShortcutSoundService::playNavigate()
{
    ++m_navigations;
    play(m_navigate);
}

} // namespace kelvora
