#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QWidget;

namespace kelvora {

class SessionService;

// What the installer tool knows about this installation.
struct InstalledVersion {
    bool installerToolFound = false;
    std::optional<QString> version;
};

// Asks the installer tool for the installed version. The self-update service answers this; until it
// exists, no tool is found.
QCoro::Task<InstalledVersion> readInstalledVersion(SessionService& session);

// "Kelvora  v<version>", the application's own version when none was read, with " (Dev)" when the
// installer tool was not found.
QString windowTitleFor(const InstalledVersion& installed);

// Puts the installed version into the window title a moment after start-up; the title stays
// "Kelvora" if anything fails.
void setTitleWithVersion(QWidget* window, SessionService& session);

} // namespace kelvora
