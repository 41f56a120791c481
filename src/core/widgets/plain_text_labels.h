#pragma once

// Labels show their text as plain text unless their code asks for rich text. Qt's labels start in
// "auto" mode, where any text that looks like markup is laid out as HTML: a name from the server or
// typed by a user ("<img src=...>", nested tables) would be read as a page, load files, or take the
// processor for seconds. Once this is installed, every label still in auto mode when it is first
// polished (before it is shown or measured for a layout) is switched to plain text. A label that
// means markup says so with setTextFormat(Qt::RichText), and escapes (toHtmlEscaped) every text it
// puts into it.

#include <QString>

namespace kelvora {

// The text for a button, a menu's entry, a tab or a label that names a field (one with a buddy), where
// Qt reads "&" as the mark of a shortcut key and shows the next letter underlined: every "&" doubled,
// so "Save & Continue" or a name from the server shows as itself. The client marks no shortcut keys so.
inline QString literalText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Installs the rule on the running application (once; later calls do nothing). The client calls it at
// start-up and every test program at its application's creation.
void makeLabelsPlainByDefault();

} // namespace kelvora
