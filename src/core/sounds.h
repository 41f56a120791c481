#pragma once

// The click and navigate sounds of the keyboard layer. One instance per process; requests return at
// once and never fail loudly (no audio device, a missing file: silence).

#include <QObject>
#include <QUrl>

class QSoundEffect;

namespace kelvora {

class ShortcutSoundService : public QObject {
    Q_OBJECT
public:
    static ShortcutSoundService& instance();

    void playClick();
    void playNavigate();

    static QUrl clickSource();
    static QUrl navigateSource();

private:
    ShortcutSoundService();
    void play(QSoundEffect* player);

    QSoundEffect* m_click = nullptr;
    QSoundEffect* m_navigate = nullptr;
};

} // namespace kelvora
