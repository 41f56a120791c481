#pragma once

// Asking the user for a file to open: on the desktop the system's dialog with a filter of extensions.
// Behind a small interface so that tests answer a path, or turn the question down, without a dialog.

#include "core/container/provider_container.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace kelvora {

class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    // The path chosen; empty when the user turned the dialog down. `extensions` without the dot.
    virtual QString ask(const QString& title, const QString& filterName, const QStringList& extensions,
                        QWidget* parent) = 0;
};

class SystemOpenFileDialog : public OpenFileDialog {
public:
    QString ask(const QString& title, const QString& filterName, const QStringList& extensions,
                QWidget* parent) override;
};

inline const Provider<OpenFileDialog> openFileDialogProvider{
    QStringLiteral("openFileDialog"),
    [](Ref&) -> std::unique_ptr<OpenFileDialog> { return std::make_unique<SystemOpenFileDialog>(); }};

} // namespace kelvora
