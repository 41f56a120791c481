/*
 * Shows the report of one lab order and prints it. The constructor puts up a hidden title bar and
 * a loading view, then starts loadReport(), which fetches the report into m_facts, loads the store
 * settings if they are missing and has showReport() build the page. printReport() works from the
 * same m_facts but takes its heading from header(), which gives nothing unless settings are
 * loaded. These coroutines can be waiting while the screen goes away, so each tests a guard after
 * a wait before it touches the screen again, and the destructor ends the guards.
 */
#include "features/hms/screens/lab_report_screen.h"

#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/settings/providers/settings_provider.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/pdf_print_facility.h"
#include "widgets/text_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Texts from the server and the settings are shown literally: without PlainText a QLabel guesses
// the format, and a value holding something like "<b>" would be rendered as markup. Word wrap lets
// long names and addresses grow downwards instead of widening the page.
QLabel* plain(const QString& text, const QString& style, QWidget* parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    label->setAlignment(align);
    label->setWordWrap(true);
    return label;
}

QString orNa(const QString& text) { return text.isEmpty() ? QStringLiteral("N/A") : text; }

} // namespace

// Everything loadReport() touches has to exist before it is called, because a QCoro task runs at
// once up to its first wait. That is why m_bar and m_body are set, and the loading view is shown,
// before the last statement.
LabReportScreen::LabReportScreen(ProviderContainer& scope, QString orderId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_orderId(std::move(orderId))
{
    setObjectName(QStringLiteral("labReportScreen"));
    setAutoFillBackground(true);
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout* row = nullptr;
    QFrame* bar = hmsTitleBar(QStringLiteral("Lab Report"), this, &row);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("labReportBack"));
    back->setIcon(shellIcon(QStringLiteral("back"), AppColors::text, 18));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &QWidget::close);
    // hmsTitleBar() hands out its row through the third argument; index 0 puts Back in front of
    // what the row already holds, while Print is appended at the end.
    row->insertWidget(0, back);
    auto* print = new QToolButton(bar);
    print->setObjectName(QStringLiteral("labReportPrint"));
    print->setIcon(shellIcon(QStringLiteral("print"), AppColors::primary, 20));
    print->setToolTip(QStringLiteral("Print"));
    print->setAutoRaise(true);
    // The lambda drops the task that printReport() returns; with QCoro the coroutine still runs to
    // its end.
    connect(print, &QToolButton::clicked, this, [this] { printReport(); });
    row->addWidget(print);
    m_bar = bar;
    // While loading there is no title bar; after a failure there is no print button.
    bar->hide();
    column->addWidget(bar);
    m_body = new LoadStateStack(QStringLiteral("labReport"), this);
    column->addWidget(m_body, 1);
    m_body->showLoading();
    loadReport();
}

// The guards are ended here, while the members still exist, so a coroutine that resumes later
// finds its guard false and leaves without using them.
LabReportScreen::~LabReportScreen() { endGuards(this); }

QCoro::Task<void> LabReportScreen::loadReport()
{
    const hms::StillShown<LabReportScreen> self(this);
    // A copy kept in the coroutine's own frame, so the id stays valid through the request even if
    // the screen and its m_orderId are gone by then.
    const QString id = m_orderId;
    const Result<json> reply = co_await m_scope.read(hmsServiceProvider).getLabOrderReport(id);
    if (!self)
        co_return;
    // The bar comes back for both outcomes, since Back is needed after a failure too; only the
    // print button is taken away in that case.
    m_bar->show();
    if (reply.isFailure()) {
        findChild<QToolButton*>(QStringLiteral("labReportPrint"))->hide();
        m_body->showError(QStringLiteral("Error loading report: ") + reply.failure().message);
        co_return;
    }
    // Set only on success. Until then report() is empty and printReport() returns at once, so
    // m_facts also serves as the sign that there is something to print.
    m_facts = hms::LabReportFacts::read(reply.data());
    // The page is headed by the hospital's own name; a failed settings load leaves the header blank here
    // and stops a print, which says why.
    if (!m_scope.read(storeSettingsProvider).state().settings) {
        co_await m_scope.read(storeSettingsProvider).load();
        if (!self)
            co_return;
    }
    showReport();
}

// Builds the whole page from m_facts and the current settings, then swaps it in for the loading
// view. m_facts must hold a value, which loadReport() ensures by calling this only after reading
// the reply.
void LabReportScreen::showReport()
{
    const hms::LabReportFacts& f = *m_facts;
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("labReportPage"));
    page->setStyleSheet(QStringLiteral("#labReportPage { background: white; }"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(4);
    const StoreSettingsState& settings = m_scope.read(storeSettingsProvider).state();
    const QString name = settings.settings ? settings.settings->name : QString();
    column->addWidget(plain(name, QStringLiteral("font-size: 28px; font-weight: 700; color: %1;").arg(AppColors::primary.name()), page, Qt::AlignCenter));
    if (settings.settings) {
        column->addWidget(plain(settings.settings->address, QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()), page, Qt::AlignCenter));
        // The contact line gets a label only when it has text, so missing phone and email leave no
        // empty row under the address.
        if (const QString contact = hms::labContactLine(settings.settings->phone, settings.settings->email); !contact.isEmpty())
            column->addWidget(plain(contact, QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()), page, Qt::AlignCenter));
    }
    auto* rule = new QFrame(page);
    rule->setFixedHeight(2);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::text.name()));
    column->addWidget(rule);
    auto* facts = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(plain(QStringLiteral("Patient Name: ") + orNa(f.patientName), QStringLiteral("font-weight: 700;"), page));
    left->addWidget(plain(QStringLiteral("MRN: ") + orNa(f.mrn), QString(), page));
    left->addWidget(plain(QStringLiteral("Gender/DOB: ") + orNa(f.gender) + QStringLiteral(" / ") + orNa(f.dateOfBirth), QString(), page));
    auto* right = new QVBoxLayout;
    QLabel* orderLabel = plain(QStringLiteral("Order ID: ") + orNa(f.shortId), QString(), page, Qt::AlignRight);
    orderLabel->setObjectName(QStringLiteral("labReportOrderId"));
    right->addWidget(orderLabel);
    right->addWidget(plain(QStringLiteral("Referring Doctor: ") + orNa(f.doctor), QString(), page, Qt::AlignRight));
    right->addWidget(plain(QStringLiteral("Ordered At: ") + orNa(f.orderedDate), QString(), page, Qt::AlignRight));
    right->addWidget(plain(QStringLiteral("Sample Type: ") + orNa(f.sampleType), QString(), page, Qt::AlignRight));
    facts->addLayout(left, 1);
    facts->addLayout(right, 1);
    column->addSpacing(8);
    column->addLayout(facts);
    column->addSpacing(32);
    column->addWidget(plain(QStringLiteral("LABORATORY REPORT"), QStringLiteral("font-size: 20px; font-weight: 700;"), page, Qt::AlignCenter));
    column->addSpacing(16);
    // The page is the model's parent because a Qt view does not own the model set on it; this way
    // both go when the page goes.
    auto* model = new TextTableModel({QStringLiteral("Test Name"), QStringLiteral("Result"), QStringLiteral("Unit"),
                                      QStringLiteral("Reference Range"), QStringLiteral("Status")},
                                     page);
    std::vector<TableRow> rows;
    const QColor red = AppColors::abnormalResult, green = AppColors::green600;
    for (const auto& r : f.results) {
        // An empty result is shown as "-" rather than a blank cell, and an abnormal one is red and
        // bold, so it stands out even without colour.
        TableCell value = r.abnormal ? TableCell::coloured(r.value.isEmpty() ? QStringLiteral("-") : r.value, red)
                                     : TableCell::plain(r.value.isEmpty() ? QStringLiteral("-") : r.value);
        value.bold = r.abnormal;
        // Abnormal is tested first and wins whatever the judgement says. A result that is not
        // abnormal counts as "Normal" only if it has a judgement; with an empty one the status is
        // "-", so an unjudged value is not presented as normal.
        rows.push_back({TableCell::plain(orNa(r.testName)), value, TableCell::plain(r.unit), TableCell::plain(r.range),
                        r.abnormal            ? TableCell::coloured(QStringLiteral("Abnormal"), red)
                        : r.judgement().isEmpty() ? TableCell::plain(QStringLiteral("-"))
                                                  : TableCell::coloured(QStringLiteral("Normal"), green)});
    }
    model->setRows(std::move(rows));
    auto* table = new TextTableView(page);
    table->setObjectName(QStringLiteral("labReportTable"));
    table->setModel(model);
    table->fitColumns({0});
    // Room for a header of 40 and 34 for each row, up to 420: 3 results give 142, 11 give 414, and
    // 12 would give 448 and are held at 420.
    table->setMinimumHeight(std::min(420, 40 + 34 * int(f.results.size())));
    column->addWidget(table);
    column->addSpacing(48);
    auto* foot = new QHBoxLayout;
    QLabel* status = plain(f.final ? QStringLiteral("Report Status: FINAL") : QStringLiteral("Report Status: PRELIMINARY"),
                           QStringLiteral("font-weight: 700;"), page);
    status->setObjectName(QStringLiteral("labReportStatus"));
    foot->addWidget(status, 1, Qt::AlignBottom);
    auto* signer = new QVBoxLayout;
    signer->addWidget(plain(QStringLiteral("Electronically Verified By"), QStringLiteral("font-style: italic;"), page, Qt::AlignRight));
    // A report without a verifier still gets a signature line, with a general wording in place of
    // the name; the time below it is added only when there is one.
    QLabel* verifier = plain(f.verifier.isEmpty() ? QStringLiteral("System/Pathologist") : f.verifier, QStringLiteral("font-weight: 700;"),
                             page, Qt::AlignRight);
    verifier->setObjectName(QStringLiteral("labReportVerifier"));
    signer->addWidget(verifier);
    if (!f.firstVerifiedAt.isEmpty())
        signer->addWidget(plain(f.firstVerifiedAt, QString(), page, Qt::AlignRight));
    foot->addLayout(signer);
    column->addLayout(foot);
    column->addSpacing(32);
    column->addWidget(plain(QStringLiteral("-- End of Report --"), QStringLiteral("color: %1;").arg(AppColors::textGrey.name()), page, Qt::AlignCenter));
    column->addStretch(1);
    // The page is handed over once its layout is complete, as QScrollArea requires, and the scroll
    // area then owns it.
    scroll->setWidget(page);
    m_body->setContent(scroll);
    m_body->showContent();
}

// Gives the heading for a print, loading the settings first if there are none. An empty return
// means either that the screen went away during the load or that no settings came; printReport()
// tells the two apart by testing its own guard before it reports an error.
QCoro::Task<std::optional<hms::LabHeader>> LabReportScreen::header()
{
    StoreSettingsNotifier& store = m_scope.read(storeSettingsProvider);
    if (!store.state().settings) {
        const Guarded<LabReportScreen> self(this);
        const bool loaded = co_await store.load();
        // The guard comes first, and a load that reports success must also have left settings in
        // the state, since they are dereferenced just below.
        if (!self || !loaded || !store.state().settings)
            co_return std::nullopt;
    }
    const StoreSettingsResponse& s = *store.state().settings;
    co_return hms::LabHeader{s.name, s.address, s.phone, s.email};
}

QCoro::Task<void> LabReportScreen::printReport()
{
    // Does nothing while the report is loading or after it failed, and ignores further clicks
    // while an earlier one is still waiting for the settings.
    if (!m_facts || m_printing)
        co_return;
    const hms::StillShown<LabReportScreen> self(this);
    // Uses the screen as the notification's parent, so it may be called only after the guard has
    // been tested.
    const auto fail = [this](const QString& why) {
        AppNotification::show(this, why, AppNotificationType::Error, {.title = QStringLiteral("Print Error")});
    };
    m_printing = true;
    // Printed only under the hospital's own name: settings not loaded yet are loaded first.
    const std::optional<hms::LabHeader> head = co_await header();
    if (!self)
        co_return;
    m_printing = false;
    if (!head) {
        // The store's own message is preferred, with a general text for when it left none.
        fail(m_scope.read(storeSettingsProvider).state().errorMessage.value_or(QStringLiteral("Store settings could not be loaded")));
        co_return;
    }
    // The document and the job name are made from m_facts before the wait begins, so printing does
    // not read the screen's members afterwards. Success is not announced here; a failure is shown
    // only while the guard holds.
    const Result<void> printed = co_await m_scope.read(pdfPrintFacilityProvider)
                                     .print(hms::labReportDocument(*m_facts, *head), hms::labReportJobName(*m_facts), this);
    if (printed.isFailure() && self)
        fail(printed.failure().message);
}

} // namespace kelvora
