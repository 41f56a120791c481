#pragma once

// The hospital's insurance desk, "TPA & Insurance Management": the companies and TPAs it works with,
// pre-authorisation requests with the insurer's decision, and claims with their export for a TPA's
// portal. Every settled visit to a tab loads that tab's lists again, as does every change made here;
// the patients are loaded once, the companies by their own tab and otherwise only while none are held.

#include "core/result.h"
#include "features/hms/models/hms_billing_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QTabWidget;

namespace kelvora {

class DeskDialog;
class FilterChips;
class HmsService;
class LoadStateStack;
class Preferences;
class ProviderContainer;
class TextTableModel;
class TextTableView;
class TpaExportDialog;

class InsuranceMasterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int companiesTab = 0;
    static constexpr int preAuthTab = 1;
    static constexpr int claimsTab = 2;
    static constexpr auto kHospitalIdKey = "tpa_hospital_id";
    // The hospital id an export carries until the desk sets its own.
    static constexpr auto kDefaultHospitalId = "TCKY-DP-31847";

    struct Setup {
        QString hospitalName;             // the tenant's name, heading every export
        Preferences* preferences = nullptr; // where the TPA hospital id is kept; none: not kept
    };

    explicit InsuranceMasterScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    InsuranceMasterScreen(HmsService& service, Setup setup, QWidget* parent = nullptr);
    ~InsuranceMasterScreen() override;

    QCoro::Task<void> loadCurrentTab();
    QTabWidget* tabs() const { return m_tabs; }
    const std::vector<InsuranceCompanyDto>& companies() const { return m_companies; }
    const std::vector<InsurancePreAuthDto>& preAuths() const { return m_preAuths; }
    const std::vector<InsuranceClaimDto>& claims() const { return m_claims; }

    QDialog* openCompanyDialog(std::optional<InsuranceCompanyDto> company);
    QDialog* openDeactivation(const InsuranceCompanyDto& company);
    QDialog* openNewPreAuth();
    QDialog* openDecision(const InsurancePreAuthDto& request);
    QDialog* openNewClaim();
    TpaExportDialog* openExport(const InsuranceClaimDto& claim);
    QCoro::Task<void> markSettled(InsuranceClaimDto claim);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCompaniesTab();
    QWidget* buildPreAuthTab();
    QWidget* buildClaimsTab();
    void showCompanies();
    void showPreAuths();
    void showClaims();
    void showAll();
    std::vector<const InsurancePreAuthDto*> shownPreAuths() const;
    std::vector<const InsuranceClaimDto*> shownClaims() const;
    // Sends through a desk dialog: busy while it runs; on success closed, the tab loaded again and `done`
    // run; on failure left open with its entries and an error toast titled `errorTitle`.
    template <class T>
    QCoro::Task<void> send(DeskDialog* dialog, QCoro::Task<Result<T>> request, QString errorTitle,
                           std::function<void(const Result<T>&)> done);

    HmsService& m_service;
    Setup m_setup;
    std::vector<InsuranceCompanyDto> m_companies;
    std::vector<InsurancePreAuthDto> m_preAuths;
    std::vector<InsuranceClaimDto> m_claims;
    std::vector<HmsPatientDto> m_patients;
    std::vector<PatientInvoiceDto> m_invoices;
    QString m_preAuthFilter = QStringLiteral("All");
    QString m_claimFilter = QStringLiteral("All");
    bool m_isLoading = false;
    int m_loadNumber = 0;
    bool m_firstShown = false;

    QTabWidget* m_tabs = nullptr;
    LoadStateStack* m_pages[3] = {};
    QLabel* m_companiesHeading = nullptr;
    QStackedWidget* m_companiesBody = nullptr;
    TextTableModel* m_companiesModel = nullptr;
    QStackedWidget* m_preAuthBody = nullptr;
    TextTableModel* m_preAuthModel = nullptr;
    QStackedWidget* m_claimsBody = nullptr;
    TextTableModel* m_claimsModel = nullptr;
};

} // namespace kelvora
