#pragma once

// Keys a view takes for itself before the focused widget sees them: a save key that a text field would
// otherwise use to select its text, a chord a field would type or delete with. The catcher looks at key
// presses anywhere inside `scope` (its window, not dialogs over it) before any widget there handles them.
//
//   catchKeys(this, [this](const QKeyEvent& key, QWidget* target) {
//       if (!isSaveKey(key))
//           return false;     // not ours: the widget gets it as usual
//       save();
//       return true;          // taken: no widget sees it, and no shortcut runs for it
//   });
//
// `take` is asked once for the shortcut check of a press, with `act` false, and once for the press
// itself, with `act` true; it acts only then, so one press acts once. Held-down repeats are taken but
// not acted on. Catchers made later are asked first, so a view inside another sees its keys first.
// The catcher lives as long as `scope`.

#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace kelvora {

using KeyTaker = std::function<bool(const QKeyEvent& key, QWidget* target, bool act)>;

void catchKeys(QWidget* scope, KeyTaker take);

// A key with exactly these modifiers (the keypad flag ignored).
bool isChord(const QKeyEvent& key, Qt::KeyboardModifiers modifiers, int keyCode);

// While it lives, the keys pressed into `widget` go nowhere (no widget types them, no shortcut runs for
// them). Taken by a keystroke that opens a question: what is typed on in that field until the question
// has been answered is neither typed into the field nor into the question, which was not on screen
// when those keys were pressed.
//
//   const KeyHold hold(QApplication::focusWidget());
//   co_await askSomething();   // the rest of "999999" does not land in its fields
class KeyHold : public QObject {
public:
    explicit KeyHold(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
};

} // namespace kelvora
