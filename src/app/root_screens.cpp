/*
 * Builds the top-level screens behind functions that return plain QWidget pointers, so that
 * callers need not include the screen classes.
 */
#include "app/root_screens.h"

#include "features/catalog/screens/public_catalog_screen.h"
#include "features/keyboard_module/widgets/global_keyboard_handler.h"
#include "screens/auth/auth_screen.h"
#include "screens/main_shell_screen.h"
#include "widgets/app_sidebar.h"

#include <QWidget>

namespace kelvora {

QWidget* createAuthScreen(ProviderContainer& container, QWidget* parent)
{
    return new AuthScreen(container, parent);
}

QWidget* createAuthenticatedShell(ProviderContainer& container, QWidget* parent)
{
    // The handler is the shell's parent and the widget handed back, so deleting it deletes the
    // shell too.
    auto* handler = new GlobalKeyboardHandler(container, parent);
    auto* shell = new MainShellScreen(container, handler);
    handler->setContent(shell);
    // Alt+N opens the notifications page exactly as the sidebar's tile does.
    QObject::connect(handler, &GlobalKeyboardHandler::notificationsRequested, shell->sidebar(),
                     &AppSidebar::notificationsRequested);
    // The caller must place, show and delete the handler, not the shell inside it.
    return handler;
}

QWidget* createPublicCatalogPage(ProviderContainer& container, const QString& storeLink, QWidget* parent)
{
    return new PublicCatalogScreen(container, storeLink, parent);
}

} // namespace kelvora
