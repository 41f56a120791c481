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

KeyHold::KeyHold(QWidget* widget) : m_widget(widget)
{
    if (widget)
        qApp->installEventFilter(this);
}

bool KeyHold::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!m_widget || watched != m_widget)
        return false;
    if (type == QEvent::ShortcutOverride) {
        event->accept(); // no shortcut: delivered as a key press, dropped below
        return true;
    }
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

bool isChord(const QKeyEvent& key, Qt::KeyboardModifiers modifiers, int keyCode)
{
    return key.key() == keyCode && (key.modifiers() & ~Qt::KeypadModifier) == modifiers;
}

} // namespace kelvora
