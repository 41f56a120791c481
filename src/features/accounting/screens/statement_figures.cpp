/*
 * The arithmetic behind the statements, kept free of widgets: plain figures go in, and small
 * structs ready for display come out. Both balance checks go through figuresBalance, so the trial
 * balance and the balance sheet share one tolerance.
 */
#include "features/accounting/screens/statement_screens.h"

#include <cmath>

namespace kelvora {

bool figuresBalance(double a, double b)
{
    // A difference that is 0.01 but for the binary fraction's noise does not balance.
    return std::abs(a - b) < 0.01 - 1e-9;
}

// The tolerance applies to the two sums, not to each line. An empty list gives 0 and 0, which
// balance.
TrialBalanceTotals trialBalanceTotals(const std::vector<TrialBalanceLineDto>& lines)
{
    TrialBalanceTotals totals;
    for (const TrialBalanceLineDto& line : lines) {
        totals.debit += line.debitBalance;
        totals.credit += line.creditBalance;
    }
    totals.balanced = figuresBalance(totals.debit, totals.credit);
    return totals;
}

NetCard netCard(double netProfitOrLoss)
{
    const bool profit = netProfitOrLoss >= 0;
    return {profit ? QStringLiteral("Net Profit") : QStringLiteral("Net Loss"), std::abs(netProfitOrLoss), profit};
}

// With liabilities 600, equity 300 and retained earnings 100 the sum is 1000, so assets of 1000
// balance and assets of 1000.01 do not.
SheetCheck balanceSheetCheck(const BalanceSheetDto& sheet)
{
    const double others = sheet.totalLiabilities + sheet.totalEquity + sheet.retainedEarnings;
    return {others, figuresBalance(sheet.totalAssets, others)};
}

} // namespace kelvora
