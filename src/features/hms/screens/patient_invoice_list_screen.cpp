/*
 * Lists invoices in a table, filtered by status and patient search, and opens a summary of a
 * chosen one. load() reads both filters, asks the service and stores the reply in m_invoices;
 * showInvoices() turns that into table rows in the same order, and openSummary() uses a row's
 * number to find its invoice again. The body switches between loading, error and content, and the
 * content itself between the table and an empty notice. Several loads may overlap, and only the
 * newest one may change what is shown. The summary dialog copies what it needs into labels as it
 * is built.
 */
#include "features/hms/screens/patient_invoice_list_screen.h"

#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora::hms {

namespace {

// "All" comes first, so it is the filter selected at the start. It is no status of an invoice:
// load() turns it into no filter at all, while the others are sent to the service as they stand
// here.
const QStringList kStatuses{QStringLiteral("All"), QStringLiteral("Draft"), QStringLiteral("Finalized"), QStringLiteral("Paid"),
                            QStringLiteral("Cancelled")};

} // namespace

// Gives the colour for the status tag in the table and the chip in the summary, so both agree.
// Anything other than paid, cancelled or draft, including "Finalized" and a status not known here,
// falls through to the warning colour.
QColor invoiceStatusColour(const QString& status)
{
    if (sameStatus(status, QStringLiteral("Paid")))
        return AppColors::success;
    if (sameStatus(status, QStringLiteral("Cancelled")))
        return AppColors::error;
    if (sameStatus(status, QStringLiteral("Draft")))
        return AppColors::textGrey;
    return AppColors::warning;
}

InvoiceListScreen::InvoiceListScreen(ProviderContainer& scope, QWidget* parent)
    : InvoiceListScreen(scope.read(hmsServiceProvider), parent)
{
}

InvoiceListScreen::InvoiceListScreen(HmsService& service, QWidget* parent) : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("hmsInvoiceListScreen"));
    auto* column = hmsTitledPage(this, QStringLiteral("Invoices"));

    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(20, 16, 20, 8);
    filters->setSpacing(12);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("hmsInvoiceSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Patient ID"));
    m_search->setAccessibleName(QStringLiteral("Search Patient ID"));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(hmsFieldStyle());
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("hmsInvoiceStatus"));
    m_status->setAccessibleName(QStringLiteral("Status Filter"));
    m_status->addItems(kStatuses);
    m_status->setStyleSheet(hmsFieldStyle());
    auto* statusField = new LabelledField(QStringLiteral("Status Filter"), m_status, this);
    auto* searchField = new LabelledField(QStringLiteral("Search Patient ID"), m_search, this);
    QPushButton* refresh = hmsSecondaryButton(QStringLiteral("Refresh"), QStringLiteral("hmsInvoiceRefresh"), this);
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::primaryDark));
    filters->addWidget(searchField, 2);
    filters->addWidget(statusField, 1);
    filters->addWidget(refresh, 0, Qt::AlignBottom);
    column->addLayout(filters);

    m_body = new LoadStateStack(QStringLiteral("hmsInvoices"), this);
    auto* bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(20, 8, 20, 16);
    bodyBox->addWidget(m_body);
    column->addLayout(bodyBox, 1);
    // Page 0 is the notice and page 1 the table. showInvoices() picks them by number, so they must
    // be added in this order.
    m_listOrEmpty = new QStackedWidget(m_body);
    auto* empty = new QLabel(QStringLiteral("No invoices found matching criteria."), m_listOrEmpty);
    empty->setObjectName(QStringLiteral("hmsInvoicesEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    setTextColour(empty, AppColors::textGrey);
    m_listOrEmpty->addWidget(empty);
    // The order of these headings is also the order of the cells in showInvoices(), and column 2,
    // the patient, is the one named to fitColumns() below.
    m_model = new TextTableModel({QStringLiteral("Invoice #"), QStringLiteral("Date"), QStringLiteral("Patient"), QStringLiteral("Amount"),
                                  QStringLiteral("Status"), QStringLiteral("Actions")},
                                 this);
    m_table = new TextTableView(m_listOrEmpty);
    m_table->setObjectName(QStringLiteral("hmsInvoiceTable"));
    m_table->setModel(m_model);
    // The patient's name takes what the short columns leave after their contents.
    m_table->fitColumns({2});
    m_listOrEmpty->addWidget(m_table);
    m_body->setContent(m_listOrEmpty);
    // Nothing has been loaded yet, so this sets the empty notice as the content until the first
    // show starts a load.
    showInvoices();
    m_body->showContent();

    connect(m_search, &QLineEdit::returnPressed, this, [this] { load(); });
    // Connected only after the combo box was filled: adding the first items changes its index from
    // -1 to 0, which would otherwise start a load before the screen is ever shown.
    connect(m_status, &QComboBox::currentIndexChanged, this, [this] { load(); });
    connect(refresh, &QPushButton::clicked, this, [this] { load(); });
    // The number of the button pressed is ignored, as a row has just the one, so the row alone
    // decides what opens.
    connect(m_table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) { openSummary(index.row()); });
}

InvoiceListScreen::~InvoiceListScreen() { endGuards(this); }

void InvoiceListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first show starts the first load; coming back to the screen keeps the list and its
    // filters until the user asks for a new one.
    if (!m_firstShown) {
        m_firstShown = true;
        load();
    }
}

QCoro::Task<void> InvoiceListScreen::load()
{
    const Guarded<InvoiceListScreen> self(this);
    // Typing a search and then changing the status starts two loads. Each takes a number here, so
    // that after the wait it can tell whether it is still the newest.
    const quint64 number = m_loadNumber.next();
    m_body->showLoading();
    // Both filters are read before the wait, so the request matches what was on the screen when it
    // was asked for, even if the user goes on typing.
    const QString status = m_status->currentText();
    const QString search = m_search->text();
    // The search text goes as typed, blanks and all; the server does the filtering.
    Result<std::vector<PatientInvoiceDto>> result =
        co_await m_service.getInvoices(status == QLatin1String("All") ? std::nullopt : std::optional(status),
                                       search.isEmpty() ? std::nullopt : std::optional(search));
    // A newer load (another filter) answers for what is shown.
    if (!self || !m_loadNumber.isCurrent(number))
        co_return;
    // On failure m_invoices and the table rows stay as they were behind the error page. The next
    // successful load replaces them and brings the content back.
    if (result.isFailure()) {
        m_body->showError(QStringLiteral("Error: ") + result.failure().message);
        co_return;
    }
    // The list must be replaced before showInvoices() builds the rows from it, otherwise the table
    // and openSummary() would speak of different invoices.
    m_invoices = std::move(result.data());
    showInvoices();
    m_body->showContent();
}

void InvoiceListScreen::showInvoices()
{
    std::vector<TableRow> rows;
    rows.reserve(m_invoices.size());
    // One row for each invoice, none skipped and none moved: openSummary() takes the table's row
    // number as an index into m_invoices. Filtering or sorting here alone would open the wrong
    // invoice.
    for (const PatientInvoiceDto& i : m_invoices)
        rows.push_back({TableCell::plain(i.invoiceNumber), TableCell::plain(localDay(i.createdAt)),
                        TableCell::plain(i.patient ? i.patient->fullName : QStringLiteral("Unknown")),
                        TableCell::plain(listRupees(i.totalAmount)), TableCell::tag(i.status, invoiceStatusColour(i.status)),
                        TableCell::iconButtons({{QStringLiteral("eye"), QStringLiteral("View Invoice Details")}})});
    m_model->setRows(std::move(rows));
    // The rows are set even when there are none, so old ones don't linger in the hidden table; the
    // notice is then shown in its place.
    m_listOrEmpty->setCurrentIndex(m_invoices.empty() ? 0 : 1);
}

QDialog* InvoiceListScreen::openSummary(int row)
{
    // A row outside the list, such as -1 from an invalid index, opens nothing and gives null, so a
    // caller must test the result.
    if (row < 0 || row >= int(m_invoices.size()))
        return nullptr;
    const PatientInvoiceDto invoice = m_invoices[size_t(row)];
    auto* dialog = new InvoiceSummaryDialog(invoice, this);
    // The dialog frees itself when closed, and the returned pointer is good only until then.
    // open() doesn't block, so the list goes on working behind it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Fills the dialog once from the invoice and keeps no reference to it, so a later reload of the
// list neither changes nor endangers an open summary. It is for reading only: its one button
// closes it.
InvoiceSummaryDialog::InvoiceSummaryDialog(const PatientInvoiceDto& invoice, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hmsInvoiceSummary"));
    setWindowTitle(QStringLiteral("Invoice ") + invoice.invoiceNumber);
    setFixedWidth(480);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("receipt"), AppColors::primary, 22));
    auto* title = new QLabel(QStringLiteral("Invoice ") + invoice.invoiceNumber, this);
    title->setObjectName(QStringLiteral("hmsSummaryTitle"));
    AppTypography::h2().applyTo(title);
    auto* chip = new QLabel(invoice.status, this);
    chip->setObjectName(QStringLiteral("hmsSummaryStatus"));
    const QColor colour = invoiceStatusColour(invoice.status);
    QColor tint = colour;
    // A faint version of the status colour for the chip's background, 12% opaque, so the text in
    // the full colour stays readable on it.
    tint.setAlphaF(0.12);
    // The first colour is used twice, for text and border. The tint needs the form with alpha: the
    // plain name() would leave the opacity out and paint the background as strong as the text.
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 11px; padding: 2px 10px;"
                                       " font-weight: 600;")
                            .arg(colour.name(), tint.name(QColor::HexArgb)));
    head->addWidget(icon);
    head->addWidget(title);
    head->addStretch(1);
    head->addWidget(chip);
    column->addLayout(head);

    // Adds one row with a text at each end. Only the right label gets the object name, as it holds
    // the value; the left one is returned so that a caller can name it as well, which just the
    // patient row does.
    const auto line = [&](const QString& left, const QString& right, const QString& name, const TextStyle& leftStyle,
                          const TextStyle& rightStyle) {
        auto* row = new QHBoxLayout;
        auto* l = new QLabel(left, this);
        auto* r = new QLabel(right, this);
        r->setObjectName(name);
        leftStyle.applyTo(l);
        rightStyle.applyTo(r);
        row->addWidget(l);
        row->addStretch(1);
        row->addWidget(r);
        column->addLayout(row);
        return l;
    };
    QLabel* patient = line(QStringLiteral("Patient: ") + (invoice.patient ? invoice.patient->fullName : QStringLiteral("Walk-in")),
                           QStringLiteral("Date: ") + localSeconds(invoice.createdAt), QStringLiteral("hmsSummaryDate"),
                           AppTypography::bold(), AppTypography::caption());
    patient->setObjectName(QStringLiteral("hmsSummaryPatient"));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    setTextColour(rule, AppColors::border);
    column->addWidget(rule);
    line(QStringLiteral("Total Amount:"), listRupees(invoice.totalAmount), QStringLiteral("hmsSummaryTotal"), AppTypography::regular(),
         AppTypography::bold());
    // The two shares appear only when above zero. A bill of 5000 with a co-pay of 1000 and a claim
    // of 4000 shows three amounts, while one with neither share shows the total alone.
    if (invoice.patientCoPay > 0)
        line(QStringLiteral("Patient Co-Pay:"), listRupees(invoice.patientCoPay), QStringLiteral("hmsSummaryCoPay"), AppTypography::regular(),
             AppTypography::regular());
    if (invoice.insuranceClaimAmount > 0)
        line(QStringLiteral("Insurance Claim:"), listRupees(invoice.insuranceClaimAmount), QStringLiteral("hmsSummaryClaim"),
             AppTypography::regular(), AppTypography::semiBold().withColor(AppColors::primary));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = hmsSecondaryButton(QStringLiteral("Close"), QStringLiteral("hmsSummaryClose"), this);
    buttons->addWidget(close);
    column->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace kelvora::hms
