// The insurance desk's pre-authorisation and claims tabs: lists with their status filters, the requests
// and claims filed, the insurer's decision, settlement and the export for a TPA.

#include "core/clock.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/screens/insurance_dialogs.h"
#include "features/hms/screens/insurance_master_screen.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "services/preferences.h"
#include "widgets/text_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Month names are English whatever the system language, while the day is the local one: 20:00 UTC
// on 5 March reads "06 Mar" on a machine at UTC+5:30.
QString dayMonthYear(const QDateTime& moment) { return QLocale(QLocale::English).toString(moment.toLocalTime(), QStringLiteral("dd MMM yyyy")); }

QColor preAuthColour(const QString& status)
{
    // Any status other than these two, including one not known here, gets the warning colour of a
    // request still waiting.
    if (hms::sameStatus(status, QStringLiteral("Approved")))
        return AppColors::success;
    if (hms::sameStatus(status, QStringLiteral("Denied")))
        return AppColors::error;
    return AppColors::warning;
}

// A tab's head: the filter chips and, at the right, the button that files a new entry; under it the
// table, whose columns `givingWay` (names) are cut first when it is narrow.
QStackedWidget* listPage(QWidget* page, FilterChips* chips, QPushButton* add, const QString& emptyText, const QString& name,
                         TextTableModel* model, std::vector<int> givingWay, TextTableView** tableOut)
{
    // Page 0 of the returned stack is the empty text and page 1 the table; showPreAuths and
    // showClaims switch between them by these numbers, so the order of the addWidget calls below
    // matters.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(chips, 1);
    head->addWidget(add);
    column->addLayout(head);
    auto* body = new QStackedWidget(page);
    auto* empty = new QLabel(emptyText, body);
    // The object names are built from the prefix: "claims" gives "claimsEmpty" and "claimsTable".
    empty->setObjectName(name + QStringLiteral("Empty"));
    empty->setAlignment(Qt::AlignCenter);
    setTextColour(empty, AppColors::textGrey);
    body->addWidget(empty);
    auto* table = new TextTableView(body);
    table->setObjectName(name + QStringLiteral("Table"));
    table->setModel(model);
    table->fitColumns(std::move(givingWay));
    body->addWidget(table);
    column->addWidget(body, 1);
    *tableOut = table;
    return body;
}

} // namespace

std::vector<const InsurancePreAuthDto*> InsuranceMasterScreen::shownPreAuths() const
{
    // The result points into m_preAuths and holds only until that vector changes, so callers use
    // it at once and don't store it. It keeps the vector's order, which lets a table row number
    // serve as an index into it.
    std::vector<const InsurancePreAuthDto*> out;
    for (const InsurancePreAuthDto& p : m_preAuths)
        if (m_preAuthFilter == QLatin1String("All") || hms::sameStatus(p.status, m_preAuthFilter))
            out.push_back(&p);
    return out;
}

std::vector<const InsuranceClaimDto*> InsuranceMasterScreen::shownClaims() const
{
    // Works as shownPreAuths does, over m_claims: the pointers are short-lived, and position n is
    // row n of the claims table.
    std::vector<const InsuranceClaimDto*> out;
    for (const InsuranceClaimDto& c : m_claims)
        if (m_claimFilter == QLatin1String("All") || hms::sameStatus(c.status, m_claimFilter))
            out.push_back(&c);
    return out;
}

QWidget* InsuranceMasterScreen::buildPreAuthTab()
{
    // Created without a parent and handed back, so the caller has to place it in a widget that
    // will own it. There is no chip for denied requests; they appear under "All" only.
    auto* page = new QWidget;
    auto* chips = new FilterChips({QStringLiteral("All"), QStringLiteral("Pending"), QStringLiteral("Approved")}, m_preAuthFilter,
                                  QStringLiteral("preAuthFilter"), page);
    QPushButton* add = hmsPrimaryButton(QStringLiteral("New Pre-Auth Request"), QStringLiteral("preAuthNew"), page);
    // The model belongs to the screen and not to the page. Its column order must match the cells
    // that showPreAuths puts in each row.
    m_preAuthModel = new TextTableModel({QStringLiteral("Date"), QStringLiteral("Patient"), QStringLiteral("Requested (₹)"),
                                         QStringLiteral("Approved (₹)"), QStringLiteral("Auth Reference #"), QStringLiteral("Status"),
                                         QStringLiteral("Actions")},
                                        this);
    TextTableView* table = nullptr;
    // Column 1, the patient's name, is the one that gives way in a narrow table.
    m_preAuthBody = listPage(page, chips, add, QStringLiteral("No pre-authorization requests found."), QStringLiteral("preAuth"), m_preAuthModel,
                             {1}, &table);
    // A new filter only redraws from the requests already held; nothing is fetched.
    connect(chips, &FilterChips::chosen, this, [this](const QString& choice) {
        m_preAuthFilter = choice;
        showPreAuths();
    });
    connect(add, &QPushButton::clicked, this, [this] { openNewPreAuth(); });
    // The row is looked up by filtering again, which gives the same order that filled the table.
    // The range check covers a list that has shrunk since. The action number is ignored because
    // "Decide" is the only button a row can have.
    connect(table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) {
        const auto shown = shownPreAuths();
        if (index.row() >= 0 && index.row() < int(shown.size()))
            openDecision(*shown[size_t(index.row())]);
    });
    return page;
}

void InsuranceMasterScreen::showPreAuths()
{
    std::vector<TableRow> rows;
    for (const InsurancePreAuthDto* p : shownPreAuths()) {
        // Only a status of exactly "Pending" can be decided; any other is shown as processed.
        const bool pending = p->status == QLatin1String("Pending");
        // Optional values fall back to text: without a patient record the label is made from the
        // patient's id, and a missing approved amount or an absent or empty reference shows "-".
        rows.push_back({TableCell::plain(dayMonthYear(p->requestedDate)),
                        TableCell::plain(p->patient ? p->patient->fullName : hms::patientIdLabel(p->patientId)),
                        TableCell::plain(formatRupees(p->requestedAmount)),
                        TableCell::plain(p->approvedAmount ? formatRupees(*p->approvedAmount) : QStringLiteral("-")),
                        TableCell::plain(p->authorizationNumber && !p->authorizationNumber->isEmpty() ? *p->authorizationNumber
                                                                                                       : QStringLiteral("-")),
                        TableCell::tag(p->status, preAuthColour(p->status)),
                        pending ? TableCell::buttons({QStringLiteral("Decide")}) : TableCell::coloured(QStringLiteral("Processed"), AppColors::textGrey)});
    }
    // The page is chosen before the rows are moved into the model, since a moved-from vector can
    // no longer be relied on to tell whether there were any.
    m_preAuthBody->setCurrentIndex(rows.empty() ? 0 : 1);
    m_preAuthModel->setRows(std::move(rows));
}

QDialog* InsuranceMasterScreen::openNewPreAuth()
{
    // A request needs a company to go to, so with none loaded a warning is shown and the caller
    // gets null instead of a dialog.
    if (m_companies.empty()) {
        AppNotification::show(this, QStringLiteral("Please register an insurance company before requesting pre-authorization."),
                              AppNotificationType::Warning, {.title = QStringLiteral("Company Required")});
        return nullptr;
    }
    auto* dialog = new PreAuthDialog(m_patients, m_companies, this);
    // The dialog deletes itself on closing, so the pointer returned below must not be kept beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DeskDialog::submitted, this, [this, dialog] {
        // No body means the dialog has nothing valid to send, so no request is made from here and
        // the dialog is left as it is.
        std::optional<json> body = dialog->body();
        if (!body)
            return;
        send<InsurancePreAuthDto>(dialog, m_service.createPreAuth(std::move(*body)), QStringLiteral("Pre-Auth Error"),
                                  [this](const Result<InsurancePreAuthDto>&) {
                                      AppNotification::show(this, QStringLiteral("Pre-Auth Request submitted to TPA queue."),
                                                            AppNotificationType::Success, {.title = QStringLiteral("Pre-Auth Submitted")});
                                  });
    });
    dialog->open();
    return dialog;
}

QDialog* InsuranceMasterScreen::openDecision(const InsurancePreAuthDto& request)
{
    auto* dialog = new PreAuthDecisionDialog(request, Clock::now(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The id is copied because `request` can refer to an element of m_preAuths, which may be
    // replaced while the dialog is open. The handlers below run long after this function has
    // returned.
    const QString id = request.id;
    connect(dialog, &DeskDialog::submitted, this, [this, dialog, id] {
        std::optional<json> approval = dialog->approval();
        if (!approval)
            return;
        send<InsurancePreAuthDto>(dialog, m_service.approvePreAuth(id, std::move(*approval)), QStringLiteral("Pre-Auth Approval Error"),
                                  [this](const Result<InsurancePreAuthDto>&) {
                                      AppNotification::show(this, QStringLiteral("TPA Pre-Authorization has been approved."),
                                                            AppNotificationType::Success, {.title = QStringLiteral("Pre-Auth Approved")});
                                  });
    });
    // The dialog's second button denies the request. It sends the id alone, without asking for the
    // approval fields, and passes no follow-up, so no success note is shown from here.
    connect(dialog, &DeskDialog::secondPressed, this, [this, dialog, id] {
        send<InsurancePreAuthDto>(dialog, m_service.denyPreAuth(id), QStringLiteral("Error Rejecting Pre-Auth"), {});
    });
    dialog->open();
    return dialog;
}

QWidget* InsuranceMasterScreen::buildClaimsTab()
{
    // Built like the pre-authorisation tab. Claims whose status is neither submitted nor settled
    // are found under "All" only.
    auto* page = new QWidget;
    auto* chips = new FilterChips({QStringLiteral("All"), QStringLiteral("Submitted"), QStringLiteral("Settled")}, m_claimFilter,
                                  QStringLiteral("claimFilter"), page);
    QPushButton* add = hmsPrimaryButton(QStringLiteral("File New TPA Claim"), QStringLiteral("claimNew"), page);
    m_claimsModel = new TextTableModel({QStringLiteral("Claim #"), QStringLiteral("Patient"), QStringLiteral("Payer / TPA"),
                                        QStringLiteral("Claim Amount (₹)"), QStringLiteral("Status"), QStringLiteral("Submitted Date"),
                                        QStringLiteral("Actions")},
                                       this);
    TextTableView* table = nullptr;
    // Two columns give way here: 1, the patient, and 2, the payer.
    m_claimsBody = listPage(page, chips, add, QStringLiteral("No insurance claims recorded yet."), QStringLiteral("claims"), m_claimsModel,
                           {1, 2}, &table);
    connect(chips, &FilterChips::chosen, this, [this](const QString& choice) {
        m_claimFilter = choice;
        showClaims();
    });
    connect(add, &QPushButton::clicked, this, [this] { openNewClaim(); });
    connect(table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int action) {
        const auto shown = shownClaims();
        if (index.row() < 0 || index.row() >= int(shown.size()))
            return;
        // Copied out of the list because markSettled goes on after a network wait, by which time
        // m_claims may have been reloaded.
        const InsuranceClaimDto claim = *shown[size_t(index.row())];
        // The number is the button's place in the list showClaims builds: 0 is "Export", 1 is
        // "Mark Settled". A settled claim has only the first, so it can't reach markSettled from
        // the table.
        if (action == 0)
            openExport(claim);
        else
            markSettled(claim);
    });
    return page;
}

void InsuranceMasterScreen::showClaims()
{
    std::vector<TableRow> rows;
    for (const InsuranceClaimDto* c : shownClaims()) {
        // The chip's green and the missing "Mark Settled" need the exact text; the filter lists a
        // "settled" claim under "Settled" all the same.
        const bool settled = c->status == QLatin1String("Settled");
        const auto& invoice = c->patientInvoice;
        // "Export" must stay first, since the click handler in buildClaimsTab tells the buttons
        // apart by position.
        QStringList actions{QStringLiteral("Export")};
        if (!settled)
            actions << QStringLiteral("Mark Settled");
        rows.push_back({TableCell::strong(c->claimNumber && !c->claimNumber->isEmpty() ? *c->claimNumber : QStringLiteral("DRAFT")),
                        TableCell::plain(invoice && invoice->patient ? invoice->patient->fullName : QStringLiteral("Patient")),
                        TableCell::plain(c->insuranceCompany ? c->insuranceCompany->name : QStringLiteral("TPA")),
                        TableCell::plain(formatRupees(c->claimAmount)),
                        TableCell::tag(c->status, settled ? AppColors::success : AppColors::warning),
                        TableCell::plain(c->submittedDate ? dayMonthYear(*c->submittedDate) : QStringLiteral("-")),
                        TableCell::buttons(actions, QStringLiteral("Export TPA Payload"))});
    }
    // Tested before the move below, while the rows are still here to be counted.
    m_claimsBody->setCurrentIndex(rows.empty() ? 0 : 1);
    m_claimsModel->setRows(std::move(rows));
}

QCoro::Task<void> InsuranceMasterScreen::markSettled(InsuranceClaimDto claim)
{
    // The claim is taken by value so that it lives in the coroutine across the wait. The screen
    // has no such protection, and this guard is what tells afterwards whether it still exists.
    const Guarded<InsuranceMasterScreen> self(this);
    // Settling takes the claim as approved in full: a claim of 12500 is sent with an
    // approvedAmount of 12500. No smaller sum can be entered on this path.
    json body{{"status", "Settled"}, {"approvedAmount", claim.claimAmount}};
    Result<InsuranceClaimDto> done = co_await m_service.updateClaimStatus(claim.id, std::move(body));
    // This has to come before any use of a member, because the user may have left the screen
    // during the wait and destroyed it.
    if (!self)
        co_return;
    // On failure the list is left untouched, so the row keeps its "Mark Settled" button and can be
    // tried again.
    if (done.isFailure()) {
        AppNotification::show(this, done.failure().message, AppNotificationType::Error, {.title = QStringLiteral("Settlement Error")});
        co_return;
    }
    // The row is not edited in place; its new status comes from loading the tab again.
    loadCurrentTab();
    AppNotification::show(this, QStringLiteral("Claim marked as Settled by TPA."), AppNotificationType::Success,
                          {.title = QStringLiteral("Claim Settled")});
}

QDialog* InsuranceMasterScreen::openNewClaim()
{
    // Invoices are checked first, so when both lists are empty only the invoice warning appears.
    // Either way the caller gets null.
    if (m_invoices.empty()) {
        AppNotification::show(this, QStringLiteral("No patient invoices found to claim."), AppNotificationType::Warning,
                              {.title = QStringLiteral("No Invoices")});
        return nullptr;
    }
    if (m_companies.empty()) {
        AppNotification::show(this, QStringLiteral("No insurance companies registered."), AppNotificationType::Warning,
                              {.title = QStringLiteral("No Insurance Companies")});
        return nullptr;
    }
    auto* dialog = new ClaimDialog(m_invoices, m_companies, Clock::now(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DeskDialog::submitted, this, [this, dialog] {
        std::optional<json> body = dialog->body();
        if (!body)
            return;
        // A filed claim leads straight to its export. The dialog is given the claim as the service
        // returned it, not the body that was sent, so it shows what was recorded.
        send<InsuranceClaimDto>(dialog, m_service.submitClaim(std::move(*body)), QStringLiteral("Claim Submission Error"),
                                [this](const Result<InsuranceClaimDto>& filed) { openExport(filed.data()); });
    });
    dialog->open();
    return dialog;
}

TpaExportDialog* InsuranceMasterScreen::openExport(const InsuranceClaimDto& claim)
{
    // The saved hospital id is used if there is one. The default stands in both when nothing has
    // been saved and when the screen was set up without preferences.
    const QString hospitalId = m_setup.preferences ? m_setup.preferences->getString(QString::fromLatin1(kHospitalIdKey))
                                                         .value_or(QString::fromLatin1(kDefaultHospitalId))
                                                   : QString::fromLatin1(kDefaultHospitalId);
    auto* dialog = new TpaExportDialog(claim, m_companies, m_setup.hospitalName, hospitalId, Clock::now(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // An id changed in the dialog is stored under the key read above, so the next export starts
    // with it. Without preferences the change isn't saved here, and the next export starts from
    // the default again.
    connect(dialog, &TpaExportDialog::hospitalIdChanged, this, [this](const QString& id) {
        if (m_setup.preferences)
            m_setup.preferences->setString(QString::fromLatin1(kHospitalIdKey), id);
    });
    dialog->open();
    return dialog;
}

} // namespace kelvora
