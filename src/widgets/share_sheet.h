#pragma once

// Where a file written for the user goes to be passed on (an invoice's shared copy): on the desktop a
// dialog that names the file, its subject and folder and opens the folder. Behind a small interface so
// that tests take the path and subject without a dialog.

#include "core/container/provider_container.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace kelvora {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Offers the file at `path` (of type `mimeType`) with `subject`; ends when the user has done with it.
    // Throws when the file cannot be offered.
    virtual QCoro::Task<void> share(QString path, QString mimeType, QString subject, QWidget* parent) = 0;
};

class DesktopShareSheet : public ShareSheet {
public:
    QCoro::Task<void> share(QString path, QString mimeType, QString subject, QWidget* parent) override;
};

inline const Provider<ShareSheet> shareSheetProvider{
    QStringLiteral("shareSheet"), [](Ref&) -> std::unique_ptr<ShareSheet> { return std::make_unique<DesktopShareSheet>(); }};

} // namespace kelvora
