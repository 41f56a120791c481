/*
 * Records one expense: the form is filled in, turned into JSON by expenseBody() and sent through
 * the base class's post(). Construction ends in loadCategories(), which keeps the form behind a
 * spinner until the categories have been answered; saving and the shortcuts work only once the
 * form is shown. The payment mode steers two places that must agree: showMode() decides which
 * extra fields are visible, and expenseBody() decides which of them are sent.
 */
#include "features/accounting/screens/expense_entry_screen.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/screen_parts.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/key_catcher.h"
#include "widgets/load_state_stack.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

// Five keys are sent for every mode, and the mode adds its own. "Cash" adds none, "Cheque" adds
// chequeNo and chequeDate, and "Bank" and "UPI" add transactionRef. A cheque number typed before
// switching to "Cash" therefore stays out of the body, although its hidden field still holds it.
json expenseBody(const ExpenseForm& form)
{
    json body{{"categoryId", form.categoryId.toStdString()},
              {"amount", form.amount},
              {"description", form.description.toStdString()},
              {"expenseDate", isoLocal(form.expenseDate).toStdString()},
              {"paymentMode", form.paymentMode.toStdString()}};
    // The comparison is exact and case-sensitive against the texts put into the mode box. Renaming
    // a mode there means changing it here and in showMode() too.
    if (form.paymentMode == QLatin1String("Cheque")) {
        body["chequeNo"] = form.chequeNo.toStdString();
        body["chequeDate"] = form.chequeDate.toStdString();
    } else if (form.paymentMode == QLatin1String("Bank") || form.paymentMode == QLatin1String("UPI")) {
        body["transactionRef"] = form.transactionRef.toStdString();
    }
    return body;
}

namespace {

QLineEdit* lineField(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

} // namespace

// The expense date starts as the current time and is set before showDate() writes it on the
// button.
ExpenseEntryScreen::ExpenseEntryScreen(ProviderContainer& container, QWidget* parent)
    : VoucherScreen(container, QStringLiteral("expenseEntryScreen"), QStringLiteral("Expense Entry"), parent),
      m_expenseDate(Clock::now())
{

    m_body = new LoadStateStack(QStringLiteral("expenses"), this);
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    const auto [card, form] = centredFormCard(page, QStringLiteral("expenseCard"), 640);

    m_category = new QComboBox(card);
    m_category->setObjectName(QStringLiteral("expenseCategory"));
    m_amount = lineField(QStringLiteral("expenseAmount"), card);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amountProblem = fieldProblem(QStringLiteral("expenseAmountProblem"), card);
    m_description = lineField(QStringLiteral("expenseDescription"), card);
    m_date = dateButton(QStringLiteral("expenseDate"), card);
    m_mode = new QComboBox(card);
    m_mode->setObjectName(QStringLiteral("expensePaymentMode"));
    // "Cash" has to stay first: the box selects its first item when filled, and clear() returns to
    // index 0.
    m_mode->addItems({"Cash", "Bank", "Cheque", "UPI"});
    form->addWidget(labelledField(QStringLiteral("Expense Category"), m_category, card));
    auto* amountBox = labelledField(QStringLiteral("Amount (₹)"), m_amount, card);
    amountBox->layout()->addWidget(m_amountProblem);
    form->addWidget(amountBox);
    form->addWidget(labelledField(QStringLiteral("Description"), m_description, card));
    form->addWidget(labelledField(QStringLiteral("Date (Alt+D)"), m_date, card));
    form->addWidget(labelledField(QStringLiteral("Payment Mode"), m_mode, card));
    // Label and field of the cheque entries share one widget, so that showMode() can show or hide
    // them in a single step. The reference row below is built the same way.
    m_chequeRow = new QWidget(card);
    auto* cheque = new QVBoxLayout(m_chequeRow);
    cheque->setContentsMargins(0, 0, 0, 0);
    cheque->setSpacing(12);
    m_chequeNo = lineField(QStringLiteral("expenseChequeNumber"), m_chequeRow);
    m_chequeDate = lineField(QStringLiteral("expenseChequeDate"), m_chequeRow);
    cheque->addWidget(labelledField(QStringLiteral("Cheque Number"), m_chequeNo, m_chequeRow));
    cheque->addWidget(labelledField(QStringLiteral("Cheque Date"), m_chequeDate, m_chequeRow));
    form->addWidget(m_chequeRow);
    m_referenceRow = new QWidget(card);
    auto* reference = new QVBoxLayout(m_referenceRow);
    reference->setContentsMargins(0, 0, 0, 0);
    m_reference = lineField(QStringLiteral("expenseTransactionReference"), m_referenceRow);
    reference->addWidget(labelledField(QStringLiteral("Transaction Reference"), m_reference, m_referenceRow));
    form->addWidget(m_referenceRow);
    addButtons(form, card, QStringLiteral("expense"), QStringLiteral("Save (Ctrl+A)"));
    scroll->setWidget(page);
    m_body->setContent(scroll);
    column()->addWidget(m_body, 1);

    showDate();
    // Called by hand because the mode box was filled before its signal was connected; without this
    // call both extra rows would be visible under "Cash" at the start.
    showMode();
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { showMode(); });
    // Enter leads through the form: from the amount to the description, then to the date button,
    // and from a picked date on to the payment mode in selectDate().
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { m_description->setFocus(Qt::OtherFocusReason); });
    connect(m_description, &QLineEdit::returnPressed, this, [this] { m_date->setFocus(Qt::OtherFocusReason); });
    connect(m_date, &QPushButton::clicked, this, &ExpenseEntryScreen::selectDate);
    connect(m_clear, &QPushButton::clicked, this, &ExpenseEntryScreen::clear);
    connect(m_save, &QPushButton::clicked, this, &ExpenseEntryScreen::save);
    catchKeys(this, [this](const QKeyEvent& key, QWidget*, bool act) {
        // While the spinner is up the keys are not claimed and go on to whoever else wants them.
        if (m_body->page() != LoadStateStack::Page::Content)
            return false;
        if (isChord(key, Qt::ControlModifier, Qt::Key_A)) {
            // A true answer claims the key, but the save happens only when act is set, so a mere
            // query has no effect.
            if (act)
                save();
            return true;
        }
        if (isChord(key, Qt::AltModifier, Qt::Key_D)) {
            if (act)
                selectDate();
            return true;
        }
        return false;
    });
    loadCategories();
}

// Fills the category box from the server, keeping each id as the item's data. Items are appended
// without emptying the box, so a second call would list the categories twice.
void ExpenseEntryScreen::loadCategories()
{
    // While the categories load, only the spinner: no title.
    titleLabel()->hide();
    m_body->showLoading();
    [](ExpenseEntryScreen* screen) -> QCoro::Task<void> {
        const Guarded<ExpenseEntryScreen> self(screen);
        const Result<std::vector<json>> result =
            co_await screen->m_container.read(accountingServiceProvider).getExpenseCategories();
        if (!self)
            co_return;
        // A failed load leaves no category to choose, so nothing can be saved. The first category is
        // chosen only when it has an id.
        if (result.isSuccess())
            for (const json& category : result.data())
                screen->m_category->addItem(readAnyText(category, "name"), readAnyText(category, "id"));
        // QComboBox selects the first item added to an empty box by itself, so an item without an
        // id has to be deselected again. Index -1 is what save() reads as no category chosen.
        if (screen->m_category->count() > 0 && screen->m_category->itemData(0).toString().isEmpty())
            screen->m_category->setCurrentIndex(-1);
        // Reached on failure as well, so the form appears either way, then with an empty category
        // box.
        screen->titleLabel()->show();
        screen->m_body->showContent();
    }(this);
}

// Sets both rows on each call, so no earlier mode has to be known: "Cheque" shows the cheque row,
// "UPI" and "Bank" the reference row, "Cash" neither. The text in a hidden row is kept.
void ExpenseEntryScreen::showMode()
{
    const QString mode = m_mode->currentText();
    m_chequeRow->setVisible(mode == QLatin1String("Cheque"));
    m_referenceRow->setVisible(mode == QLatin1String("Bank") || mode == QLatin1String("UPI"));
}

void ExpenseEntryScreen::showDate()
{
    m_date->setText(displayDate(m_expenseDate.date()));
}

void ExpenseEntryScreen::selectDate()
{
    pickDay(m_expenseDate.date(), [this](QDate day) {
        // A picked day is stored as its first moment, while an untouched date keeps the time at
        // which the form was built or last cleared.
        m_expenseDate = day.startOfDay();
        showDate();
        m_mode->setFocus(Qt::OtherFocusReason);
    });
}

// Empties the form but leaves the chosen category as it is, so several expenses of one category
// can be entered in a row.
void ExpenseEntryScreen::clear()
{
    for (QLineEdit* field : {m_amount, m_description, m_chequeNo, m_chequeDate, m_reference})
        field->clear();
    // An empty text takes the "Required" message away.
    showProblem(m_amountProblem, {});
    m_expenseDate = Clock::now();
    showDate();
    // If the mode changes here, its signal runs showMode() and hides the extra row. If it was
    // "Cash" already, no signal comes and none is needed.
    m_mode->setCurrentIndex(0);
    m_amount->setFocus(Qt::OtherFocusReason);
}

// Does nothing while a post runs or before the form is shown, since save() can also be reached
// without the button.
void ExpenseEntryScreen::save()
{
    if (isPosting() || m_body->page() != LoadStateStack::Page::Content)
        return;
    // Updated before the return below, so an old message disappears once an amount is typed. Only
    // an empty amount is stopped here; other text goes on to typedAmount().
    showProblem(m_amountProblem, m_amount->text().isEmpty() ? QStringLiteral("Required") : QString());
    // A category without an id is no category chosen: nothing is sent.
    const QString categoryId = m_category->currentIndex() < 0 ? QString() : m_category->currentData().toString();
    if (m_amount->text().isEmpty() || categoryId.isEmpty())
        return;
    // The values are matched to ExpenseForm by position. Several neighbours are plain texts, so
    // swapping two of them would still compile and send them under the wrong keys.
    const json body = expenseBody({categoryId, typedAmount(m_amount->text()), m_description->text(), m_expenseDate,
                                   m_mode->currentText(), m_chequeNo->text(), m_chequeDate->text(), m_reference->text()});
    // The body is captured by value because the request may outlast this call, and with it the
    // local variable.
    post<json>([body](AccountingService& service) { return service.recordExpense(body); },
               [](const json& reply) -> QString {
                   // A reply number "V-12" gives "Expense recorded: V-12"; an empty one gives
                   // "Expense recorded: EXP-XX".
                   const QString number = readAnyText(reply, "voucherNumber");
                   return QStringLiteral("Expense recorded: ") + (number.isEmpty() ? QStringLiteral("EXP-XX") : number);
               });
}

} // namespace kelvora
