#pragma once

// Pieces the books' figure screens share: a white card with a thin grey outline and rounded corners,
// a label in one of the shared text styles, and the "Sample figures" mark of a screen whose figures are
// fixed examples rather than the tenant's books.

#include <QFrame>

class QLabel;

namespace kelvora {

struct TextStyle;

// The card is named `name` (its outline is drawn for that name only, so children keep their own look).
QFrame* booksCard(const QString& name, QWidget* parent);

// A card that acts when clicked, or on Enter or Space while it has the focus.
class PressableCard : public QFrame {
    Q_OBJECT
public:
    explicit PressableCard(const QString& name, QWidget* parent = nullptr);

Q_SIGNALS:
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent);

} // namespace kelvora
