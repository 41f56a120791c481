/*
 * Runs the insurance desk's three tabs: companies, pre-authorizations and claims. loadCurrentTab()
 * fetches lists from the service into members, and the show methods draw from those members
 * without fetching anything. Dialogs opened from a tab hand their request to send(), which closes
 * the dialog on success and starts a new load, so changes reach the tables through the service
 * rather than by local edits. Loads and sends are coroutines that can outlast the screen or a
 * dialog, so each checks what still exists after it resumes.
 */
#include "features/hms/screens/insurance_master_screen.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/plain_text_labels.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/screens/insurance_dialogs.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "providers/session_service_provider.h"
#include "services/preferences.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvora {

// Takes the service, pharmacy name and preferences from the container and passes them to the other
// constructor, which does the building. The preferences go over by address, so the session must
// outlive the screen's use of them.
InsuranceMasterScreen::InsuranceMasterScreen(ProviderContainer& scope, QWidget* parent)
    : InsuranceMasterScreen(scope.read(hmsServiceProvider),
                            {scope.read(sessionServiceProvider).pharmacyName(), &scope.read(sessionServiceProvider).preferences()}, parent)
{
}

// The loop index doubles as the tab number. Names, titles and the companiesTab and preAuthTab
// constants must keep one common order, since loadCurrentTab() compares the tab widget's index
// with the same constants.
InsuranceMasterScreen::InsuranceMasterScreen(HmsService& service, Setup setup, QWidget* parent)
    : QWidget(parent), m_service(service), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("insuranceMasterScreen"));
    auto* column = hmsTitledPage(this, QStringLiteral("TPA & Insurance Management"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("insuranceTabs"));
    m_tabs->setDocumentMode(true);
    const QString names[3] = {QStringLiteral("insuranceCompanies"), QStringLiteral("insurancePreAuths"), QStringLiteral("insuranceClaims")};
    const QString titles[3] = {QStringLiteral("Insurance Companies & TPAs"), QStringLiteral("Pre-Authorizations"),
                               QStringLiteral("TPA Claims & Settlement")};
    for (int i = 0; i < 3; ++i) {
        m_pages[i] = new LoadStateStack(names[i], m_tabs);
        m_pages[i]->setContent(i == companiesTab ? buildCompaniesTab() : i == preAuthTab ? buildPreAuthTab() : buildClaimsTab());
        m_pages[i]->showContent();
        // QTabWidget treats "&" in a title as a shortcut marker, and two of these titles contain
        // one, hence literalText.
        m_tabs->addTab(m_pages[i], literalText(titles[i]));
    }
    column->addWidget(m_tabs, 1);
    // Needs the widgets made by the build methods, so it follows the loop. The tab signal is
    // connected afterwards because adding the first tab already changes the current index, which
    // would start a load during construction.
    showAll();
    // Every visit to a tab loads it again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { loadCurrentTab(); });
}

// Ends the guards while the members still exist, so a coroutine that resumes later finds its guard
// empty and leaves without touching the screen.
InsuranceMasterScreen::~InsuranceMasterScreen() { endGuards(this); }

void InsuranceMasterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first load waits until the screen is seen. Showing it again after hiding loads nothing;
    // a tab change or a successful send does.
    if (!m_firstShown) {
        m_firstShown = true;
        loadCurrentTab();
    }
}

// Several loads can be under way at once, for example after quick tab changes. Each takes a
// number, and the newest one ends the loading state: if load 4 finishes while 5 is running, 4
// keeps the lists it fetched but leaves the spinner to 5.
QCoro::Task<void> InsuranceMasterScreen::loadCurrentTab()
{
    const Guarded<InsuranceMasterScreen> self(this);
    const int number = ++m_loadNumber;
    // Read once before the first wait, as the user may have moved to another tab by the time a
    // reply comes.
    const int tab = m_tabs->currentIndex();
    m_isLoading = true;
    // All pages show loading, not just the current one, because patients and companies are shared
    // between tabs.
    for (LoadStateStack* page : m_pages)
        page->showLoading();
    QString failure;
    // One list after the other; each one that came keeps its new contents even when a later one fails.
    const auto take = [&failure](auto& result, auto& into) {
        // On failure the old list stays as it was and the message is kept for the notification;
        // the false result stops the requests that would follow.
        if (result.isFailure()) {
            failure = result.failure().message;
            return false;
        }
        into = std::move(result.data());
        return true;
    };
    bool ok = true;
    // Patients are fetched until a non-empty list has come and are then kept for the life of the
    // screen.
    if (m_patients.empty()) {
        auto patients = co_await m_service.getPatients();
        // Checked after every wait and before any member is touched, since the screen may have
        // been destroyed in the meantime.
        if (!self)
            co_return;
        ok = take(patients, m_patients);
    }
    // The companies tab refreshes this list on each load; the other tabs fetch it just when it is
    // empty, as they need it for their choices.
    if (ok && (tab == companiesTab || m_companies.empty())) {
        auto companies = co_await m_service.getInsuranceCompanies();
        if (!self)
            co_return;
        ok = take(companies, m_companies);
    }
    if (ok && tab == preAuthTab) {
        auto preAuths = co_await m_service.getPreAuths();
        if (!self)
            co_return;
        ok = take(preAuths, m_preAuths);
    }
    if (ok && tab == claimsTab) {
        auto claims = co_await m_service.getClaims();
        if (!self)
            co_return;
        ok = take(claims, m_claims);
        // Invoices are asked for once the claims have arrived. The result of take is not needed,
        // as no request follows, but a failure still sets the message.
        if (ok) {
            auto invoices = co_await m_service.getInvoices();
            if (!self)
                co_return;
            take(invoices, m_invoices);
        }
    }
    if (!self)
        co_return;
    // Stands before the number check, so an overtaken load still reports its error.
    if (!failure.isEmpty())
        AppNotification::show(this, failure, AppNotificationType::Error, {.title = QStringLiteral("Error Loading Insurance Data")});
    // A later load answers for the spinner.
    if (number != m_loadNumber)
        co_return;
    m_isLoading = false;
    // Redraws after a failure too, because lists fetched before the failing one are already new.
    showAll();
    for (LoadStateStack* page : m_pages)
        page->showContent();
}

// Awaits one request for a dialog and settles the outcome: failure leaves the dialog open and
// usable, success closes it, reloads and calls done. The title and callback are taken by value so
// that they live in the coroutine across the wait.
template <class T>
QCoro::Task<void> InsuranceMasterScreen::send(DeskDialog* dialog, QCoro::Task<Result<T>> request, QString errorTitle,
                                              std::function<void(const Result<T>&)> done)
{
    const Guarded<InsuranceMasterScreen> self(this);
    // The dialogs delete themselves on close and can go away during the wait. After co_await the
    // dialog must be reached through held, not through the raw pointer.
    const QPointer<DeskDialog> held(dialog);
    dialog->setBusy(true);
    Result<T> result = co_await std::move(request);
    if (!self)
        co_return;
    // Comes before the failure branch, so the user can correct the entries and submit again.
    if (held)
        held->setBusy(false);
    if (result.isFailure()) {
        // The message appears on the dialog while that exists, otherwise on the screen.
        AppNotification::show(held ? static_cast<QWidget*>(held.data()) : this, result.failure().message, AppNotificationType::Error,
                              {.title = errorTitle});
        co_return;
    }
    if (held)
        held->accept();
    // The reload is started but not awaited, so done runs without waiting for the new lists.
    loadCurrentTab();
    if (done)
        done(result);
}

// The pre-authorisation and claims tabs send through it too.
template QCoro::Task<void> InsuranceMasterScreen::send<InsurancePreAuthDto>(DeskDialog*, QCoro::Task<Result<InsurancePreAuthDto>>, QString,
                                                                            std::function<void(const Result<InsurancePreAuthDto>&)>);
// The template's body is visible in this source file alone, so a result type used from another one
// needs its own line here. InsuranceCompanyDto and void are covered by the calls below.
template QCoro::Task<void> InsuranceMasterScreen::send<InsuranceClaimDto>(DeskDialog*, QCoro::Task<Result<InsuranceClaimDto>>, QString,
                                                                          std::function<void(const Result<InsuranceClaimDto>&)>);

void InsuranceMasterScreen::showAll()
{
    showCompanies();
    showPreAuths();
    showClaims();
}

// Without a company the dialog registers, with one it edits. open() returns at once, and the
// dialog deletes itself when closed, so the returned pointer must not be kept beyond that.
QDialog* InsuranceMasterScreen::openCompanyDialog(std::optional<InsuranceCompanyDto> company)
{
    auto* dialog = new CompanyDialog(company, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool editing = company.has_value();
    const QString id = company ? company->id : QString();
    // The handler can run more than once, since a failed save leaves the dialog open. It therefore
    // reads the body afresh on each press.
    connect(dialog, &DeskDialog::submitted, this, [this, dialog, editing, id] {
        json body = dialog->body();
        // Missing name or payer code: nothing happens.
        if (body["name"].get<std::string>().empty() || body["code"].get<std::string>().empty())
            return;
        auto request = editing ? m_service.updateInsuranceCompany(id, std::move(body)) : m_service.createInsuranceCompany(std::move(body));
        send<InsuranceCompanyDto>(dialog, std::move(request), QStringLiteral("Error Saving Company"),
                                  [this, editing](const Result<InsuranceCompanyDto>&) {
                                      AppNotification::show(this,
                                                            editing ? QStringLiteral("Company updated successfully.")
                                                                    : QStringLiteral("Company registered successfully."),
                                                            AppNotificationType::Success, {.title = QStringLiteral("Insurance Company Saved")});
                                  });
    });
    dialog->open();
    return dialog;
}

// Uses a bare DeskDialog as a confirmation, with the question as its form. Id and name are copied
// because company may refer to an element that is gone by the time the user answers.
QDialog* InsuranceMasterScreen::openDeactivation(const InsuranceCompanyDto& company)
{
    auto* dialog = new DeskDialog(QStringLiteral("deactivateDialog"), QStringLiteral("Deactivate Insurance Company"), QStringLiteral("Deactivate"),
                                  this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->confirmButton()->setStyleSheet(dialog->confirmButton()->styleSheet()
                                           + QStringLiteral("QPushButton { background: %1; }").arg(AppColors::error.name()));
    auto* text = new QLabel(QStringLiteral("Are you sure you want to deactivate ") + company.name + QLatin1Char('?'), dialog);
    text->setObjectName(QStringLiteral("deactivateText"));
    text->setWordWrap(true);
    dialog->form()->addWidget(text);
    const QString id = company.id;
    const QString name = company.name;
    connect(dialog, &DeskDialog::submitted, this, [this, dialog, id, name] {
        send<void>(dialog, m_service.deleteInsuranceCompany(id), QStringLiteral("Error Deactivating Company"), [this, name](const Result<void>&) {
            AppNotification::show(this, name + QStringLiteral(" has been deactivated."), AppNotificationType::Warning,
                                  {.title = QStringLiteral("Company Deactivated")});
        });
    });
    dialog->open();
    return dialog;
}

QWidget* InsuranceMasterScreen::buildCompaniesTab()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    m_companiesHeading = new QLabel(page);
    m_companiesHeading->setObjectName(QStringLiteral("companiesHeading"));
    AppTypography::semiBold().withSize(16).applyTo(m_companiesHeading);
    QPushButton* add = hmsPrimaryButton(QStringLiteral("Register Insurance / TPA"), QStringLiteral("companiesRegister"), page);
    head->addWidget(m_companiesHeading);
    head->addStretch(1);
    head->addWidget(add);
    column->addLayout(head);
    connect(add, &QPushButton::clicked, this, [this] { openCompanyDialog(std::nullopt); });

    // Page 0 is the notice for an empty list and page 1 the table; showCompanies() switches by
    // these numbers, so the order of the addWidget calls matters.
    m_companiesBody = new QStackedWidget(page);
    auto* empty = new QLabel(QStringLiteral("No insurance companies configured. Click \"Register Insurance / TPA\" to add."), m_companiesBody);
    empty->setObjectName(QStringLiteral("companiesEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    setTextColour(empty, AppColors::textGrey);
    m_companiesBody->addWidget(empty);
    // The six headings must match the order of the cells that showCompanies() puts in each row.
    m_companiesModel = new TextTableModel({QStringLiteral("Payer Code"), QStringLiteral("Company Name"), QStringLiteral("TPA Partner"),
                                           QStringLiteral("Helpdesk Phone"), QStringLiteral("Status"), QStringLiteral("Actions")},
                                          this);
    auto* table = new TextTableView(m_companiesBody);
    table->setObjectName(QStringLiteral("companiesTable"));
    table->setModel(m_companiesModel);
    // The names share what the short columns (code, phone, status, buttons) leave after their contents.
    table->fitColumns({1, 2});
    m_companiesBody->addWidget(table);
    column->addWidget(m_companiesBody, 1);
    // The row number is used directly as an index into m_companies, and the action number is the
    // button's position in the last cell: 0 is Edit, 1 is Deactivate.
    connect(table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int action) {
        if (index.row() < 0 || index.row() >= int(m_companies.size()))
            return;
        // Copied so that the dialogs do not depend on a list that the next load replaces.
        const InsuranceCompanyDto company = m_companies[size_t(index.row())];
        if (action == 0)
            openCompanyDialog(company);
        else
            openDeactivation(company);
    });
    return page;
}

// Rebuilds heading and rows from m_companies, one row per company in list order, which the button
// handler relies on. A missing TPA name reads "Direct" and a missing phone "-".
void InsuranceMasterScreen::showCompanies()
{
    m_companiesHeading->setText(QStringLiteral("Registered Insurance Partners (%1)").arg(m_companies.size()));
    std::vector<TableRow> rows;
    for (const InsuranceCompanyDto& c : m_companies)
        rows.push_back({TableCell::strong(c.code), TableCell::plain(c.name),
                        TableCell::plain(c.tpaName && !c.tpaName->isEmpty() ? *c.tpaName : QStringLiteral("Direct")),
                        TableCell::plain(c.phone && !c.phone->isEmpty() ? *c.phone : QStringLiteral("-")),
                        c.isActive ? TableCell::tag(QStringLiteral("Active"), AppColors::success)
                                   : TableCell::tag(QStringLiteral("Inactive"), AppColors::textGrey),
                        TableCell::buttons({QStringLiteral("Edit"), QStringLiteral("Deactivate")})});
    m_companiesModel->setRows(std::move(rows));
    m_companiesBody->setCurrentIndex(m_companies.empty() ? 0 : 1);
}

} // namespace kelvora
