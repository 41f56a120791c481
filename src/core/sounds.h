#pragma once

// The click and navigate sounds of the keyboard layer. One instance per process; requests return at
// once and never fail loudly (no audio device, a missing file, no sound module: silence). The sound
// module (Qt Multimedia) is loaded when the instance is first asked for.

#include <QObject>
#include <QUrl>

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
    void play(QObject* player);

    QObject* m_click = nullptr;
    QObject* m_navigate = nullptr;
    int m_clicks = 0;
    int m_navigations = 0;
};

} // namespace kelvora
