#pragma once

// A workspace's rail of destinations: an icon and a label for each, the chosen one in the accent colour
// on a light tint. Extended it shows the labels beside the icons; collapsed only the icons, each label
// then its tooltip. An optional menu button at the top asks to switch between the two; the rail scrolls
// when the window is too short for its destinations.

#include <QString>
#include <QWidget>

#include <vector>

class QListWidget;
class QToolButton;

namespace kelvora {

class NavigationRail : public QWidget {
    Q_OBJECT
public:
    struct Destination {
        QString label;
        QString icon; // a shell icon name
    };
    static constexpr int extendedWidth = 220;
    static constexpr int collapsedWidth = 72;

    NavigationRail(std::vector<Destination> destinations, bool withMenuButton, QWidget* parent = nullptr);

    // Marks the destination chosen without reporting it.
    void setCurrent(int index);
    void setExtended(bool extended);
    bool isExtended() const { return m_extended; }

    QListWidget* list() const { return m_list; }
    QToolButton* menuButton() const { return m_menu; }

Q_SIGNALS:
    void chosen(int index);
    void menuPressed();

private:
    std::vector<Destination> m_destinations;
    QListWidget* m_list = nullptr;
    QToolButton* m_menu = nullptr;
    bool m_extended = true;
};

} // namespace kelvora
