/*
 * Plays two sounds through functions looked up in the sound module. The first call to instance
 * makes the service, whose constructor makes both players; a request then raises its counter
 * before it tries to play, so the counts grow in silence too.
 */
#include "core/sounds.h"

#include "core/module_loader.h"
#include "modules/sound/sound_module.h"

#include <QCoreApplication>
#include <QPointer>

namespace kelvora {

namespace {

QObject* makePlayer(QObject* owner, const QUrl& source)
{
    const auto create = moduleFunction<soundmodule::Create>(soundmodule::kModule, soundmodule::kCreate);
    // A null player is stored as it is, and play skips it.
    return create ? create(owner, source, 0.5f) : nullptr;
}

} // namespace

QUrl ShortcutSoundService::clickSource() { return QUrl(QStringLiteral("qrc:/assets/sounds/click.wav")); }
QUrl ShortcutSoundService::navigateSource() { return QUrl(QStringLiteral("qrc:/assets/sounds/navigate.wav")); }

ShortcutSoundService& ShortcutSoundService::instance()
{
    // Parented to the application so the players go before the audio back end does.
    static QPointer<ShortcutSoundService> service;
    // The QPointer becomes null when the application deletes the service, so the pointer is tested
    // on each call.
    if (!service)
        service = new ShortcutSoundService();
    return *service;
}

// The application object must exist before the first call to instance, or the service is left
// without a parent.
ShortcutSoundService::ShortcutSoundService() : QObject(QCoreApplication::instance())
{
    m_click = makePlayer(this, clickSource());
    m_navigate = makePlayer(this, navigateSource());
}

void ShortcutSoundService::play(QObject* player)
{
    static const auto playEffect = moduleFunction<soundmodule::Play>(soundmodule::kModule, soundmodule::kPlay);
    if (player && playEffect)
        playEffect(player);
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
