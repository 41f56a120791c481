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

json expenseBody(const ExpenseForm& form)
{
    json body{{"categoryId", form.categoryId.toStdString()},
              {"amount", form.amount},
              {"description", form.description.toStdString()},
              {"expenseDate", isoLocal(form.expenseDate).toStdString()},
              {"paymentMode", form.paymentMode.toStdString()}};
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

ExpenseEntryScreen::ExpenseEntryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_expenseDate(Clock::now())
{
    setObjectName(QStringLiteral("expenseEntryScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    column->addWidget(screenTitle(QStringLiteral("Expense Entry"), this));

    m_body = new LoadStateStack(QStringLiteral("expenses"), this);
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    QFrame* card = whiteCard(QStringLiteral("expenseCard"), page);
    card->setMaximumWidth(640);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(20, 16, 20, 16);
    form->setSpacing(12);

    m_category = new QComboBox(card);
    m_category->setObjectName(QStringLiteral("expenseCategory"));
    m_amount = lineField(QStringLiteral("expenseAmount"), card);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amountProblem = fieldProblem(QStringLiteral("expenseAmountProblem"), card);
    m_description = lineField(QStringLiteral("expenseDescription"), card);
    m_date = new QPushButton(card);
    m_date->setObjectName(QStringLiteral("expenseDate"));
    m_date->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::textGrey));
    m_date->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border: 1px solid %1;"
                                         " border-radius: 4px; background: white; } QPushButton:focus { border: 2px solid %2; }")
                              .arg(AppColors::border.name(), AppColors::primary.name()));
    m_mode = new QComboBox(card);
    m_mode->setObjectName(QStringLiteral("expensePaymentMode"));
    m_mode->addItems({"Cash", "Bank", "Cheque", "UPI"});
    form->addWidget(labelledField(QStringLiteral("Expense Category"), m_category, card));
    auto* amountBox = labelledField(QStringLiteral("Amount (₹)"), m_amount, card);
    amountBox->layout()->addWidget(m_amountProblem);
    form->addWidget(amountBox);
    form->addWidget(labelledField(QStringLiteral("Description"), m_description, card));
    form->addWidget(labelledField(QStringLiteral("Date (Alt+D)"), m_date, card));
    form->addWidget(labelledField(QStringLiteral("Payment Mode"), m_mode, card));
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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_clear = new QPushButton(QStringLiteral("Clear"), card);
    m_clear->setObjectName(QStringLiteral("expenseClear"));
    m_save = makeSaveButton(QStringLiteral("Save (Ctrl+A)"), QStringLiteral("expenseSave"), card);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);
    form->addLayout(buttons);
    // Centred, as wide as the page allows up to its limit.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(card, 100);
    centred->addStretch(1);
    pageColumn->addLayout(centred);
    pageColumn->addStretch();
    scroll->setWidget(page);
    m_body->setContent(scroll);
    column->addWidget(m_body, 1);

    showDate();
    showMode();
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { showMode(); });
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { m_description->setFocus(Qt::OtherFocusReason); });
    connect(m_description, &QLineEdit::returnPressed, this, [this] { m_date->setFocus(Qt::OtherFocusReason); });
    connect(m_date, &QPushButton::clicked, this, &ExpenseEntryScreen::selectDate);
    connect(m_clear, &QPushButton::clicked, this, &ExpenseEntryScreen::clear);
    connect(m_save, &QPushButton::clicked, this, &ExpenseEntryScreen::save);
    catchKeys(this, [this](const QKeyEvent& key, QWidget*, bool act) {
        if (m_body->page() != LoadStateStack::Page::Content)
            return false;
        if (isChord(key, Qt::ControlModifier, Qt::Key_A)) {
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

void ExpenseEntryScreen::loadCategories()
{
    m_body->showLoading();
    [](ExpenseEntryScreen* screen) -> QCoro::Task<void> {
        const Guarded<ExpenseEntryScreen> self(screen);
        const Result<std::vector<json>> result =
            co_await screen->m_container.read(accountingServiceProvider).getExpenseCategories();
        if (!self)
            co_return;
        // A failed load leaves no category to choose, so nothing can be saved.
        if (result.isSuccess())
            for (const json& category : result.data())
                screen->m_category->addItem(readAnyText(category, "name"), readAnyText(category, "id"));
        screen->m_body->showContent();
        screen->m_amount->setFocus(Qt::OtherFocusReason);
    }(this);
}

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
    DatePickerDialog::launch(m_expenseDate.date(), {firstDay(), lastDay()},
                             [self = Guarded<ExpenseEntryScreen>(this)](QDate day) {
                                 if (!self)
                                     return;
                                 self->m_expenseDate = day.startOfDay();
                                 self->showDate();
                                 self->m_mode->setFocus(Qt::OtherFocusReason);
                             },
                             this);
}

void ExpenseEntryScreen::setPosting(bool posting)
{
    m_posting = posting;
    m_save->setEnabled(!posting);
}

void ExpenseEntryScreen::clear()
{
    for (QLineEdit* field : {m_amount, m_description, m_chequeNo, m_chequeDate, m_reference})
        field->clear();
    showProblem(m_amountProblem, {});
    m_expenseDate = Clock::now();
    showDate();
    m_mode->setCurrentIndex(0);
    m_amount->setFocus(Qt::OtherFocusReason);
}

void ExpenseEntryScreen::save()
{
    if (m_posting || m_body->page() != LoadStateStack::Page::Content)
        return;
    const std::optional<double> amount = amountAboveZero(m_amount->text());
    showProblem(m_amountProblem, m_amount->text().isEmpty() ? QStringLiteral("Required")
                                 : amount                    ? QString()
                                                             : QStringLiteral("Enter a valid amount"));
    const QString categoryId = m_category->currentData().toString();
    if (!amount || m_category->currentIndex() < 0)
        return;
    const json body = expenseBody({categoryId, *amount, m_description->text(), m_expenseDate, m_mode->currentText(),
                                   m_chequeNo->text(), m_chequeDate->text(), m_reference->text()});
    setPosting(true);
    [](ExpenseEntryScreen* screen, json body) -> QCoro::Task<void> {
        const Guarded<ExpenseEntryScreen> self(screen);
        const Result<json> result =
            co_await screen->m_container.read(accountingServiceProvider).recordExpense(std::move(body));
        if (!self)
            co_return;
        screen->setPosting(false);
        if (result.isFailure()) {
            reportOutcome(screen, false, result.failure().message);
            co_return;
        }
        const QString number = readAnyText(result.data(), "voucherNumber");
        reportOutcome(screen, true,
                      number.isEmpty() ? QStringLiteral("Expense recorded") : QStringLiteral("Expense recorded: ") + number);
        screen->clear();
    }(this, body);
}

} // namespace kelvora
