#include "widgets/key_catcher.h"

#include <QApplication>
#include <QKeyEvent>

namespace kelvora {
namespace {

class KeyCatcher : public QObject {
public:
    KeyCatcher(QWidget* scope, KeyTaker take) : QObject(scope), m_scope(scope), m_take(std::move(take))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target || !m_scope->isVisible() || (target != m_scope && !m_scope->isAncestorOf(target)))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::ShortcutOverride) {
            if (!m_take(*key, target, false))
                return false;
            key->accept(); // delivered as a key press, to be caught below
            return true;
        }
        return m_take(*key, target, !key->isAutoRepeat());
    }

private:
    QWidget* m_scope;
    KeyTaker m_take;
};

} // namespace

void catchKeys(QWidget* scope, KeyTaker take)
{
    new KeyCatcher(scope, std::move(take));
}

namespace {

// The time of the last key press the application was given (0: none yet, or none with a time).
class KeyPressClock : public QObject {
public:
    qulonglong last = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            last = static_cast<QKeyEvent*>(event)->timestamp();
        return false;
    }
};

KeyPressClock* keyPressClock()
{
    static QPointer<KeyPressClock> clock;
    if (!clock && qApp) {
        clock = new KeyPressClock;
        clock->setParent(qApp);
        qApp->installEventFilter(clock);
    }
    return clock;
}

} // namespace

void KeyHold::timeKeyPresses()
{
    keyPressClock();
}

KeyHold::KeyHold(QWidget* widget) : m_widget(widget)
{
    if (KeyPressClock* clock = keyPressClock())
        m_lastPress = clock->last;
    qApp->installEventFilter(this);
}

bool KeyHold::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool intoTheField = m_widget && watched == m_widget;
    if (!intoTheField) {
        // Elsewhere only the keys of the run typed on, each close behind the one before.
        if (!watched->isWidgetType() || m_lastPress == 0 || key->timestamp() == 0
            || key->timestamp() < m_lastPress || key->timestamp() - m_lastPress >= typingGap) {
            if (type == QEvent::KeyPress && watched->isWidgetType())
                m_lastPress = 0; // a pause: the run is over, the keys are the user's again
            return false;
        }
    }
    if (type == QEvent::ShortcutOverride) {
        event->accept(); // no shortcut: delivered as a key press, dropped below
        return true;
    }
    if (type == QEvent::KeyPress && key->timestamp() != 0)
        m_lastPress = key->timestamp();
    return true;
}

bool isChord(const QKeyEvent& key, Qt::KeyboardModifiers modifiers, int keyCode)
{
    return key.key() == keyCode && (key.modifiers() & ~Qt::KeypadModifier) == modifiers;
}

} // namespace kelvora
