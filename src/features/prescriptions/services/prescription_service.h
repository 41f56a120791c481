#pragma once

// The client of the store's prescriptions: a page of the list (50 a page), an upload as a multipart form
// with time-outs of its own, and deleting one. Every call answers with a Result.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/prescriptions/models/prescription_response.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <vector>

namespace kelvora {

class ApiClient;

class PrescriptionService {
public:
    static constexpr int kPageSize = 50;
    // A file over a slow link: the upload's own limits for sending and for the reply.
    static constexpr std::chrono::milliseconds kUploadTimeout{300'000};

    explicit PrescriptionService(ApiClient& api) : m_api(api) {}

    // Page `page` (from 1) in the server's order.
    QCoro::Task<Result<std::vector<PrescriptionResponse>>> getPrescriptions(int page);
    // The file at `filePath` sent under `fileName`; an empty doctor name or notes are left out.
    QCoro::Task<Result<PrescriptionResponse>> uploadPrescription(QString customerId, QString doctorName,
                                                                 QString fileName, QString filePath, QString notes);
    // Any 2xx reply means the server deleted it.
    QCoro::Task<Result<void>> deletePrescription(QString id);

private:
    ApiClient& m_api;
};

// Over the shared client as it is when first read.
extern const Provider<PrescriptionService> prescriptionServiceProvider;

} // namespace kelvora
