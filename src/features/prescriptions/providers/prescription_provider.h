#pragma once

// The prescriptions' state: the list, page after page of 50 (a page of fewer ends it), with prescriptions
// added or removed in place after an upload or a delete; and the upload and delete outcomes. A reload
// drops the reply of every load started before it, a next page's included, so an older page never
// lands on a newer list.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/prescriptions/models/prescription_response.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

class PrescriptionService;

// The items: the pages in the server's order, local additions in front.
using PrescriptionListState = PagedListState<PrescriptionResponse>;

class PrescriptionListNotifier : public PagedList<PrescriptionResponse> {
    Q_OBJECT
public:
    // Loads the first page at once (not awaited). loadFirstPage keeps the items shown until page 1
    // arrives; loadNextPage asks for nothing while a load runs or when no more are there. Failures go
    // to the state only.
    explicit PrescriptionListNotifier(PrescriptionService& service);

    void addLocally(const PrescriptionResponse& prescription);
    void removeLocally(const QString& id);
};

struct PrescriptionUploadState {
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
};

class PrescriptionUploadNotifier : public StateNotifier<PrescriptionUploadState> {
    Q_OBJECT
public:
    explicit PrescriptionUploadNotifier(PrescriptionService& service) : m_service(service) {}
    ~PrescriptionUploadNotifier() override;

    // The created prescription, or none (the text in errorMessage).
    QCoro::Task<std::optional<PrescriptionResponse>> upload(QString customerId, QString doctorName, QString fileName,
                                                            QString filePath, QString notes);
    // True when the server deleted it.
    QCoro::Task<bool> remove(QString id);

private:
    PrescriptionService& m_service;
};

// Both are discarded at sign-in and sign-out; the list loads its first page when first read.
extern const Provider<PrescriptionListNotifier> prescriptionListProvider;
extern const Provider<PrescriptionUploadNotifier> prescriptionUploadProvider;

} // namespace kelvora
