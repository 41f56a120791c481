#pragma once

// The accounting workspace at 1366 px over the stand-in server, signed in, for the keyboard tests of its
// screens; with the few moves those tests make (type into the focused widget, press a key, read the last
// snack bar, type two voucher rows).

#include "core/widgets/app_notification.h"
#include "features/accounting/screens/accounting_shell_screen.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "features/accounting/widgets/keyboard_voucher_grid.h"
#include "providers/auth_provider.h"
#include "services/client_fixture.h"
#include "support/await.h"
#include "support/settle.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace kelvora::testing {

inline QWidget* focused()
{
    return QApplication::focusWidget();
}

inline void type(const QString& text)
{
    QTest::keyClicks(focused(), text);
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

inline QString lastSnack()
{
    const QStringList& shown = AppNotification::shownSnackBars();
    return shown.isEmpty() ? QString() : shown.last();
}

struct WorkspaceRig {
    std::unique_ptr<ClientFixture> f;
    std::unique_ptr<QWidget> window;
    AccountingShellScreen* shell = nullptr;

    // Starts the server, signs `email` in and shows the workspace with the focus in it.
    [[nodiscard]] bool open(const QString& email = TestServer::kAdminEmail)
    {
        f = std::make_unique<ClientFixture>();
        if (!f->start() || !await(f->container->read(authProvider).login(LoginRequestDto{email, TestServer::kDemoPassword, {}})))
            return false;
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        shell = new AccountingShellScreen(*f->container, window.get());
        shell->setGeometry(0, 0, 1366, 768);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get()) && QTest::qWaitFor([this] { return focused() == shell; });
    }

    [[nodiscard]] bool close()
    {
        window.reset();
        const bool settled = settleNetwork();
        f.reset();
        return settled;
    }

    template <class Screen>
    Screen* screen() const
    {
        return qobject_cast<Screen*>(shell->content());
    }
};

// Types two rows from the first row's account: Dr `debit` amount, Cr `credit` amount.
inline void typeRows(KeyboardVoucherGrid* grid, const QString& debit, const QString& credit, const QString& amount)
{
    // Each field's text is selected first, so what is typed takes the place of lines kept from before.
    grid->row(0).picker->field()->setFocus();
    QTRY_COMPARE(focused(), grid->row(0).picker->field());
    grid->row(0).picker->field()->selectAll();
    type(debit);
    press(Qt::Key_Return);
    QCOMPARE(focused(), grid->row(0).amountField);
    grid->row(0).amountField->selectAll();
    type(amount);
    press(Qt::Key_Return);
    QCOMPARE(focused(), grid->row(1).picker->field());
    grid->row(1).picker->field()->selectAll();
    type(credit);
    press(Qt::Key_Return);
    grid->row(1).amountField->selectAll();
    type(amount);
}

} // namespace kelvora::testing
