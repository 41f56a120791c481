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
// them), and so do the keys of the same run of typing pressed anywhere else (into a question shown
// meanwhile): each less than `typingGap` after the one before it, the first of them timed from the last
// key pressed before the hold. Taken by a keystroke that opens a question: the rest of "999999" is
// typed neither into the refused field nor into the question, which was not on screen, or not yet
// seen, when those keys were pressed. A key after a pause is the user's answer and goes through.
// Keys without a time (made up by a program, not the keyboard) are not taken for a run.
//
//   const KeyHold hold(QApplication::focusWidget());
//   co_await askSomething();
class KeyHold : public QObject {
public:
    static constexpr qulonglong typingGap = 300; // ms
    explicit KeyHold(QWidget* widget);

    // Starts timing the key presses of the application, so that a hold knows when the last key before
    // it was pressed; a view that may take a hold calls it once when it is made.
    static void timeKeyPresses();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    qulonglong m_lastPress = 0; // of the run of typing held; 0 when the run has ended or is unknown
};

} // namespace kelvora
