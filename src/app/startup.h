#pragma once

#include "config/api_config.h"

#include <QStringList>

class QApplication;
class QWidget;

namespace kelvora {

class SessionService;

// The thirteen flags with which the installer tool starts the program for one of its hooks.
const QStringList& installerHookFlags();

// True when the arguments hold an installer hook flag (any letter case, alone or followed by "=...").
bool handleVelopackHook(const QStringList& args);

// The server configuration at start: from the arguments, or, when they give no token and a sign-in is
// stored, the stored base URL and access token with the module from the arguments.
ApiConfig startupApiConfig(const QStringList& args, const SessionService& session);

// When the arguments name a server that is refused (ApiConfig::refusedServer), says so on standard error
// and in a toast over `window`, naming the server `used` instead; false when nothing was refused.
bool sayRefusedServer(QWidget* window, const QStringList& args, const QString& used);

// Everything after the hook check: preferences, configuration, window, root view; runs the event loop.
int runClient(QApplication& app, const QStringList& args);

} // namespace kelvora
