#pragma once

// The spreadsheet import: the kind chosen, the file picked, the template saved where the user says, the
// upload and the following of its job once a second until the server says it ended. One for the signed-in
// run: a job keeps being followed while the user works elsewhere; sign-in and sign-out discard it, so
// one user's job is never shown to the next.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/bulk_import/models/bulk_import_models.h"
#include "widgets/save_file_dialog.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace kelvora {

class BulkImportNotifier : public StateNotifier<BulkImportState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollEvery{1000};
    // Failed status requests (no reply, or a 5xx) in a row taken as a passing trouble.
    static constexpr int kStatusRetries = 3;
    // How long a job is followed at most.
    static constexpr std::chrono::minutes kFollowAtMost{30};

    struct Sources {
        std::function<QCoro::Task<Result<QByteArray>>(QString type)> downloadTemplate;
        std::function<QCoro::Task<Result<BulkImportResult>>(QString path, QString type)> uploadFile;
        std::function<QCoro::Task<Result<BulkImportResult>>(QString jobId)> checkStatus;
        // Where the template goes: the chosen path, empty when the user turned the dialog down.
        std::function<QCoro::Task<QString>(SaveFileDialog::Request)> askSavePath;
        // The file to import: its path, empty when the user chose none.
        std::function<QString()> pickFile;
        // Starts a fresh snapshot of the local stock; not awaited.
        std::function<void()> refreshInventory;
    };
    static Sources liveSources(Ref& ref);

    explicit BulkImportNotifier(Sources sources);

    // The folder the template's save dialog opens in: the Desktop of the user's home folder (USERPROFILE
    // on Windows, else HOME; the working folder when neither is set).
    static QString templateFolder();

    void selectType(const QString& type);
    void pickFile();
    QCoro::Task<void> downloadTemplate();
    QCoro::Task<void> uploadFile();

private:
    // Follows the job until it ends; the final status and the last reply.
    QCoro::Task<void> followJob(BulkImportResult upload);

    Sources m_sources;
};

std::unique_ptr<BulkImportNotifier> createBulkImportNotifier(Ref& ref);

inline const Provider<BulkImportNotifier> bulkImportProvider{QStringLiteral("bulkImport"), createBulkImportNotifier,
                                                             Lifetime::signedIn};

} // namespace kelvora
