#pragma once

// Two or more panels side by side when the widget is at least `breakpoint` pixels wide, else one under
// the other, with the stretches given for the wide layout. `wideChanged` tells when the layout turns.

#include <QWidget>

class QBoxLayout;

namespace kelvora {

class SideBySide : public QWidget {
    Q_OBJECT
public:
    SideBySide(int breakpoint, int spacing, QWidget* parent = nullptr);

    void add(QWidget* panel, int wideStretch = 1);
    bool isWide() const { return m_wide; }
    // As narrow as the widest panel alone, whatever the layout now: the panels may always stack.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void wideChanged(bool wide);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(int width);

    int m_breakpoint;
    bool m_wide = false;
    QBoxLayout* m_layout = nullptr;
    std::vector<std::pair<QWidget*, int>> m_panels;
};

} // namespace kelvora
