#include "core/module_loader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#include <memory>
#include <mutex>

namespace kelvora {

namespace {

std::mutex& addedFoldersLock()
{
    static std::mutex lock;
    return lock;
}

QStringList& addedFolders()
{
    static QStringList folders;
    return folders;
}

std::unique_ptr<QLibrary> openModule(const QString& name)
{
    QString reasons;
    for (const QString& folder : moduleFolders()) {
        auto library = std::make_unique<QLibrary>(QDir(folder).filePath(name));
        if (library->load())
            return library;
        reasons += QStringLiteral("\n  ") + library->errorString();
    }
    qWarning().noquote() << "[Modules] Could not load" << name << reasons;
    return nullptr;
}

} // namespace

void addModuleFolder(const QString& folder)
{
    const std::lock_guard guard(addedFoldersLock());
    if (!addedFolders().contains(folder))
        addedFolders().append(folder);
}

QStringList moduleFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    const std::lock_guard guard(addedFoldersLock());
    folders << addedFolders();
    return folders;
}

QString moduleFilePath(const QString& name)
{
    for (const QString& folder : moduleFolders()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QFunctionPointer moduleFunction(const char* module, const char* symbol)
{
    static std::mutex lock;
    // Loaded modules, and null for those that could not be loaded (not tried again). Kept, with the
    // libraries they hold, for the whole run and past it: nothing unloads a module, and code of one may
    // run until the process ends.
    static auto& modules = *new QHash<QString, std::shared_ptr<QLibrary>>;
    const std::lock_guard guard(lock);
    const QString name = QString::fromLatin1(module);
    auto it = modules.find(name);
    if (it == modules.end())
        it = modules.insert(name, openModule(name));
    if (!*it)
        return nullptr;
    const QFunctionPointer function = (*it)->resolve(symbol);
    if (!function)
        qWarning().noquote() << "[Modules]" << name << "has no" << symbol;
    return function;
}

} // namespace kelvora
