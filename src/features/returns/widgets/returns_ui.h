#pragma once

// The small pieces the returns views are built of: icons as labels, the red error box, label-and-value
// rows, clickable cards, buttons in the screen's colours, and the centred message of an empty or failed
// view.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kelvora {

namespace returns_ui {

inline const QColor kOrange{0xF9, 0x73, 0x16};
inline const QColor kAmber{0xD9, 0x77, 0x06};
inline const QColor kGreen{0x16, 0xA3, 0x4A};

QLabel* iconLabel(const QString& icon, const QColor& colour, int size, QWidget* parent);
// A text in Inter at `size` pixels, of that weight and colour.
QLabel* textLabel(const QString& value, int size, QFont::Weight weight, const QColor& colour, QWidget* parent);

// An error icon and the message in red on light red; hidden while the message is empty.
class ErrorBox : public QFrame {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget* parent, const QString& objectName);
    void setMessage(const QString& message);
    QString message() const;

private:
    QLabel* m_text;
};

// Label on the left, value on the right (wrapping when long); both bold when asked. The value's parent
// is the row.
QLabel* addDetailRow(QBoxLayout* column, const QString& label, const QString& value, bool bold = false,
                     const QColor& valueColour = {});

// A white bordered card that acts as a button: a click, Enter or Space.
class ClickableCard : public QFrame {
    Q_OBJECT
public:
    explicit ClickableCard(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A filled button: white text on `colour`, grey while disabled.
QPushButton* filledButton(const QString& text, const QColor& colour, QWidget* parent, const QString& icon = {});
// An outlined button in `colour`.
QPushButton* outlinedButton(const QString& text, const QColor& colour, QWidget* parent, const QString& icon = {});

// A white card with a light border and rounded corners.
QFrame* card(QWidget* parent, const QString& objectName);

// A centred column: an icon, a title, a line under it.
QWidget* centredMessage(const QString& icon, const QColor& iconColour, QLabel* title, QLabel* line, QWidget* parent);

} // namespace returns_ui

} // namespace kelvora
