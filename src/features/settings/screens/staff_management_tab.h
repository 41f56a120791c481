#pragma once

// The "Staff" tab: the tenant's accounts for everyone; adding, changing, resetting and deleting for the
// administrator ("TenantAdmin") only. Administrator accounts have no actions here.

#include "features/settings/models/settings_models.h"
#include "features/settings/widgets/staff_dialogs.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelvora {

class ProviderContainer;
class StaffListNotifier;

// "?" for no name; otherwise the first letters of the first two words, upper-cased.
QString staffInitials(const QString& fullName);
QColor roleColor(const QString& role);

class StaffManagementTab : public QWidget {
    Q_OBJECT
public:
    StaffManagementTab(ProviderContainer& scope, QWidget* parent);

    bool viewerIsAdmin() const;

    AddStaffDialog* showAddStaffDialog();
    EditStaffDialog* showEditStaffDialog(const StaffResponse& member);
    ResetPasswordDialog* showResetPasswordDialog(const StaffResponse& member);
    // Asks "Delete Staff" first; deletes only when confirmed.
    QCoro::Task<void> confirmDeleteStaff(StaffResponse member);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* staffCard(const StaffResponse& member, bool admin, QWidget* parent);

    ProviderContainer& m_scope;
    QPointer<StaffListNotifier> m_staff;
    QWidget* m_content = nullptr;
};

} // namespace kelvora
