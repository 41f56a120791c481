#pragma once

// Checks for a window laid out at a given size, as a person would look at it: every fixed text whole
// (not narrower than it needs, not cut by the edge of what holds it, a button's not in the colour of its
// own background), user data cut only with "…".

#include <QFont>
#include <QPalette>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class QObject;
class QWidget;

namespace kelvora::testing {

// One line per text under root that is not shown whole: a label, button, check box or tab narrower or
// lower than its text needs, a push button whose text is in the colour of its background (a style sheet
// that paints it white without a text colour of its own), or cut off by the edge of a widget that holds
// it (the inside of a scroll area scrolls, and is not counted). Labels that cut their own text with "…"
// (user data) pass. A drop-down (not editable) shows each of its entries whole in its box once chosen, and in its open list
// (opened and closed again here, to be laid out as the user sees it); one of names from data, which
// the theme draws cut with "…" (kElidesChosenText), only in its list. A button (with a text or not) made
// while an ApplicationLook lives is not shown smaller than the minimum size its code gave it before it
// was polished (the style sheet's min-height replaces that minimum then). A table shows each header and each
// cell it paints whole (not cut with "…", not running past its cell), but for the cells of a column set
// to stretch, the one that gives way to the others (unless every column stretches).
QStringList clippedTexts(QWidget* root);

// A run of text as a widget paints it: where its baseline starts and ends (in the widget's coordinates),
// and the text. A painter clips what runs past its cell, so the whole run is what the widget meant to show.
struct PaintedText {
    QPointF start;
    qreal end = 0;
    QString text;
};
// The texts widget paints, its children's included, in the order painted: what a delegate or a paint
// event draws, which no label holds.
std::vector<PaintedText> paintedTexts(QWidget* widget);

// With KELVORA_GRAB_DIR set, saves what widget shows as <dir>/<name>.png, once what the last change laid
// out or asked to draw has run; gives the path, or "".
QString saveGrab(QWidget* widget, const QString& name);
inline QString saveGrab(QWidget& widget, const QString& name)
{
    return saveGrab(&widget, name);
}

// The application's own look (its palette, font and style sheet: they decide what fits and what shows)
// while it lives; the look before comes back after.
class ApplicationLook {
public:
    ApplicationLook();
    ~ApplicationLook();
    ApplicationLook(const ApplicationLook&) = delete;
    ApplicationLook& operator=(const ApplicationLook&) = delete;

private:
    QPalette m_palette;
    QFont m_font;
    QString m_styleSheet;
    QObject* m_codeSizes = nullptr; // notes each button's minimum size as its code gave it
};

} // namespace kelvora::testing
