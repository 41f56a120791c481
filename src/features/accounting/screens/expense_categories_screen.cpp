/*
 * Shows the expense categories in a table and creates new ones through a dialog. The screen starts
 * two requests when built: its own list, and the chart of accounts, which goes into the shared
 * accounting state. The dialog reads that state when it opens and follows it afterwards, so a
 * chart that arrives late still reaches the account picker. When the dialog finishes, the screen
 * runs loadData() again, which is how a new category gets into the table.
 */
#include "features/accounting/screens/expense_categories_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "features/accounting/widgets/screen_parts.h"
#include "widgets/floating_button.h"
#include "widgets/key_catcher.h"
#include "widgets/text_table.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

// The picker starts with the accounts known at this moment, possibly none, and the follower at the
// end hands it each later chart.
NewExpenseCategoryDialog::NewExpenseCategoryDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("newExpenseCategory"));
    setWindowTitle(QStringLiteral("New Category"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("categoryName"));
    m_nameProblem = fieldProblem(QStringLiteral("categoryNameProblem"), this);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("categoryDescription"));
    auto* nameBox = labelledField(QStringLiteral("Name"), m_name, this);
    // The message label goes into the name field's own box, so it belongs to that field and not to
    // the dialog's column.
    nameBox->layout()->addWidget(m_nameProblem);
    column->addWidget(nameBox);
    column->addWidget(labelledField(QStringLiteral("Description"), m_description, this));
    const AccountingState& books = m_container.read(accountingProvider).state();
    m_account = new AccountAutocomplete(m_container, books.chartOfAccounts, std::nullopt, this);
    m_account->setObjectName(QStringLiteral("categoryAccount"));
    auto* caption = new QLabel(QStringLiteral("Mapped Account"), this);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textGrey.name()));
    column->addWidget(caption);
    column->addWidget(m_account);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("categoryCancel"));
    m_save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("categorySave"));
    m_save->setAutoDefault(false);
    column->addWidget(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &NewExpenseCategoryDialog::save);
    // The account id comes from the picker's selected signal, not from the text in the picker.
    // Until that signal has been emitted m_accountId stays empty and save() sends null.
    connect(m_account, &AccountAutocomplete::selected, this,
            [this](const AccountDto& account) { m_accountId = account.id; });
    HolderFollower::follow(m_container, accountingProvider,
                           [this](const AccountingState& s) { m_account->setAccounts(s.chartOfAccounts); }, this);
}

// Checks the name, builds the body, then sends it from a coroutine that outlives this call. The
// m_saving test is needed beside the disabled button because save() is public and can be called
// without a click.
void NewExpenseCategoryDialog::save()
{
    if (m_saving)
        return;
    // Set before the early return and also when the name is present, so a "Required" left from an
    // earlier try goes away. The test is for an empty text: a single space counts as a name.
    showProblem(m_nameProblem, m_name->text().isEmpty() ? QStringLiteral("Required") : QString());
    if (m_name->text().isEmpty())
        return;
    // Both branches for accountId are wrapped in json to give the conditional one type. With no
    // account picked the body carries "accountId": null, not an empty string.
    json body{{"name", m_name->text().toStdString()},
              {"description", m_description->text().toStdString()},
              {"accountId", m_accountId.isEmpty() ? json(nullptr) : json(m_accountId.toStdString())}};
    // Must be set before the coroutine is started. It runs at once up to its first real wait, and
    // if it finished without waiting, setting the flag afterwards would leave the dialog locked.
    m_saving = true;
    m_save->setEnabled(false);
    [](NewExpenseCategoryDialog* dialog, json body) -> QCoro::Task<void> {
        const Guarded<NewExpenseCategoryDialog> self(dialog);
        const Result<json> result =
            co_await dialog->m_container.read(accountingServiceProvider).createExpenseCategory(std::move(body));
        // The dialog can be cancelled, and so deleted, while the request runs; from here on its
        // members may be used only if it still exists.
        if (!self)
            co_return;
        // Unlocked before the result is looked at, so that after a refusal the user can correct
        // the fields and save again.
        dialog->m_saving = false;
        dialog->m_save->setEnabled(true);
        if (result.isFailure()) {
            // The failure's own text, without a title.
            AppNotification::snackBar(dialog, result.failure().message, {.background = SnackColors::red});
            co_return;
        }
        // Ends the dialog, which emits finished and thereby makes the screen load its list again.
        dialog->accept();
    }(this, std::move(body));
}

// Builds the two pages of the body, the table and the add button before loadData() is called at
// the end, since loading switches pages and fills the model.
ExpenseCategoriesScreen::ExpenseCategoriesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("expenseCategoriesScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    column->addWidget(screenTitle(QStringLiteral("Expense Categories"), this));
    m_body = new QStackedWidget(this);
    auto* busy = new QWidget(m_body);
    (new QVBoxLayout(busy))->addWidget(new BusyMark(busy, 32), 0, Qt::AlignCenter);
    // The order of the addWidget() calls is a rule: the spinner becomes page 0 and the card page
    // 1, and isLoading() and loadData() use these numbers.
    m_body->addWidget(busy);
    QFrame* card = whiteCard(QStringLiteral("categoriesCard"), m_body);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    m_model = new TextTableModel({"Name", "Description", "Account Code", "Status"}, this);
    m_table = new TextTableView(card);
    m_table->setObjectName(QStringLiteral("categoriesTable"));
    m_table->setModel(m_model);
    m_table->fitColumns({0, 1});
    cardColumn->addWidget(m_table);
    m_body->addWidget(card);
    column->addWidget(m_body, 1);

    // The tooltip reads as the product has always written it; the key bound is Alt+A.
    m_add = FloatingButton::round(QStringLiteral("add"), QStringLiteral("New Category (Alt+C)"), this);
    m_add->setObjectName(QStringLiteral("newCategory"));
    // Takes its size from the add button, so the button has to be created first.
    m_table->setEndSpace(m_add->clearance());
    connect(m_add, &QPushButton::clicked, this, [this] { showCreateDialog(); });
    catchKeys(this, [this](const QKeyEvent& key, QWidget*, bool act) {
        if (!isChord(key, Qt::AltModifier, Qt::Key_A))
            return false;
        // The handler may be called with act false, to learn whether the key is wanted. It then
        // answers true without opening the dialog; opening it regardless could bring up two for
        // one key press.
        if (act)
            showCreateDialog();
        return true;
    });
    // The dialog's account picker offers the chart.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop once the constructor has returned, and is dropped if the screen
        // is destroyed before that.
        m_container.read(accountingProvider).fetchChartOfAccounts(); // not awaited
    });
    loadData();
}

// Derived from the page on show, so there is no separate flag to keep in step.
bool ExpenseCategoriesScreen::isLoading() const
{
    return m_body->currentIndex() == 0;
}

// Goes to the spinner and numbers the request through m_load. If the dialog closes while load 1 is
// running, load 2 starts; the answer to load 1 is dropped and the spinner stays until load 2
// answers.
void ExpenseCategoriesScreen::loadData()
{
    m_body->setCurrentIndex(0);
    const quint64 load = ++m_load;
    [](ExpenseCategoriesScreen* screen, quint64 load) -> QCoro::Task<void> {
        const Guarded<ExpenseCategoriesScreen> self(screen);
        const Result<std::vector<json>> result =
            co_await screen->m_container.read(accountingServiceProvider).getExpenseCategories();
        if (!self || load != screen->m_load)
            co_return;
        if (result.isSuccess()) {
            std::vector<TableRow> rows;
            for (const json& category : result.data())
                rows.push_back({TableCell::plain(readAnyText(category, "name")),
                                TableCell::plain(readAnyText(category, "description")),
                                TableCell::plain(readAnyText(category, "accountCode")),
                                TableCell::plain(readOptAnyText(category, "status").value_or(QStringLiteral("Active")))});
            // The cells of each row follow the four titles given to the model in the constructor.
            // The rows are swapped in together, so the table does not show a half-built list.
            screen->m_model->setRows(std::move(rows));
        }
        // Stands outside the success branch so that a failure ends the spinner too. If the very
        // first load fails, the table appears with its titles and no rows.
        screen->m_body->setCurrentIndex(1);
    }(this, load);
}

NewExpenseCategoryDialog* ExpenseCategoriesScreen::showCreateDialog()
{
    auto* dialog = new NewExpenseCategoryDialog(m_container, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted for accept() and reject() alike. With the screen as context object the
    // connection ends if the screen is destroyed.
    connect(dialog, &QDialog::finished, this, [this] { loadData(); });
    dialog->open();
    return dialog;
}

} // namespace kelvora
