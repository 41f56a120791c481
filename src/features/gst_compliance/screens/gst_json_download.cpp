/*
 * Runs the download as one chain: fetch the file into memory, ask for a path, write the bytes,
 * tell the outcome. The user is asked only after the fetch has worked, so a failed fetch opens no
 * dialog. The `context` widget may go away during a wait, so it is checked before each message.
 */
#include "features/gst_compliance/screens/gst_json_download.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "core/widgets/app_notification.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/gst_compliance/services/gst_compliance_service_provider.h"
#include "widgets/save_file_dialog.h"

#include <QWidget>

namespace kelvora {

QCoro::Task<void> saveGstr1Json(ProviderContainer& container, QDate month, QWidget* context)
{
    const Guarded<QWidget> shown(context);
    // Shared with the sink below, so the bytes stay alive for as long as either the sink or this
    // coroutine needs them.
    auto file = std::make_shared<QByteArray>();
    GstComplianceService::FileSink keep = [file](const QByteArray& bytes) {
        *file = bytes;
        return true;
    };
    QCoro::Task<Result<QString>> call = container.read(gstComplianceServiceProvider).exportGstr1Json(month, keep);
    Result<QString> fetched = co_await settled(std::move(call));
    if (!shown)
        co_return;
    const auto failed = [&](const QString& why) {
        AppNotification::snackBar(shown, QStringLiteral("Download failed: ") + why, {.background = SnackColors::red});
    };
    if (fetched.isFailure()) {
        failed(fetched.failure().message);
        co_return;
    }
    SaveFileDialog::Request request{QStringLiteral("Save GSTR-1 JSON"), GstComplianceService::gstr1FileName(month),
                                    QStringLiteral("json"), SaveFileDialog::reportsFolder()};
    QString path;
    // Covers both the dialog and the writing, so an exception from either is told as a failed
    // download.
    try {
        path = co_await container.read(saveFileDialogProvider).ask(std::move(request), context);
        if (!path.isEmpty())
            co_await writeWholeFile(path, *file);
    } catch (...) {
        if (shown)
            failed(exceptionText(std::current_exception()));
        co_return;
    }
    // An empty path means that no file was chosen and nothing was written, so there is no success
    // to tell.
    if (!shown || path.isEmpty())
        co_return;
    AppNotification::snackBar(shown, QStringLiteral("GSTR-1 JSON downloaded"), {.background = SnackColors::green});
}

} // namespace kelvora
