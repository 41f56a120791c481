#include "app/root_screens.h"

#include "core/theme/app_typography.h"
#include "features/keyboard_module/widgets/global_keyboard_handler.h"
#include "screens/auth/auth_screen.h"
#include "screens/main_shell_screen.h"
#include "widgets/app_sidebar.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kelvora {
namespace {

QWidget* placeholder(const QString& objectName, const QString& title, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setObjectName(objectName + QStringLiteral("Title"));
    label->setAlignment(Qt::AlignCenter);
    AppTypography::h2().applyTo(label);
    layout->addWidget(label);
    return page;
}

} // namespace

QWidget* createAuthScreen(ProviderContainer& container, QWidget* parent)
{
    return new AuthScreen(container, parent);
}

QWidget* createAuthenticatedShell(ProviderContainer& container, QWidget* parent)
{
    auto* handler = new GlobalKeyboardHandler(container, parent);
    auto* shell = new MainShellScreen(container, handler);
    handler->setContent(shell);
    // Alt+N opens the notifications page exactly as the sidebar's tile does.
    QObject::connect(handler, &GlobalKeyboardHandler::notificationsRequested, shell->sidebar(),
                     &AppSidebar::notificationsRequested);
    return handler;
}

QWidget* createPublicCatalogPage(ProviderContainer&, const QString& storeLink, QWidget* parent)
{
    auto* page = placeholder(QStringLiteral("publicCatalogScreen"), storeLink, parent);
    page->setProperty("storeLink", storeLink);
    return page;
}

} // namespace kelvora
