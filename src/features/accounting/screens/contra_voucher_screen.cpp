/*
 * Records a transfer between two bank or cash accounts as a contra voucher. The accounts on offer
 * come from the chart held by accountingProvider: showState() filters it and refills both boxes
 * when the filtered list changes. The button and Ctrl+A both lead to save(), which checks the
 * fields, builds the request body and passes it to post() with a function that words the success
 * message. A busy mark replaces the form while the holder is loading.
 */
#include "features/accounting/screens/contra_voucher_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/widgets/busy_mark.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/widgets/screen_parts.h"
#include "widgets/key_catcher.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

// The type must match "Bank" or "Cash" exactly, and chart order is kept. A chart without such
// accounts gives an empty list, which leaves both boxes empty.
std::vector<AccountDto> contraAccounts(const std::vector<AccountDto>& chart)
{
    std::vector<AccountDto> out;
    for (const AccountDto& account : chart)
        if (account.accountType == QLatin1String("Bank") || account.accountType == QLatin1String("Cash"))
            out.push_back(account);
    return out;
}

namespace {

QWidget* checkedField(const QString& caption, QWidget* field, QLabel* problem, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(labelledField(caption, field, box));
    // The narration has no check and passes null here. The other labels were created under the
    // card and move into the box, so that each sits right below its field.
    if (problem) {
        problem->setParent(box);
        column->addWidget(problem);
    }
    return box;
}

} // namespace

ContraVoucherScreen::ContraVoucherScreen(ProviderContainer& container, QWidget* parent)
    : VoucherScreen(container, QStringLiteral("contraVoucherScreen"), QStringLiteral("Contra Voucher"), parent)
{

    m_body = new QStackedWidget(this);
    auto* busy = new QWidget(m_body);
    (new QVBoxLayout(busy))->addWidget(new BusyMark(busy, 32), 0, Qt::AlignCenter);
    // The busy page must be index 0 and the form index 1, the numbers used by showState() and
    // formShown().
    m_body->addWidget(busy);

    auto* page = new QWidget(m_body);
    const auto [card, form] = centredFormCard(page, QStringLiteral("contraCard"), 600);
    m_from = new QComboBox(card);
    m_from->setObjectName(QStringLiteral("contraFrom"));
    m_to = new QComboBox(card);
    m_to->setObjectName(QStringLiteral("contraTo"));
    m_amount = new QLineEdit(card);
    m_amount->setObjectName(QStringLiteral("contraAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_narration = new QLineEdit(card);
    m_narration->setObjectName(QStringLiteral("contraNarration"));
    m_fromProblem = fieldProblem(QStringLiteral("contraFromProblem"), card);
    m_toProblem = fieldProblem(QStringLiteral("contraToProblem"), card);
    m_amountProblem = fieldProblem(QStringLiteral("contraAmountProblem"), card);
    form->addWidget(checkedField(QStringLiteral("From Account (Credit)"), m_from, m_fromProblem, card));
    form->addWidget(checkedField(QStringLiteral("To Account (Debit)"), m_to, m_toProblem, card));
    form->addWidget(checkedField(QStringLiteral("Amount"), m_amount, m_amountProblem, card));
    form->addWidget(checkedField(QStringLiteral("Narration"), m_narration, nullptr, card));
    addButtons(form, card, QStringLiteral("contra"), QStringLiteral("Save (Ctrl+A)"));
    m_body->addWidget(page);
    column()->addWidget(m_body, 1);

    connect(m_clear, &QPushButton::clicked, this, &ContraVoucherScreen::clear);
    connect(m_save, &QPushButton::clicked, this, &ContraVoucherScreen::save);
    catchKeys(this, [this](const QKeyEvent& key, QWidget*, bool act) {
        if (!isChord(key, Qt::ControlModifier, Qt::Key_A))
            return false;
        if (act)
            save();
        return true;
    });
    // Placed after the form is built, since showState() fills the two boxes and switches m_body.
    HolderFollower::follow(m_container, accountingProvider, [this](const AccountingState& s) { showState(s); }, this);
    loadChartWhenShown([] { return static_cast<QWidget*>(nullptr); }); // no field takes the focus
}

bool ContraVoucherScreen::formShown() const
{
    return m_body->currentIndex() == 1;
}

void ContraVoucherScreen::showState(const AccountingState& state)
{
    // The page is set before the early return below, because loading can start or end without any
    // change to the accounts.
    m_body->setCurrentIndex(state.isLoading ? 0 : 1);
    std::vector<AccountDto> choices = contraAccounts(state.chartOfAccounts);
    // Leaving the boxes alone when the accounts are the same avoids needless refilling. The
    // comparison covers only bank and cash accounts, so a new expense account changes nothing
    // here.
    if (choices == m_choices)
        return;
    m_choices = std::move(choices);
    for (QComboBox* box : {m_from, m_to}) {
        // The choice is remembered by account id, as the row may differ in the new list, and it
        // must be read before clear() discards it.
        const QString kept = box->currentData().toString();
        box->clear();
        for (const AccountDto& account : m_choices)
            box->addItem(account.code + QStringLiteral(" - ") + account.name, account.id);
        // Adding the first item to an empty box selects it, so without this line both boxes would
        // start on the first account. findData() gives -1 for an id that is gone, which leaves the
        // box without a choice.
        box->setCurrentIndex(box->findData(kept)); // none unless the chosen account is still there
    }
}

void ContraVoucherScreen::clear()
{
    m_from->setCurrentIndex(-1);
    m_to->setCurrentIndex(-1);
    m_amount->clear();
    m_narration->clear();
    for (QLabel* problem : {m_fromProblem, m_toProblem, m_amountProblem})
        showProblem(problem, {});
}

void ContraVoucherScreen::save()
{
    // Ctrl+A does not go through the button, so the method itself has to turn away a save while
    // the form is hidden or an earlier one is still being posted.
    if (!formShown() || isPosting())
        return;
    const QString required = QStringLiteral("Required");
    const QString fromId = m_from->currentData().toString();
    const QString toId = m_to->currentData().toString();
    // All three marks are set before anything returns, so every missing field shows at once and a
    // mark from an earlier try disappears when its field is filled. A box without a choice gives
    // an empty id.
    showProblem(m_fromProblem, fromId.isEmpty() ? required : QString());
    showProblem(m_toProblem, toId.isEmpty() ? required : QString());
    showProblem(m_amountProblem, m_amount->text().isEmpty() ? required : QString());
    if (fromId.isEmpty() || toId.isEmpty() || m_amount->text().isEmpty())
        return;
    // Compared only after both ids are known to be present, as two empty boxes would also be equal
    // and get the wrong message.
    if (fromId == toId) {
        reportOutcome(this, false, QStringLiteral("From and To accounts must be different"));
        return;
    }
    json body{{"fromAccountId", fromId.toStdString()},
              {"toAccountId", toId.toStdString()},
              {"amount", typedAmount(m_amount->text())},
              {"narration", m_narration->text().toStdString()}};
    // The body is moved into the function, which then owns it and does not depend on this method's
    // locals. A reply with voucherNumber "C-7" gives "Contra Voucher saved: C-7".
    post<json>([body = std::move(body)](AccountingService& service) { return service.recordContra(body); },
               [](const json& reply) -> QString {
                   return QStringLiteral("Contra Voucher saved: ") + readAnyText(reply, "voucherNumber");
               });
}

} // namespace kelvora
