// The books' holder against the stand-in server: what a load sets, keeps and clears, overlapping loads
// of one kind, refusals, and a sign-in to another server.

#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/screens/statement_screens.h"
#include "widgets/text_table.h"
#include "providers/auth_provider.h"
#include "services/client_fixture.h"
#include "support/settle.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QTest>

using namespace kelvora;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::settleNetwork;
using kelvora::testing::TestServer;
using kelvora::testing::await;

namespace {

const QDateTime kLongAgo(QDate(2000, 1, 1), QTime(0, 0));
const QDateTime kLongAgoEnd(QDate(2000, 12, 31), QTime(0, 0));

QDateTime thisYearStart() { return QDateTime(QDate(QDate::currentDate().year() - 1, 1, 1), QTime(0, 0)); }
QDateTime thisYearEnd() { return QDateTime(QDate(QDate::currentDate().year() + 1, 12, 31), QTime(0, 0)); }

} // namespace

class AccountingStateTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ClientFixture> f;

    AccountingNotifier& books() { return f->container->read(accountingProvider); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ClientFixture>();
        QVERIFY2(f->start(), qPrintable(f->server.log()));
        QVERIFY(await(f->container->read(authProvider)
                                   .login(LoginRequestDto{TestServer::kAdminEmail, TestServer::kDemoPassword, {}})));
    }
    void cleanup() { f.reset(); }

    void loadsKeepWhatTheyHadAndClearOldErrors()
    {
        AccountingNotifier& holder = books();
        QVERIFY(!holder.state().trialBalance);
        holder.fetchChartOfAccounts();
        QVERIFY(holder.state().isLoading);
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().chartOfAccounts.size(), size_t(20));
        QVERIFY(!holder.state().isLoading);

        holder.getTrialBalance(thisYearStart(), thisYearEnd());
        QVERIFY(settleNetwork());
        QVERIFY(holder.state().trialBalance && !holder.state().trialBalance->empty());
        const size_t lines = holder.state().trialBalance->size();

        // A failed load keeps the figures of the one before and says why.
        QVERIFY(f->server.addFault(ServerFault::answer("/api/v1/accounting/trial-balance", 503,
                                                       R"({"message":"Books are closed"})")));
        holder.getTrialBalance(kLongAgo, kLongAgoEnd);
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().error, std::optional<QString>(QStringLiteral("Books are closed")));
        QCOMPARE(holder.state().trialBalance->size(), lines);

        // A refusal below 500 is an error too, not a sheet of zeros.
        QVERIFY(f->server.addFault(ServerFault::answer("/api/v1/accounting/balance-sheet", 400,
                                                       R"({"message":"Bad date"})")));
        holder.getBalanceSheet(thisYearEnd());
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().error, std::optional<QString>(QStringLiteral("Bad date")));
        QVERIFY(!holder.state().balanceSheet);

        // Any later load that works leaves no error; an empty period is an empty list, not none.
        holder.getTrialBalance(kLongAgo, kLongAgoEnd);
        QVERIFY(settleNetwork());
        QVERIFY(!holder.state().error);
        QVERIFY(holder.state().trialBalance && holder.state().trialBalance->empty());
    }

    // The older of two trial balances answers last: it is dropped, and the flag stays up until it ends.
    void newestLoadOfAKindWins()
    {
        AccountingNotifier& holder = books();
        ServerFault slow;
        slow.path = QStringLiteral("/api/v1/accounting/trial-balance");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 500;
        QVERIFY(f->server.addFault(slow));
        struct Seen {
            bool loading;
            std::optional<size_t> lines;
        };
        QList<Seen> seen;
        connect(&holder, &StateNotifierBase::changed, this, [&] {
            const auto& s = holder.state();
            seen.append({s.isLoading, s.trialBalance ? std::optional(s.trialBalance->size()) : std::nullopt});
        });
        holder.getTrialBalance(thisYearStart(), thisYearEnd()); // slow, and would have lines
        holder.getTrialBalance(kLongAgo, kLongAgoEnd);          // quick and empty
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().trialBalance->size(), size_t(0));
        QVERIFY(!holder.state().isLoading);
        // The quick reply was applied while the slow load still ran.
        const auto applied = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.lines.has_value(); });
        QVERIFY(applied != seen.end());
        QVERIFY(applied->loading);
    }

    // Two workspace tabs, each with its trial balance: the first tab's period keeps its own figures after
    // the second tab loads another period.
    void eachTabShowsTheFiguresOfItsOwnPeriod()
    {
        ProviderContainer firstTab({}, f->container.get(), Lifetime::perTab);
        ProviderContainer secondTab({}, f->container.get(), Lifetime::perTab);
        QVERIFY(&firstTab.read(accountingReportsProvider) != &secondTab.read(accountingReportsProvider));
        QVERIFY(f->server.addFault(ServerFault::answer(
            "/api/v1/accounting/trial-balance", 200,
            R"({"entries":[{"code":"NOV-1","accountName":"November cash","accountGroup":"Assets","debitBalance":11,"creditBalance":0}]})",
            {}, "application/json")));
        TrialBalanceScreen first(firstTab);
        first.show();
        QVERIFY(settleNetwork());
        const auto* firstTable = first.findChild<TextTableView*>(QStringLiteral("trialBalanceTable"));
        QCOMPARE(firstTable->model()->index(0, 0).data().toString(), QStringLiteral("NOV-1"));
        const QString firstRange = first.dateButton()->text();

        TrialBalanceScreen second(secondTab);
        second.setRange(QDate(2000, 1, 1), QDate(2000, 12, 31));
        second.show();
        QVERIFY(settleNetwork());
        QVERIFY(second.findChild<TextTableView*>(QStringLiteral("trialBalanceTable"))->model()->index(0, 0).data().toString()
                != QStringLiteral("NOV-1"));
        QCOMPARE(firstTable->model()->rowCount(), 2); // its line and the total
        QCOMPARE(firstTable->model()->index(0, 0).data().toString(), QStringLiteral("NOV-1"));
        QCOMPARE(first.dateButton()->text(), firstRange);
    }

    // After signing in to another server the books are read from that one.
    void followsTheServerSignedInTo()
    {
        books().fetchChartOfAccounts();
        QVERIFY(settleNetwork());
        TestServer other;
        QVERIFY(other.start());
        const QString token = other.accessToken(TestServer::kAdminEmail);
        f->apiConfig().setAuthenticated(other.baseUrlText(), token);
        QVERIFY(f->server.clearRequestCounts());
        books().fetchChartOfAccounts();
        QVERIFY(settleNetwork());
        QCOMPARE(other.requestCount("/api/v1/accounting/chart-of-accounts"), 1);
        QCOMPARE(f->server.requestCount("/api/v1/accounting/chart-of-accounts"), 0);
        QCOMPARE(books().state().chartOfAccounts.size(), size_t(20));
    }
};

QTEST_MAIN(AccountingStateTest)
#include "tst_accounting_state.moc"
