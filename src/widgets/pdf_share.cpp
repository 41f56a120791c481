/*
 * Asks for a path, then writes the bytes there; an empty path ends the call with false before
 * anything is written.
 */
#include "widgets/pdf_share.h"

#include "widgets/save_file_dialog.h"

namespace kelvora {

QCoro::Task<bool> SaveDialogPdfShare::share(QByteArray bytes, QString fileName, QWidget* parent)
{
    SystemSaveFileDialog dialog;
    const QString path = co_await dialog.ask({QStringLiteral("Save PDF"), fileName, QStringLiteral("pdf"), {}}, parent);
    if (path.isEmpty())
        co_return false;
    co_await writeWholeFile(path, std::move(bytes));
    co_return true;
}

} // namespace kelvora
