/*
 * Holds a screen in a modal dialog and brings the ways of closing it together in done(), where the
 * guard is asked and closed is emitted at most once. A Close event of the screen reaches done()
 * through eventFilter and a queued close(). endAllOver sets m_closed beforehand, so done() then
 * neither asks nor emits, and waitClosed relies on destroyed instead.
 */
#include "widgets/page_window.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

#include <QVBoxLayout>

#include <memory>

namespace kelvora {

namespace {

// Tells the code waiting on a page that it has gone.
class PageEnd : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void reached();
};

} // namespace

QCoro::Task<void> PageWindow::waitClosed(PageWindow* page)
{
    if (!page)
        co_return;
    PageEnd relay;
    // Closing is usually followed by destruction, so both signals can arrive. The two connections
    // hold copies of the lambda, and the shared flag lets the first one alone post the wake-up.
    const auto ended = std::make_shared<bool>(false);
    const auto end = [&relay, ended] {
        if (!std::exchange(*ended, true))
            QMetaObject::invokeMethod(&relay, [&relay] { Q_EMIT relay.reached(); }, Qt::QueuedConnection);
    };
    connect(page, &PageWindow::closed, &relay, end);
    connect(page, &QObject::destroyed, &relay, end);
    co_await qCoro(&relay, &PageEnd::reached);
}

PageWindow::PageWindow(QWidget* screen, const QString& title, QWidget* opener)
    : QDialog(opener ? opener->window() : nullptr), m_screen(screen)
{
    setObjectName(QStringLiteral("pageWindow"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The window becomes the screen's parent, so the screen is destroyed with it.
    screen->setParent(this);
    column->addWidget(screen);
    // A screen that closes itself closes its page.
    screen->installEventFilter(this);
    if (QWidget* main = parentWidget())
        setGeometry(main->geometry());
    else
        resize(1200, 800);
}

PageWindow* PageWindow::open(QWidget* screen, const QString& title, QWidget* opener)
{
    auto* page = new PageWindow(screen, title, opener);
    page->show();
    return page;
}

bool PageWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Queued so that the screen finishes handling its own Close event before the window around it
    // starts to close.
    if (watched == m_screen && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void PageWindow::endAllOver(QWidget* window)
{
    if (!window)
        return;
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (!dialog->isWindow())
            continue;
        dialog->setEnabled(false);
        if (auto* page = qobject_cast<PageWindow*>(dialog)) {
            // Both must be set before reject(), which runs done() at once.
            page->m_closeGuard = nullptr;
            page->m_closed = true; // no `closed`: the opener is going too
            page->reject();        // hidden, and deleted later (it deletes itself on closing)
            continue;
        }
        dialog->hide();
        if (dialog->testAttribute(Qt::WA_DeleteOnClose))
            dialog->deleteLater();
    }
}

void PageWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects, which asks the close guard
}

void PageWindow::done(int result)
{
    // A refusal returns before QDialog::done, so the window stays up with m_closed still false and
    // the guard is asked again next time.
    if (!m_closed && m_closeGuard && !m_closeGuard())
        return;
    if (!m_closed) {
        // Set before the signal, so a slot that closes the page again causes neither a second
        // question nor a second signal.
        m_closed = true;
        Q_EMIT closed();
    }
    QDialog::done(result);
}

} // namespace kelvora

#include "page_window.moc"
