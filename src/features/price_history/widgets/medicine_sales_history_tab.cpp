/*
 * Shows the sales invoices of one medicine chosen in the search bar. A choice starts a coroutine
 * that asks for the invoices, keeps the usable ones in m_invoices and builds one table row for
 * each. Pressing a row's button uses the row number as an index into m_invoices, so the two must
 * always be filled together and in the same order. Searching, fetching and the detail page come in
 * as functions, which lets the tab work without the live services.
 */
#include "features/price_history/widgets/medicine_sales_history_tab.h"

#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "services/invoice_service.h"
#include "services/database_service.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;

// "Mar 05, 2026 07:37 PM" on the local clock; "" when the text is absent or unreadable.
QString soldAt(const json& invoice)
{
    const auto at = readDateTime(invoice, "createdAt");
    return at ? localText(*at, QStringLiteral("MMM dd, yyyy hh:mm AP")) : QString();
}

// Absent and empty text look the same to the user: both become a dash.
QString orDash(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("-");
}

} // namespace

// Connects the tab to the application's services. Invoices are fetched through a service looked up
// at the time of the call, not one stored when the tab is built.
MedicineSalesHistoryTab::Deps MedicineSalesHistoryTab::liveDeps(ProviderContainer& scope)
{
    // The lambdas copy this pointer and use it long after the function has returned, so the
    // container must outlive the tab.
    ProviderContainer* tab = &scope;
    Deps d;
    d.search = MedicineSearchBar::localSearch([tab] { return &tab->read(databaseServiceProvider); });
    d.invoices = [tab](QString id) { return tab->read(invoiceServiceProvider).getInvoicesByMedicineId(std::move(id), 100); };
    d.detail = [tab](json invoice) -> QWidget* { return new InvoiceDetailScreen(*tab, std::move(invoice)); };
    return d;
}

MedicineSalesHistoryTab::MedicineSalesHistoryTab(ProviderContainer& scope, QWidget* parent)
    : MedicineSalesHistoryTab(liveDeps(scope), parent)
{
}

MedicineSalesHistoryTab::MedicineSalesHistoryTab(Deps deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("salesHistoryTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("salesSearchCard"));
    card->setStyleSheet(QStringLiteral("QFrame#salesSearchCard { background: white; border: 1px solid " CSS_BORDER ";"
                                       " border-radius: 10px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    auto* title = new QLabel(QStringLiteral("Search Medicine (Sales History)"), card);
    title->setStyleSheet(QStringLiteral("font-weight: 700; color: " CSS_TEXT "; border: none;"));
    cardColumn->addWidget(title);
    // Takes the search from m_deps, because the deps parameter was already moved from in the
    // initialiser list.
    m_bar = new MedicineSearchBar(m_deps.search, QStringLiteral("Type medicine name to see all its sales invoices..."), card);
    cardColumn->addWidget(m_bar);
    column->addWidget(card);

    m_body = new LoadStateStack(QStringLiteral("sales"), this);
    auto* content = new QWidget(m_body);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(QStringLiteral("Search and select a medicine to view its sales history."), content);
    m_message->setObjectName(QStringLiteral("salesMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px;"));
    m_model = new TextTableModel({QStringLiteral("Invoice"), QStringLiteral("Sold"), QStringLiteral("Medicine"),
                                  QStringLiteral("Amount"), QString()},
                                 this);
    m_list = new TextTableView(content);
    m_list->setObjectName(QStringLiteral("salesInvoices"));
    m_list->setModel(m_model);
    m_list->fitColumns({2});
    // Until a medicine is chosen the message fills the content page and the list stays out of
    // sight.
    m_list->hide();
    contentColumn->addWidget(m_message, 1);
    contentColumn->addWidget(m_list, 1);
    m_body->setContent(content);
    m_body->showContent();
    column->addWidget(m_body, 1);

    // The returned task is not kept; the coroutine goes on by itself and checks after its wait
    // whether its result is still wanted.
    connect(m_bar, &MedicineSearchBar::selected, this, [this](const MedicineListItemDto& m) { fetchInvoices(m); });
    // The second argument, the button pressed, is ignored because each row has a single button.
    connect(m_list, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) { openInvoice(index.row()); });
}

// Loads and shows the invoices of one medicine. The medicine is taken by value because the
// coroutine still needs its name, manufacturer and supplier after the wait, when the caller's
// object may be gone.
QCoro::Task<void> MedicineSalesHistoryTab::fetchInvoices(MedicineListItemDto medicine)
{
    // Taken before the wait: choosing another medicine draws a newer number, which makes this
    // request's reply outdated.
    const quint64 generation = m_generation.next();
    const Guarded<MedicineSalesHistoryTab> self(this);
    m_body->showLoading();
    Result<json> reply = Failure(QString());
    // A thrown exception becomes an ordinary failure, so both kinds of error reach the same error
    // view below.
    try {
        reply = co_await m_deps.invoices(medicine.id);
    } catch (const std::exception& e) {
        reply = Failure(QString::fromUtf8(e.what()));
    }
    // The tab may have been closed during the wait, so self is tested first; m_generation is a
    // member and must not be touched once the tab is gone. A reply overtaken by a later choice is
    // dropped, so a slow answer for the first medicine cannot replace the second one's rows.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    // Leaves before m_invoices and the model are touched, so the earlier rows behind the error
    // view still match their invoices.
    if (reply.isFailure()) {
        m_body->showError(reply.failure().message);
        co_return;
    }
    const json& data = reply.data();
    // The reply may be the bare list or an object holding it under "items".
    const json* list = data.is_object() ? jsonField(data, "items") : &data;
    // Entries that are not objects are left out here, before the rows are built, so that row n of
    // the table stays m_invoices[n].
    m_invoices.clear();
    if (list && list->is_array())
        for (const json& invoice : *list)
            if (invoice.is_object())
                m_invoices.push_back(invoice);
    // Comes from the chosen medicine, not from the invoices, so it is the same in each row.
    const QString origin = QStringLiteral("Mfg: %1 | Sup: %2").arg(orDash(medicine.manufacturer), orDash(medicine.supplierName));
    std::vector<TableRow> rows;
    for (const json& invoice : m_invoices) {
        // An invoice without a number is shown as "Invoice #N/A", and one without a customer name
        // as "Walk-in".
        const QString number = readString(invoice, "invoiceNumber");
        const QString customer = readString(invoice, "customerName");
        rows.push_back({TableCell::coloured(QStringLiteral("Invoice #") + (number.isEmpty() ? QStringLiteral("N/A") : number), kTeal),
                        TableCell::plain(soldAt(invoice) + QStringLiteral(" • Customer: ") +
                                         (customer.isEmpty() ? QStringLiteral("Walk-in") : customer)),
                        TableCell::plain(origin), TableCell::strong(formatRupees(readDouble(invoice, "totalAmount"))),
                        TableCell::buttons({QStringLiteral("Open")})});
    }
    m_model->setRows(std::move(rows));
    // The text is set on each load but seen only when no invoice was found.
    m_message->setText(QStringLiteral("No sales found for \"%1\".").arg(medicine.name));
    m_message->setVisible(m_invoices.empty());
    m_list->setVisible(!m_invoices.empty());
    m_body->showContent();
}

// A row outside the list, or a tab built without a detail function, opens nothing. The page
// receives its own copy of the invoice, so a later search that refills m_invoices does not affect
// it.
void MedicineSalesHistoryTab::openInvoice(int row)
{
    if (row < 0 || row >= int(m_invoices.size()) || !m_deps.detail)
        return;
    PageWindow::open(m_deps.detail(m_invoices[size_t(row)]), QStringLiteral("Invoice Details"), this);
}

} // namespace kelvora
