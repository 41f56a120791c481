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

// Asks the self-update service whether the installer tool is there and which version is installed.
QCoro::Task<InstalledVersion> readInstalledVersion(SessionService& session);

// "Kelvora  v<version>", the application's own version when none was read, with " (Dev)" when the
// installer tool was not found.
QString windowTitleFor(const InstalledVersion& installed);

// Puts the installed version into the window title a moment after start-up; the title stays
// "Kelvora" if anything fails.
void setTitleWithVersion(QWidget* window, SessionService& session);

} // namespace kelvora
