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

PrescriptionListNotifier::PrescriptionListNotifier(PrescriptionService& service) : m_service(service)
{
    loadFirstPage();
}

PrescriptionListNotifier::~PrescriptionListNotifier()
{
    endGuards(this);
}

QCoro::Task<void> PrescriptionListNotifier::loadFirstPage()
{
    update([](PrescriptionListState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
        s.currentPage = 1;
        s.hasMore = true;
    });
    co_await load(1);
}

QCoro::Task<void> PrescriptionListNotifier::loadNextPage()
{
    if (state().isLoading || !state().hasMore)
        co_return;
    update([](PrescriptionListState& s) { s.isLoading = true; });
    co_await load(state().currentPage + 1);
}

QCoro::Task<void> PrescriptionListNotifier::load(int page)
{
    const Guarded<PrescriptionListNotifier> self(this);
    const quint64 generation = page == 1 ? m_generation.next() : m_generation.current();
    Result<std::vector<PrescriptionResponse>> reply = co_await settled(m_service.getPrescriptions(page));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](PrescriptionListState& s) {
            s.isLoading = false;
            s.errorMessage = message;
        });
        co_return;
    }
    std::vector<PrescriptionResponse> received = std::move(reply.data());
    update([&](PrescriptionListState& s) {
        s.hasMore = received.size() >= size_t(PrescriptionService::kPageSize);
        if (page == 1)
            s.items = std::move(received);
        else
            s.items.insert(s.items.end(), std::make_move_iterator(received.begin()),
                           std::make_move_iterator(received.end()));
        s.isLoading = false;
        s.currentPage = page;
    });
}

void PrescriptionListNotifier::addLocally(const PrescriptionResponse& prescription)
{
    update([&](PrescriptionListState& s) { s.items.insert(s.items.begin(), prescription); });
}

void PrescriptionListNotifier::removeLocally(const QString& id)
{
    update([&](PrescriptionListState& s) {
        std::erase_if(s.items, [&](const PrescriptionResponse& p) { return p.id == id; });
    });
}

PrescriptionUploadNotifier::~PrescriptionUploadNotifier()
{
    endGuards(this);
}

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
