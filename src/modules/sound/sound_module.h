#pragma once

// The sound module (Qt Multimedia): what it exports, for core/sounds.

#include <QObject>
#include <QUrl>

namespace kelvora::soundmodule {

inline constexpr char kModule[] = "kelvora_sound";

// A sound effect of `source` at `volume` (0..1), owned by `parent`.
inline constexpr char kCreate[] = "kelvoraCreateSoundEffect";
using Create = QObject* (*)(QObject* parent, const QUrl& source, float volume);

// Plays an effect made by kCreate from its start; an effect whose file or device failed stays silent.
inline constexpr char kPlay[] = "kelvoraPlaySoundEffect";
using Play = void (*)(QObject* effect);

} // namespace kelvora::soundmodule
