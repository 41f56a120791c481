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

    // Ends every page over `window`, and every dialog over it or over a page, at once: the signed-in
    // screens they were opened from are being discarded with the holders they act on (a sign-out, a
    // restart, another tenant), and nothing may be clicked on them after. Each is hidden and disabled at
    // once; a page goes after the event being handled, without asking its close guard and without
    // `closed` (its opener goes too; `waitClosed` ends as the page is destroyed); a dialog goes then when
    // it deletes itself on closing, else with its parent.
    static void endAllOver(QWidget* window);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    // A page has no default button: Enter that a field leaves unused (a search without a hit) does
    // nothing, where a dialog would press its first button and close the page with what it holds.
    void keyPressEvent(QKeyEvent* event) override;

private:
    PageWindow(QWidget* screen, const QString& title, QWidget* opener);
    QWidget* m_screen;
    std::function<bool()> m_closeGuard;
    bool m_closed = false;
};

} // namespace kelvora
