#pragma once

// Where a finished PDF goes when the user asks for it: on the desktop a save dialog opened in the
// documents folder with the file's name filled in. Behind a small interface so that tests take the
// bytes and the name without a dialog.

#include "core/container/provider_container.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace kelvora {

class PdfShare {
public:
    virtual ~PdfShare() = default;
    // Hands the file on as fileName (a name already made safe): true once it has been written, false when
    // the user turned the dialog down. Throws when the file cannot be written.
    virtual QCoro::Task<bool> share(QByteArray bytes, QString fileName, QWidget* parent) = 0;
};

// The save dialog (SystemSaveFileDialog); the file is written off the UI thread, completely or not at all.
class SaveDialogPdfShare : public PdfShare {
public:
    QCoro::Task<bool> share(QByteArray bytes, QString fileName, QWidget* parent) override;
};

inline const Provider<PdfShare> pdfShareProvider{
    QStringLiteral("pdfShare"), [](Ref&) -> std::unique_ptr<PdfShare> { return std::make_unique<SaveDialogPdfShare>(); }};

} // namespace kelvora
