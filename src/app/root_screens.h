#pragma once

#include <QString>

class QWidget;

namespace kelvora {

class ProviderContainer;

// The screens the root view chooses between.

// The sign-in screen (objectName "authScreen").
QWidget* createAuthScreen(ProviderContainer& container, QWidget* parent);

// The signed-in shell: the main window (objectName "mainShell") inside the global keyboard handler
// (objectName "globalKeyboardHandler"), which is what this returns.
QWidget* createAuthenticatedShell(ProviderContainer& container, QWidget* parent);

// The public catalogue of the store with this link name, shown without signing in
// (objectName "publicCatalogScreen").
QWidget* createPublicCatalogPage(ProviderContainer& container, const QString& storeLink, QWidget* parent);

} // namespace kelvora
