#pragma once

// A screen opened on top of the main window as a page of its own (an invoice being edited from a list,
// say): a modal window over the whole main window that holds the screen and goes when the screen
// closes itself (close()) or the user closes the window. The opener learns of it through `closed`.

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

namespace kelvora {

class PageWindow : public QDialog {
    Q_OBJECT
public:
    // Puts `screen` in a new page over opener's window and shows it; the page deletes itself when closed.
    static PageWindow* open(QWidget* screen, const QString& title, QWidget* opener);

    QWidget* screen() const { return m_screen; }

    // Asked before the page closes in any way (Esc, the window's close, its screen's back arrow): false
    // keeps it open, and the guard closes it later itself when it wants (after a question, say).
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

    // Ends once the page has closed, by the user or its screen, or has gone with its window; one turn of
    // the event loop later, never from inside the page's own closing.
    static QCoro::Task<void> waitClosed(PageWindow* page);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    PageWindow(QWidget* screen, const QString& title, QWidget* opener);
    QWidget* m_screen;
    std::function<bool()> m_closeGuard;
    bool m_closed = false;
};

} // namespace kelvora
