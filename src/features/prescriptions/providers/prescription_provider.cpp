/*
 * Feeds the prescription list page by page from the service, and runs uploads and deletions whose
 * outcome is kept in a state of its own. The two notifiers don't know each other: upload and
 * remove only report a result, and the caller applies it to the list with addLocally or
 * removeLocally. Service calls go through settled, so a failure comes back as a value to test
 * instead of an exception.
 */
#include "features/prescriptions/providers/prescription_provider.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/prescriptions/services/prescription_service.h"

namespace kelvora {

const Provider<PrescriptionListNotifier> prescriptionListProvider{
    QStringLiteral("prescriptionList"),
    [](Ref& ref) { return std::make_unique<PrescriptionListNotifier>(ref.watch(prescriptionServiceProvider)); },
    Lifetime::signedIn};

const Provider<PrescriptionUploadNotifier> prescriptionUploadProvider{
    QStringLiteral("prescriptionUpload"),
    [](Ref& ref) { return std::make_unique<PrescriptionUploadNotifier>(ref.watch(prescriptionServiceProvider)); },
    Lifetime::signedIn};

namespace {

// A page of fewer than 50 ends the list.
QCoro::Task<Result<PageReply<PrescriptionResponse>>> pageOf(PrescriptionService& service, int page)
{
    // Wraps the service's plain vector into the reply type PagedList takes; a failure is passed on
    // unchanged, without items.
    Result<std::vector<PrescriptionResponse>> reply = co_await settled(service.getPrescriptions(page));
    Result<PageReply<PrescriptionResponse>> read =
        reply.isFailure() ? Result<PageReply<PrescriptionResponse>>(reply.failure())
                          : Success{PageReply<PrescriptionResponse>{.items = std::move(reply.data())}};
    co_return read;
}

} // namespace

// The fetch lambda holds the service by reference, so the service has to outlive this notifier.
PrescriptionListNotifier::PrescriptionListNotifier(PrescriptionService& service)
    : PagedList([&service](Ask ask) { return pageOf(service, ask.page); },
                {.pageSize = PrescriptionService::kPageSize, .end = PageEnd::fullPage})
{
}

void PrescriptionListNotifier::addLocally(const PrescriptionResponse& prescription)
{
    edit([&](PrescriptionListState& s) { s.items.insert(s.items.begin(), prescription); });
}

void PrescriptionListNotifier::removeLocally(const QString& id)
{
    // Erases whatever carries this id; an id not in the list removes nothing.
    edit([&](PrescriptionListState& s) {
        std::erase_if(s.items, [&](const PrescriptionResponse& p) { return p.id == id; });
    });
}

// Ends the guards of an upload or remove still waiting for the server, so that it returns without
// touching the destroyed notifier.
PrescriptionUploadNotifier::~PrescriptionUploadNotifier()
{
    endGuards(this);
}

// The texts are taken by value because the coroutine outlives the call: its frame keeps them while
// the request runs. Messages of the previous run are cleared before the request starts, so
// listeners don't see an old outcome during the wait.
QCoro::Task<std::optional<PrescriptionResponse>> PrescriptionUploadNotifier::upload(QString customerId,
                                                                                    QString doctorName,
                                                                                    QString fileName,
                                                                                    QString filePath, QString notes)
{
    const Guarded<PrescriptionUploadNotifier> self(this);
    update([](PrescriptionUploadState& s) {
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    Result<PrescriptionResponse> reply =
        co_await settled(m_service.uploadPrescription(customerId, doctorName, fileName, filePath, notes));
    // The notifier may be gone after the wait, for example after a sign-out; this test must come
    // before any use of the state.
    if (!self)
        co_return std::nullopt;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](PrescriptionUploadState& s) { s.errorMessage = message; });
        co_return std::nullopt;
    }
    update([](PrescriptionUploadState& s) { s.successMessage = QStringLiteral("Prescription uploaded successfully"); });
    std::optional<PrescriptionResponse> created = std::move(reply.data());
    co_return created;
}

// Follows the same pattern as upload: guard, clear the error, wait, test the guard, then write the
// outcome. False also covers a notifier that ended during the wait, in which case no message is
// written.
QCoro::Task<bool> PrescriptionUploadNotifier::remove(QString id)
{
    const Guarded<PrescriptionUploadNotifier> self(this);
    update([](PrescriptionUploadState& s) { s.errorMessage.reset(); });
    Result<void> reply = co_await settled(m_service.deletePrescription(id));
    if (!self)
        co_return false;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](PrescriptionUploadState& s) { s.errorMessage = message; });
        co_return false;
    }
    update([](PrescriptionUploadState& s) { s.successMessage = QStringLiteral("Prescription deleted"); });
    co_return true;
}

} // namespace kelvora
