#pragma once

// A button floating over the lower right corner of its parent, above whatever the parent lays out (a
// scrolling table, a grid of cards): in no layout, it keeps its margins (`margin` unless set) from the
// parent's right and bottom edges as the parent is resized and stays over its siblings. Shown, hidden, focused (Tab) and pressed
// (Space, a click) like any push button. Two looks in the primary colour: a pill with an icon and a
// label ("New Budget"), or a round button of an icon alone whose tooltip says what it does.
//
// What scrolls under it should leave room at its end so that its last line can be brought out from
// under the button: `clearance()` is how much (TextTableView::setEndSpace, a layout's bottom margin).

#include <QPushButton>

namespace kelvora {

class FloatingButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int margin = 32;

    // The pill: `icon` (a shell icon's name) before `text`.
    FloatingButton(const QString& icon, const QString& text, QWidget* parent);
    // The round button of `icon` alone, 56 px across.
    static FloatingButton* round(const QString& icon, const QString& toolTip, QWidget* parent);

    // Its distance from the parent's right and bottom edges; a screen whose button stands higher (over a
    // footer row, say) or nearer the edge sets its own.
    void setMargins(int right, int bottom);

    // Height and bottom margin: the room at the end of what scrolls under the button.
    int clearance() const { return height() + m_bottom; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();

    int m_right = margin;
    int m_bottom = margin;
};

} // namespace kelvora
