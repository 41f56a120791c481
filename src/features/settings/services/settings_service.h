#pragma once

// The REST client of the settings area: the store's settings, the tenant's staff accounts and the
// signed-in user's own password. Only status 200 is success; every call answers with a Result and never
// throws for a failed request.

#include "core/result.h"
#include "features/settings/models/settings_models.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <vector>

namespace kelvora {

class ApiClient;

class SettingsService {
public:
    explicit SettingsService(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<StoreSettingsResponse>> getStoreSettings();
    QCoro::Task<Result<void>> updateStoreSettings(UpdateStoreSettingsRequest request);

    QCoro::Task<Result<std::vector<StaffResponse>>> getStaffList();
    QCoro::Task<Result<void>> createStaff(CreateStaffRequest request);
    QCoro::Task<Result<void>> updateStaff(QString id, UpdateStaffRequest request);
    QCoro::Task<Result<void>> deleteStaff(QString id);
    QCoro::Task<Result<void>> resetStaffPassword(QString id, QString newPassword);

    // Below /api/auth/: a refused current password comes back as a Failure (status 401) and the user
    // stays signed in.
    QCoro::Task<Result<void>> changePassword(QString currentPassword, QString newPassword);

private:
    ApiClient& m_api;
};

} // namespace kelvora
