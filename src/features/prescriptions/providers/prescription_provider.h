#pragma once

// The prescriptions' state: the list, page after page of 50 (a page of fewer ends it), with prescriptions
// added or removed in place after an upload or a delete; and the upload and delete outcomes. A reload
// drops the reply of every load started before it, a next page's included, so an older page never
// lands on a newer list.

#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "features/prescriptions/models/prescription_response.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

class PrescriptionService;

struct PrescriptionListState {
    std::vector<PrescriptionResponse> items; // the pages in the server's order, local additions in front
    bool isLoading = false;
    std::optional<QString> errorMessage;
    int currentPage = 1; // the last page loaded
    bool hasMore = true;
};

class PrescriptionListNotifier : public StateNotifier<PrescriptionListState> {
    Q_OBJECT
public:
    // Loads the first page at once (not awaited).
    explicit PrescriptionListNotifier(PrescriptionService& service);
    ~PrescriptionListNotifier() override;

    // Page 1 again; the items shown stay until it arrives. Failures go to the state only.
    QCoro::Task<void> loadFirstPage();
    // The page after the last one; nothing while a load runs or when no more are there.
    QCoro::Task<void> loadNextPage();
    void addLocally(const PrescriptionResponse& prescription);
    void removeLocally(const QString& id);

private:
    QCoro::Task<void> load(int page);

    PrescriptionService& m_service;
    RequestGeneration m_generation;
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
