/*
 * Lists the vouchers of one day, opens their details and has the server reverse one.
 * fetchDaybook() asks for m_day, moves the answer into m_entries and lets showEntries() turn it
 * into table rows. A table row number is therefore an index into m_entries, and both the details
 * and the reversal find their voucher that way. A new date and a successful reversal go back
 * through fetchDaybook(). Code that resumes after a wait first checks that the screen still
 * exists.
 */
#include "features/accounting/screens/daybook_screen.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/screen_parts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

// The whole word has to match once lowered: "RECEIPT" and "Receipt" both get the success colour,
// while "Receipt Note" falls through to textSecondary, as does an empty type.
QColor voucherTypeColour(const QString& type)
{
    const QString lower = type.toLower();
    if (lower == QLatin1String("receipt"))
        return AppColors::success;
    if (lower == QLatin1String("journal"))
        return AppColors::secondary;
    if (lower == QLatin1String("payment"))
        return AppColors::amber600;
    if (lower == QLatin1String("contra"))
        return AppColors::violet600;
    return AppColors::textSecondary;
}

// Everything shown is read from the entry here, and no member keeps hold of it. The screen may
// replace its entries while the dialog is open, so code added to run later must not expect the
// entry to be there still.
VoucherDetailsDialog::VoucherDetailsDialog(const DaybookEntryDto& entry, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("voucherDetails"));
    setWindowTitle(entry.entry.voucherType + QStringLiteral(" - ") + entry.entry.voucherNumber);
    setMinimumWidth(600);
    auto* column = new QVBoxLayout(this);
    // The heading takes its text back from the window title, so setWindowTitle() has to come
    // before it.
    auto* heading = new QLabel(windowTitle(), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    column->addWidget(heading);
    column->addWidget(new QLabel(QStringLiteral("Date: ") + displayDate(localDay(entry.entry.voucherDate)), this));
    auto* narration = new QLabel(QStringLiteral("Narration: ") + entry.entry.narration, this);
    narration->setWordWrap(true);
    column->addWidget(narration);
    m_lines = new TextTableModel({"Dr/Cr", "Account", "Amount"}, this);
    std::vector<TableRow> rows;
    for (const JournalLineDto& line : entry.entry.lines)
        rows.push_back({TableCell::plain(line.entryType), TableCell::plain(line.accountName),
                        TableCell::plain(formatRupeesWhole(line.amount))});
    m_lines->setRows(std::move(rows));
    auto* table = new TextTableView(this);
    table->setObjectName(QStringLiteral("voucherLines"));
    table->setModel(m_lines);
    // Index 1 is Account in the header list above. Moving a column means changing this index and
    // the cell order of the rows as well.
    table->fitColumns({1});
    table->setMinimumHeight(160);
    column->addWidget(table);
    auto* buttons = new QDialogButtonBox(this);
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("voucherDetailsClose"));
    // The button is wired to reject() directly. Ending the dialog this way also deletes it when
    // WA_DeleteOnClose is set, as showEntryDetails() does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(buttons);
}

// m_day is set in the initializer list because the date button's text and the first load at the
// end both read it. Until a date is picked it carries the current time as well as the day.
DaybookScreen::DaybookScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_day(Clock::now())
{
    setObjectName(QStringLiteral("daybookScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* bar = new QHBoxLayout;
    bar->addWidget(screenTitle(QStringLiteral("Daybook"), this));
    bar->addStretch();
    m_date = new QPushButton(shellIcon(QStringLiteral("calendar"), AppColors::primary), QString(), this);
    m_date->setObjectName(QStringLiteral("daybookDate"));
    m_date->setFlat(true);
    bar->addWidget(m_date);
    column->addLayout(bar);

    m_body = new LoadStateStack(QStringLiteral("daybook"), this);
    QFrame* card = whiteCard(QStringLiteral("daybookCard"), m_body);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    // The order of these titles is relied on in three places: the cells built in showEntries(),
    // the column indexes given to fitColumns(), and the click handler, which takes the last column
    // for the buttons.
    m_model = new TextTableModel(
        {"Voucher No", "Type", "Narration", "Debit Total", "Credit Total", "Created By", "Actions"}, this);
    m_table = new TextTableView(card);
    m_table->setObjectName(QStringLiteral("daybookTable"));
    m_table->setModel(m_model);
    m_table->setTextElideMode(Qt::ElideRight);
    // The narration and who wrote it give way to the voucher, its type, totals and buttons.
    m_table->fitColumns({2, 5});
    cardColumn->addWidget(m_table);
    m_body->setContent(card);
    column->addWidget(m_body, 1);

    m_date->setText(displayDate(m_day.date()));
    connect(m_date, &QPushButton::clicked, this, &DaybookScreen::selectDate);
    // The action number is the button's place in the list that showEntries() gives the cell;
    // "Reverse Voucher" stands first there, which is reverseAction, 0.
    connect(m_table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int action) {
        if (action == reverseAction)
            reverseVoucher(index.row());
    });
    // With seven columns the last index is 6, the Actions column. A click there is left out so
    // that pressing the reverse button does not open the voucher's details too.
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != m_model->columnCount() - 1)
            showEntryDetails(index.row());
    });
    // Comes last because the load uses the body at once and later fills the model, so both must
    // exist by then.
    fetchDaybook();
}

// Each call takes the next number from m_load, and an answer counts while its number is still the
// latest. If load 1 is waiting when a new date starts load 2, the answer to load 1 finds m_load at
// 2 and is dropped, whichever of the two arrives first.
void DaybookScreen::fetchDaybook()
{
    m_body->showLoading();
    const quint64 load = ++m_load;
    // The lambda captures nothing and gets its values as parameters. Parameters live in the
    // coroutine's frame, whereas captures would die with the temporary lambda at the first wait.
    // The day is passed by value, so changing m_day later does not alter this request.
    [](DaybookScreen* screen, quint64 load, QDateTime day) -> QCoro::Task<void> {
        const Guarded<DaybookScreen> self(screen);
        Result<std::vector<DaybookEntryDto>> result =
            co_await screen->m_container.read(accountingServiceProvider).getDaybook(day);
        // The guard is tested first: reading screen->m_load on a destroyed screen would touch
        // freed memory.
        if (!self || load != screen->m_load)
            co_return;
        if (result.isFailure()) {
            // The entries held stay, hidden behind the error until a later load succeeds.
            screen->m_body->showError(QStringLiteral("Error: ") + result.failure().message);
            co_return;
        }
        // Entries and rows are replaced together with no wait between them, so a click cannot meet
        // rows that belong to another list.
        screen->m_entries = std::move(result.data());
        screen->showEntries();
        screen->m_body->showContent();
    }(this, load, m_day);
}

// Builds row i from m_entries[i], with no sorting or filtering. Any reordering of the rows would
// make clicks open or reverse a different voucher, unless m_entries were reordered with them. A
// day without vouchers gives an empty table.
void DaybookScreen::showEntries()
{
    std::vector<TableRow> rows;
    rows.reserve(m_entries.size());
    for (const DaybookEntryDto& e : m_entries)
        rows.push_back({TableCell::plain(e.entry.voucherNumber),
                        TableCell::tag(e.entry.voucherType, voucherTypeColour(e.entry.voucherType)),
                        TableCell::plain(e.entry.narration),
                        TableCell::plain(formatRupeesWhole(e.debitTotal)),
                        TableCell::plain(formatRupeesWhole(e.creditTotal)),
                        TableCell::plain(e.entry.createdByName),
                        // A reversal posts a voucher: chosen by a click, not by Enter on the row.
                        TableCell::recordingIconButtons(
                            {{QStringLiteral("undo"), QStringLiteral("Reverse Voucher"), AppColors::error}})});
    m_model->setRows(std::move(rows));
}

void DaybookScreen::selectDate()
{
    // The callback runs later, when a day is chosen, so it holds a guard in place of a bare
    // pointer to the screen.
    DatePickerDialog::launch(m_day.date(), {QDate(2000, 1, 1), QDate(2100, 1, 1)},
                             [self = Guarded<DaybookScreen>(this)](QDate day) {
                                 if (!self)
                                     return;
                                 // m_day has to change before fetchDaybook(), which passes it to
                                 // the service. The picked day goes in as its first moment.
                                 self->m_day = day.startOfDay();
                                 self->m_date->setText(displayDate(day));
                                 self->fetchDaybook();
                             },
                             this);
}

// Returns null for a row outside the list: with three entries, 0 to 2 are accepted, while -1 (the
// row of an invalid index) and 3 are not. open() returns at once and the dialog deletes itself
// when closed, so a caller must not keep the pointer beyond that.
VoucherDetailsDialog* DaybookScreen::showEntryDetails(int row)
{
    if (row < 0 || row >= int(m_entries.size()))
        return nullptr;
    auto* dialog = new VoucherDetailsDialog(m_entries[size_t(row)], this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void DaybookScreen::reverseVoucher(int row)
{
    if (row < 0 || row >= int(m_entries.size()))
        return;
    // The id and number are copied out of the entry before the question is asked. A load that
    // finishes meanwhile may replace m_entries, and the voucher reversed must still be the one
    // named in the question.
    [](DaybookScreen* screen, QString id, QString number) -> QCoro::Task<void> {
        const Guarded<DaybookScreen> self(screen);
        ConfirmText text;
        text.title = QStringLiteral("Confirm Reversal");
        text.message = QStringLiteral("Are you sure you want to reverse voucher ") + number + QStringLiteral("?");
        text.confirmLabel = QStringLiteral("Reverse");
        text.confirmStyle = QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                           " border-radius: 6px; padding: 8px 16px; }")
                                .arg(AppColors::error.name());
        text.objectName = QStringLiteral("confirmReversal");
        const bool yes = co_await ConfirmDialog::ask(text, screen);
        // The screen may have gone while the question was open; in that case, or on a "no", no
        // request is sent.
        if (!self || !yes)
            co_return;
        const Result<json> result = co_await screen->m_container.read(accountingServiceProvider).reverseVoucher(id);
        if (!self)
            co_return;
        if (result.isFailure()) {
            AppNotification::snackBar(screen, QStringLiteral("Error: ") + result.failure().message,
                                      {.background = SnackColors::red});
            co_return;
        }
        AppNotification::snackBar(screen, QStringLiteral("Voucher reversed successfully"),
                                  {.background = SnackColors::green});
        // Loads whatever day m_day holds now, which may differ from the voucher's day if the date
        // was changed while the request ran.
        screen->fetchDaybook();
    }(this, m_entries[size_t(row)].entry.id, m_entries[size_t(row)].entry.voucherNumber);
}

} // namespace kelvora
