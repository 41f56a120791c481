#pragma once

// Parts of the hospital's screens: the white title bar at the top, a row of filter chips, a white card
// and a table of texts in it.

#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QScrollArea;

namespace kelvora {

// The bar with the screen's title; what is added to `row` sits at its right.
QFrame* hmsTitleBar(const QString& title, QWidget* parent, QHBoxLayout** row = nullptr);
// A screen under its title bar: the page's background, its column without margins or spacing and the
// title bar first in it; the screen fills the column below the bar.
QVBoxLayout* hmsTitledPage(QWidget* page, const QString& title, QHBoxLayout** row = nullptr);

// A checkable icon button of a view switch (table or cards, grouped or flat), the tip as its tooltip.
QToolButton* viewSwitchButton(const QString& icon, const QString& tip, const QString& name, QWidget* parent);

// A label of plain text (never read as markup: names and values come from the server) with a style,
// named `name` when given.
QLabel* hmsText(const QString& text, const QString& style, QWidget* parent, const QString& name = {});
// The same for a text that holds a name from data: wrapped anywhere into at most `lines` lines, the last
// cut with "…" (the whole text in its tooltip); it never widens what holds it.
QLabel* hmsName(const QString& text, const QString& style, QWidget* parent, const QString& name = {}, int lines = 1);

// A scroll area that lets its parent's background show through (a list inside a card).
void clearScrollBackground(QScrollArea* area);

// A white card with rounded corners and a light border, named `name`.
QFrame* hmsCard(QWidget* parent, const QString& name);

// A button holding a layout (a tile of an icon and lines of text) is made as tall as its layout needs at
// its width: a button's own size ignores its layout, so a line that wraps in a narrow window was cut.
void heightFollowsLayout(QWidget* button);

// `row` in a frameless area that scrolls sideways when the row is wider than the space (a long row of
// chips), with no scroll bar of its own taking height.
QWidget* sidewaysScroll(QWidget* row, QWidget* parent);

// A row of choices, one of them chosen (or none, when the current value is none of them); choosing another reports it. Each chip is named `name` + its
// text without blanks ("patientFilterThisWeek"). Chips that `wrap` move on to another line where the row is
// full (a few long choices in a narrow window); else they keep to one line (in `sidewaysScroll` when long).
class FilterChips : public QWidget {
    Q_OBJECT
public:
    enum class Lines { one, wrap };
    FilterChips(const QStringList& choices, const QString& current, const QString& name, QWidget* parent = nullptr,
                Lines lines = Lines::one);
    QString current() const { return m_current; }
    void setCurrent(const QString& choice);
    QPushButton* chip(const QString& choice) const;

Q_SIGNALS:
    void chosen(const QString& choice);
    // The chosen chip pressed again (it stays chosen; a row whose chips toggle clears its choice).
    void chosenAgain(const QString& choice);

private:
    void restyle();

    QString m_current;
    std::vector<std::pair<QString, QPushButton*>> m_chips;
};

} // namespace kelvora
