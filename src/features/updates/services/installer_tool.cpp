/*
 * Finds the program that installs releases, either beside the installation or by a configured
 * path, and starts it. An absent tool is an ordinary answer here, not an error.
 */
#include "features/updates/services/installer_tool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kelvora {

bool InstallerTool::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

std::optional<QString> WindowsInstallerTool::locate(const QString& installRoot) const
{
    const QString path = QDir::toNativeSeparators(QDir(installRoot).filePath(QStringLiteral("Update.exe")));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> ConfiguredInstallerTool::locate(const QString&) const
{
    if (m_program.isEmpty())
        return std::nullopt;
    const QFileInfo info(m_program);
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;
    // Made absolute, so a relative setting still names the same file if the working directory
    // changes before the start.
    return info.absoluteFilePath();
}

std::shared_ptr<InstallerTool> makeSystemInstallerTool()
{
#ifdef Q_OS_WIN
    return std::make_shared<WindowsInstallerTool>();
#else
    // An unset variable reads as an empty string, for which locate() finds no tool.
    return std::make_shared<ConfiguredInstallerTool>(qEnvironmentVariable("KELVORA_INSTALLER_TOOL"));
#endif
}

} // namespace kelvora
