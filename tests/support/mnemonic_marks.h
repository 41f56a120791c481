#pragma once

// What Qt draws of a text that may hold "&" marks (buttons, menu entries, tabs, labels naming a field):
// "&&" is one "&", a lone "&" marks the next letter as a shortcut and is drawn as an underline under it.

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace kelvora::testing {

// The text as it is drawn: "Save && Continue" is "Save & Continue"; "Save &Continue" is "Save Continue"
// (with an underlined C).
inline QString shownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        shown += text[i];
    }
    return shown;
}

// Whether Qt would draw an underline for a lone "&" in the text.
inline bool hasMnemonicMark(const QString& text)
{
    return QString(text).remove(QStringLiteral("&&")).contains(u'&');
}

// The texts under `root` (itself included) that Qt would draw with a shortcut's underline instead of
// their "&": buttons, labels with a buddy, tabs, group titles and the entries of menus. Each as
// "objectName: text".
inline QStringList mnemonicMarks(const QWidget* root)
{
    QStringList found;
    const auto check = [&found](const QObject* owner, const QString& text) {
        if (hasMnemonicMark(text))
            found << owner->objectName() + QStringLiteral(": ") + text;
    };
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* w : widgets) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            check(button, button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            check(label, label->text());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i));
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            check(group, group->title());
        else if (const auto* menu = qobject_cast<const QMenu*>(w))
            for (const QAction* action : menu->actions())
                check(menu, action->text());
    }
    return found;
}

} // namespace kelvora::testing
