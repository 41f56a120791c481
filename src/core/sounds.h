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

    // How many times each sound has been asked for in this process (whether or not a device played it).
    int clickCount() const { return m_clicks; }
    int navigateCount() const { return m_navigations; }

    static QUrl clickSource();
    static QUrl navigateSource();

private:
    ShortcutSoundService();
    void play(QSoundEffect* player);

    QSoundEffect* m_click = nullptr;
    QSoundEffect* m_navigate = nullptr;
    int m_clicks = 0;
    int m_navigations = 0;
};

} // namespace kelvora
