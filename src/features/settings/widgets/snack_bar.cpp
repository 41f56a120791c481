/*
 * Logs a message, then shows it as a label near the bottom of the window that holds the given
 * widget. The log is written first, so a call without a widget is still recorded.
 */
#include "features/settings/widgets/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace kelvora {

namespace {
QStringList& history()
{
    static QStringList shown;
    return shown;
}
} // namespace

const QStringList& shownSnackBars()
{
    return history();
}

void showSnackBar(QWidget* from, const QString& text, const QColor& background, int milliseconds)
{
    history().append(text);
    if (!from)
        return;
    QWidget* window = from->window();
    // One bar at a time: a new message replaces the one on show.
    for (auto* old : window->findChildren<QLabel*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* bar = new QLabel(text, window);
    bar->setObjectName(QStringLiteral("snackBar"));
    bar->setWordWrap(true);
    bar->setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: white; border-radius: 6px;"
                                      " padding: 10px 16px; font-size: 13px; }")
                           .arg(background.name()));
    // Set before adjustSize() so that the text wraps within it: a window 800 wide allows 752, one
    // 220 wide gets 200.
    bar->setMaximumWidth(std::max(200, window->width() - 48));
    bar->adjustSize();
    bar->move((window->width() - bar->width()) / 2, window->height() - bar->height() - 24);
    bar->raise();
    bar->show();
    QPointer<QLabel> guard(bar);
    // The bar is the timer's context, so a replaced bar takes its timer with it.
    QTimer::singleShot(milliseconds, bar, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

} // namespace kelvora
