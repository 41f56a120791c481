#pragma once

// The installer and update tool that installs a downloaded release. On Windows it is "Update.exe" in the
// installation root; elsewhere there is no such tool, and the program named by the environment setting
// KELVORA_INSTALLER_TOOL stands in for it (tests give a fake one that records its arguments). Without
// a tool the client counts as a development build and never updates itself.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kelvora {

class InstallerTool {
public:
    virtual ~InstallerTool() = default;

    // The tool's program for the installation rooted at `installRoot`; nothing when there is none.
    virtual std::optional<QString> locate(const QString& installRoot) const = 0;

    // Starts the program detached, so that it outlives this process. False when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments);
};

// "Update.exe" in the installation root.
class WindowsInstallerTool : public InstallerTool {
public:
    std::optional<QString> locate(const QString& installRoot) const override;
};

// A program named outright, wherever the installation lies; none when the name is empty or the file is
// not an executable.
class ConfiguredInstallerTool : public InstallerTool {
public:
    explicit ConfiguredInstallerTool(QString program) : m_program(std::move(program)) {}
    std::optional<QString> locate(const QString& installRoot) const override;

private:
    QString m_program;
};

// The tool of this platform: WindowsInstallerTool on Windows, elsewhere a ConfiguredInstallerTool with
// the program named by KELVORA_INSTALLER_TOOL.
std::shared_ptr<InstallerTool> makeSystemInstallerTool();

} // namespace kelvora
