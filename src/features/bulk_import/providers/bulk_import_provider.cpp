/*
 * Runs a bulk import from choosing a record type and file to the final counts, and also saves an
 * empty template for a type. Outside work goes through the functions in Sources, and what the user
 * sees goes through update. uploadFile sends the file and, when the reply names a job, hands over
 * to followJob, which polls until the job ends or time runs out. Each coroutine copies what it
 * needs from the state before waiting and checks after each wait that the notifier still exists.
 */
#include "features/bulk_import/providers/bulk_import_provider.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/bulk_import/services/bulk_import_service.h"
#include "features/sync/services/sync_service.h"
#include "widgets/file_picker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace kelvora {

namespace {

// Status "Completed" with 8 successes in 10 rows gives "Import Completed: 8 of 10 rows imported
// successfully".
QString countsText(const QString& status, const BulkImportResult& r)
{
    return QStringLiteral("Import %1: %2 of %3 rows imported successfully").arg(status).arg(r.successCount).arg(r.totalRows);
}

// Any status but these two ends the polling, including one this client does not know.
bool isRunning(const QString& status)
{
    return status == QLatin1String("Pending") || status == QLatin1String("Processing");
}

} // namespace

// Binds the sources to the real services and dialogs. The container is captured as a pointer and
// read at the time of each call, so it must outlive the notifier that holds these functions.
BulkImportNotifier::Sources BulkImportNotifier::liveSources(Ref& ref)
{
    ProviderHandle<BulkImportService> service = ref.read(bulkImportServiceProvider);
    ProviderContainer* container = &ref.container();
    Sources s;
    s.downloadTemplate = [service](QString type) { return service->downloadTemplate(std::move(type)); };
    s.uploadFile = [service](QString path, QString type) { return service->uploadFile(std::move(path), std::move(type)); };
    s.checkStatus = [service](QString jobId) { return service->checkStatus(std::move(jobId)); };
    s.askSavePath = [container](SaveFileDialog::Request request) {
        return container->read(saveFileDialogProvider).ask(std::move(request), QApplication::activeWindow());
    };
    s.pickFile = [] {
        FileQuestion question;
        question.title = QStringLiteral("Choose File");
        question.filter = QStringLiteral("Spreadsheets (*.xlsx *.xls *.csv)");
        const QStringList paths = pickFiles({}, question, QApplication::activeWindow());
        // A cancelled choice becomes an empty path, which the notifier's pickFile takes as no
        // change.
        return paths.isEmpty() ? QString() : paths.front();
    };
    // Starts the synchronisation without waiting for it. The service is passed as a parameter
    // because the inner lambda is a temporary: a captured value would be gone when the coroutine
    // resumes, while parameters live in its frame.
    s.refreshInventory = [container] {
        // A failed snapshot shows nowhere: the synchroniser takes another on its own rhythm.
        [](SyncService& sync) -> QCoro::Task<void> {
            try {
                co_await sync.forceInventorySync();
            } catch (...) {
            }
        }(container->read(syncServiceProvider));
    };
    return s;
}

std::unique_ptr<BulkImportNotifier> createBulkImportNotifier(Ref& ref)
{
    return std::make_unique<BulkImportNotifier>(BulkImportNotifier::liveSources(ref));
}

BulkImportNotifier::BulkImportNotifier(Sources sources) : m_sources(std::move(sources)) {}

// Builds the path without checking that the folder exists. On Windows HOME is the fallback for
// USERPROFILE; with no home at all the result is "./Desktop".
QString BulkImportNotifier::templateFolder()
{
#ifdef Q_OS_WIN
    QString home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty())
        home = qEnvironmentVariable("HOME");
#else
    const QString home = qEnvironmentVariable("HOME");
#endif
    return QDir(home.isEmpty() ? QStringLiteral(".") : home).filePath(QStringLiteral("Desktop"));
}

// The picked file and the last result belonged to the previous type, so they are dropped, even
// when the same type is chosen again.
void BulkImportNotifier::selectType(const QString& type)
{
    update([&](BulkImportState& s) {
        s.selectedType = type;
        s.pickedFilePath.reset();
        s.pickedFileName.reset();
        s.result.reset();
        s.statusMessage.reset();
        s.errorMessage.reset();
    });
}

// A new file clears the old result and messages but keeps the type; a cancelled choice leaves the
// state as it was.
void BulkImportNotifier::pickFile()
{
    const QString path = m_sources.pickFile ? m_sources.pickFile() : QString();
    if (path.isEmpty())
        return;
    update([&](BulkImportState& s) {
        s.pickedFilePath = path;
        s.pickedFileName = QFileInfo(path).fileName();
        s.result.reset();
        s.statusMessage.reset();
        s.errorMessage.reset();
    });
}

// Fetches the template, asks where to save it and writes it. It does nothing without a type, and
// each way out after that, while the notifier lives, sets isDownloading back to false.
QCoro::Task<void> BulkImportNotifier::downloadTemplate()
{
    if (!state().selectedType)
        co_return;
    // Copied because the user may choose another type during the waits; the file name must match
    // the bytes that were requested.
    const QString type = *state().selectedType;
    update([](BulkImportState& s) {
        s.isDownloading = true;
        s.errorMessage.reset();
        s.statusMessage.reset();
    });
    const Guarded<BulkImportNotifier> self(this);
    const Result<QByteArray> bytes = co_await settled(m_sources.downloadTemplate(type));
    if (!self)
        co_return;
    if (bytes.isFailure()) {
        update([&](BulkImportState& s) {
            s.isDownloading = false;
            s.errorMessage = bytes.failure().message;
        });
        co_return;
    }
    SaveFileDialog::Request request;
    request.title = QStringLiteral("Save Template");
    request.fileName = type + QStringLiteral("_import_template.xlsx");
    request.extension = QStringLiteral("xlsx");
    request.folder = templateFolder();
    QString failure;
    // Declared outside the try so that the last update can tell a cancelled dialog from a saved
    // file: an empty path without a failure sets neither message.
    QString path;
    try {
        path = co_await m_sources.askSavePath(request);
        if (!path.isEmpty())
            co_await writeWholeFile(path, bytes.data());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Checked again because both the dialog and the writing can suspend, and the notifier may have
    // gone meanwhile.
    if (!self)
        co_return;
    update([&](BulkImportState& s) {
        s.isDownloading = false;
        if (!failure.isEmpty())
            s.errorMessage = QStringLiteral("Failed to save template: ") + failure;
        else if (!path.isEmpty())
            s.statusMessage = QStringLiteral("Template saved successfully");
    });
}

// Needs both a type and a file. isUploading stays true through the upload and the following of its
// job; it is cleared here on a failed request or a reply without a job, otherwise by followJob.
QCoro::Task<void> BulkImportNotifier::uploadFile()
{
    if (!state().selectedType || !state().pickedFilePath)
        co_return;
    const QString type = *state().selectedType;
    const QString path = *state().pickedFilePath;
    update([](BulkImportState& s) {
        s.isUploading = true;
        s.errorMessage.reset();
        s.result.reset();
        s.statusMessage = QStringLiteral("Uploading file to server...");
    });
    const Guarded<BulkImportNotifier> self(this);
    const Result<BulkImportResult> reply = co_await settled(m_sources.uploadFile(path, type));
    if (!self)
        co_return;
    if (reply.isFailure()) {
        update([&](BulkImportState& s) {
            s.isUploading = false;
            s.statusMessage.reset();
            s.errorMessage = reply.failure().message;
        });
        co_return;
    }
    const BulkImportResult upload = reply.data();
    // Without a job id there is nothing to poll, so the counts in the reply are taken as final.
    if (!upload.jobId) {
        update([&](BulkImportState& s) {
            s.isUploading = false;
            s.result = upload;
            s.statusMessage = QStringLiteral("Import completed: %1 of %2 rows imported successfully").arg(upload.successCount).arg(upload.totalRows);
        });
    } else {
        co_await followJob(upload);
        if (!self)
            co_return;
    }
    // Reached after a job that failed or timed out too, since some of its rows may already be
    // imported. A failed upload request returns before this.
    if (m_sources.refreshInventory)
        m_sources.refreshInventory();
}

// Takes upload by value so that it lives in the coroutine's frame: its counts are the fallback
// when no status reply ever arrives.
QCoro::Task<void> BulkImportNotifier::followJob(BulkImportResult upload)
{
    const Guarded<BulkImportNotifier> self(this);
    const QString jobId = *upload.jobId;
    const auto started = Clock::elapsed();
    QString status = QStringLiteral("Pending"); // at least one status request, whatever the upload said
    std::optional<BulkImportResult> latest;
    int troubles = 0;
    bool timedOut = false;
    while (isRunning(status)) {
        // Tested before each sleep, so the last round may run past the limit by one pause and one
        // request.
        if (Clock::elapsed() - started >= kFollowAtMost) {
            timedOut = true;
            break;
        }
        co_await Clock::sleep(kPollEvery);
        if (!self)
            co_return;
        const Result<BulkImportResult> reply = co_await settled(m_sources.checkStatus(jobId));
        if (!self)
            co_return;
        if (reply.isFailure()) {
            // No reply or a server error passes: asked again at the same rhythm, a few times. A refusal
            // (the job is unknown, say) ends it.
            if (!reply.failure().statusCode && ++troubles <= kStatusRetries)
                continue;
            status = QStringLiteral("Failed");
            break;
        }
        troubles = 0;
        latest = reply.data();
        // A reply without a status counts as finished; otherwise the loop would go on with nothing
        // to tell it when to stop.
        status = latest->status.value_or(QStringLiteral("Completed"));
        update([&](BulkImportState& s) {
            s.statusMessage = QStringLiteral("Processing: %1 rows processed...").arg(latest->processedRows);
            s.result = latest;
        });
    }
    // The last good reply wins over the upload's own counts, also after a timeout or a broken
    // connection, so progress already seen is not lost.
    const BulkImportResult& counts = latest ? *latest : upload;
    QString text = timedOut ? QStringLiteral("Import status unknown after %1 minutes: %2 of %3 rows imported successfully so far")
                                  .arg(kFollowAtMost.count())
                                  .arg(counts.successCount)
                                  .arg(counts.totalRows)
                            : countsText(status, counts);
    if (!timedOut && status == QLatin1String("Failed") && latest && latest->message)
        text += QStringLiteral("\nError Details: ") + *latest->message;
    // The one place where a followed job clears isUploading. A failed job is reported in
    // statusMessage; errorMessage is left to failed requests and failed saving.
    update([&](BulkImportState& s) {
        s.isUploading = false;
        s.result = counts;
        s.statusMessage = text;
    });
}

} // namespace kelvora
