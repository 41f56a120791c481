/*
 * Builds and tears down the client and the window a test looks at. prepareApplication() comes
 * first, then openWindow(); signIn() needs the client that openWindow() makes, while shell() copes
 * with having no view.
 */
#include "support/whole_window.h"

#include "core/theme/app_theme.h"
#include "providers/auth_provider.h"
#include "screens/main_shell_screen.h"
#include "support/await.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace kelvora::testing {

void WholeWindow::prepareApplication(const QTemporaryDir& dataHome)
{
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    AppTheme::registerFonts();
    AppTheme::apply(*qApp);
}

bool WholeWindow::openWindow()
{
    f = std::make_unique<ClientFixture>();
    if (!f->start())
        return false;
    window = std::make_unique<AppWindow>();
    view = new WebUpdateWrapper(*f->container);
    window->setRootView(view);
    window->resize(1280, 800);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

void WholeWindow::closeWindow()
{
    // The view was built on f's container, so the window goes first and the client last. view is a
    // plain pointer and is cleared so that shell() returns null afterwards.
    window.reset();
    view = nullptr;
    f.reset();
}

MainShellScreen* WholeWindow::shell() const
{
    QWidget* child = view ? view->currentChild() : nullptr;
    return child ? child->findChild<MainShellScreen*>() : nullptr;
}

bool WholeWindow::signIn(const QString& email)
{
    const LoginRequestDto request{email, TestServer::kDemoPassword, QString()};
    return await(f->container->read(authProvider).login(request));
}

} // namespace kelvora::testing
