#pragma once

// The accounting workspace: a rail of eighteen destinations on the left and the chosen destination's
// screen on the right, made afresh each time it is chosen (what was typed and not saved goes with the
// screen it was typed in). Ctrl+K opens the command palette of the destinations; Alt+7, Alt+5 and Alt+6
// jump to the journal, payment and receipt vouchers. The shell takes the focus when it is shown, so the
// keys work before anything is clicked.

#include "features/accounting/widgets/accounting_command_palette.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QListWidget;

namespace kelvora {

class ProviderContainer;

class AccountingShellScreen : public QWidget {
    Q_OBJECT
public:
    struct Destination {
        QString label;      // in the rail
        QString icon;       // shell icon name
        QString paletteTitle; // empty: no palette item
        QString shortcut;
    };
    static const std::vector<Destination>& destinations();
    // The destinations in the palette's order.
    static const std::vector<int>& paletteOrder();

    static constexpr int chartOfAccounts = 1;
    static constexpr int journalEntry = 2;
    static constexpr int daybook = 3;
    static constexpr int paymentVoucher = 4;
    static constexpr int receiptVoucher = 5;
    static constexpr int contraVoucher = 6;
    static constexpr int expenseEntry = 7;
    static constexpr int expenseCategories = 8;
    static constexpr int trialBalance = 9;
    static constexpr int profitAndLoss = 10;
    static constexpr int balanceSheet = 11;
    static constexpr int overview = 0;
    static constexpr int agingAnalysis = 12;
    static constexpr int bankReconciliation = 13;
    static constexpr int cashRegister = 14;
    static constexpr int budgets = 15;
    static constexpr int fixedAssets = 16;
    static constexpr int auditTrail = 17;

    explicit AccountingShellScreen(ProviderContainer& container, QWidget* parent = nullptr);

    int selectedIndex() const { return m_index; }
    QWidget* content() const { return m_content; }
    QListWidget* rail() const { return m_rail; }

    void navigateTo(int index);
    accounting::CommandPalette* showCommandPalette();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent(int index);
    bool takeKey(const QKeyEvent& key, bool act);

    ProviderContainer& m_container;
    QListWidget* m_rail = nullptr;
    QWidget* m_contentArea = nullptr;
    QPointer<QWidget> m_content;
    int m_index = -1;
};

} // namespace kelvora
