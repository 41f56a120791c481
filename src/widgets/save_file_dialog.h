#pragma once

// Asking the user where a file goes: on the desktop the system's save dialog, opened in a folder (the
// documents folder unless told) on the file's proposed name, offering one extension. Behind a small
// interface so that tests answer a path, or turn the question down, without a dialog. Writing the file
// is writeWholeFile: off the UI thread, completely or not at all.

#include "core/container/provider_container.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace kelvora {

class SaveFileDialog {
public:
    struct Request {
        QString title;     // "Save PDF"
        QString fileName;  // the proposed name, already made safe
        QString extension; // without the dot: "pdf", "json", "xlsx"
        QString folder;    // where the dialog opens (made when missing, for the user alone); empty: the documents folder
    };

    virtual ~SaveFileDialog() = default;
    // The path chosen; empty when the user turned the dialog down.
    virtual QCoro::Task<QString> ask(Request request, QWidget* parent) = 0;

    // The documents folder, and a folder under it ("Kelvora/Reports").
    static QString documentsFolder(const QString& below = {});
    // Documents/Kelvora/Reports, where exports go: it and Documents/Kelvora made or set 0700 (an older
    // version made them 0755), as the exports name customers and amounts.
    static QString reportsFolder();
};

class SystemSaveFileDialog : public SaveFileDialog {
public:
    QCoro::Task<QString> ask(Request request, QWidget* parent) override;
};

inline const Provider<SaveFileDialog> saveFileDialogProvider{
    QStringLiteral("saveFileDialog"),
    [](Ref&) -> std::unique_ptr<SaveFileDialog> { return std::make_unique<SystemSaveFileDialog>(); }};

// Writes `bytes` to `path` off the UI thread, whole or not at all; throws "Could not save <path>: why".
QCoro::Task<void> writeWholeFile(QString path, QByteArray bytes);

} // namespace kelvora
