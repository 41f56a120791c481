#pragma once

// "Contra Voucher": one amount moved from one cash or bank account to another (the accounts of the
// chart whose type is exactly "Bank" or "Cash"). Ctrl+A anywhere in the screen saves. Nothing is sent
// while a field is missing ("Required"), when both accounts are the same, or while a post runs; the
// amount goes as typedAmount reads it (0 for text that is no number), and the server decides. A saved
// voucher shows "Contra Voucher saved: <number>" and empties the form; a refusal shows
// "Error: <message>" and keeps it. The screen moves the focus nowhere on its own.

#include "features/accounting/models/accounting_records.h"
#include "features/accounting/screens/voucher_screen_base.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class ProviderContainer;
struct AccountingState;

// The accounts a contra voucher moves money between, in chart order.
std::vector<AccountDto> contraAccounts(const std::vector<AccountDto>& chart);

class ContraVoucherScreen : public VoucherScreen {
    Q_OBJECT
public:
    explicit ContraVoucherScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox* fromBox() const { return m_from; }
    QComboBox* toBox() const { return m_to; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* narrationField() const { return m_narration; }
    // The check message under a field ("Required"); hidden while it passes.
    QLabel* fromProblem() const { return m_fromProblem; }
    QLabel* toProblem() const { return m_toProblem; }
    QLabel* amountProblem() const { return m_amountProblem; }
    bool formShown() const;

    void save();
    void clear();

private:
    void showState(const AccountingState& state);
    void saved() override { clear(); }

    QStackedWidget* m_body = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_narration = nullptr;
    QLabel* m_fromProblem = nullptr;
    QLabel* m_toProblem = nullptr;
    QLabel* m_amountProblem = nullptr;
    std::vector<AccountDto> m_choices;
};

} // namespace kelvora
