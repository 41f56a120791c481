#include "modules/sound/sound_module.h"

#include <QSoundEffect>

#include <type_traits>

extern "C" Q_DECL_EXPORT QObject* kelvoraCreateSoundEffect(QObject* parent, const QUrl& source, float volume)
{
    auto* effect = new QSoundEffect(parent);
    effect->setVolume(volume);
    effect->setSource(source);
    return effect;
}

extern "C" Q_DECL_EXPORT void kelvoraPlaySoundEffect(QObject* object)
{
    auto* effect = qobject_cast<QSoundEffect*>(object);
    // A second press of the same kind restarts the sound instead of overlapping it.
    if (!effect || effect->status() == QSoundEffect::Error)
        return;
    if (effect->isPlaying())
        effect->stop();
    effect->play();
}

// The types the client calls these through.
static_assert(std::is_same_v<decltype(&kelvoraCreateSoundEffect), kelvora::soundmodule::Create>);
static_assert(std::is_same_v<decltype(&kelvoraPlaySoundEffect), kelvora::soundmodule::Play>);
