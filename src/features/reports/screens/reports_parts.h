#pragma once

// The frame pieces every section of the reports page is made of: the white card with its title, a
// section's heading, a label in the page's type, and what an empty chart shows.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

class QLabel;

namespace kelvora::reports {

// A white card with a thin grey border and rounded corners, painted.
class WhiteCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label of plain text in the page's type, coloured through its palette.
QLabel* textLabel(const QString& text, int px, QFont::Weight weight, const QColor& colour, QWidget* parent);
// The white card around a section's card: its title above `content`.
WhiteCard* cardFrame(const QString& title, QWidget* content, QWidget* parent);
// A section's heading: its icon in the accent colour and the title.
QWidget* sectionTitle(const QString& icon, const QString& title, QWidget* parent);
// 180 px with a faint icon and a grey message: a chart with nothing to show.
QWidget* emptyArea(const QString& icon, const QString& message, QWidget* parent);

} // namespace kelvora::reports
