// The stand-in server's books, through the client's service: the chart and its seed, the voucher rules
// (balance in paise, known accounts, amounts above zero), numbering per voucher type, reversal, and the
// day book, statements and ledger computed from the postings.

#include "core/server_app.h"
#include "features/accounting/services/accounting_service.h"
#include "services/api_client.h"
#include "support/await.h"

#include <QCoro/QCoroTask>

#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace kelvora;
using kelvora::testing::await;

namespace {

// Waits for a call that has to succeed and hands back its value. A failure ends the whole program
// through qFatal, with the failure's message, so a test that expects a refusal awaits the call
// itself and looks at the Result.
template <class T>
T take(QCoro::Task<Result<T>> task)
{
    Result<T> result = await(std::move(task));
    if (result.isFailure())
        qFatal("call failed: %s", qPrintable(result.failure().message));
    return result.data();
}

// A voucher line as the tests write it, with an account code where the request needs an id;
// voucher() does the exchange.
struct Line {
    const char* code;
    const char* side;
    double amount;
};

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one server and one
// database. Later tests count on the accounts, voucher numbers and balances that earlier ones
// left, so a slot can't be moved, or run without those before it.
class AccountingBooks : public QObject {
    Q_OBJECT

private:
    // Declared before the server, so it is destroyed after it and the folder outlives the database
    // in it.
    QTemporaryDir dir;
    std::unique_ptr<server::ServerApp> app;
    // Empty until the sign-in in initTestCase. The session's callback reads this member when it is
    // called, so the client can be built before there is a token.
    QString token;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<AccountingService> books;
    // Accounts by code, filled by the seeding test and added to when one is created. Later tests
    // look ids up with at(), which throws if the code was never put in.
    std::map<QString, AccountDto> byCode;
    // Both moments lie inside the day rather than at midnight, so the day book and the balance
    // sheet have to go by the day and not by the instant.
    const QDateTime march5 = QDateTime(QDate(2025, 3, 5), QTime(11, 0));
    const QDateTime march9 = QDateTime(QDate(2025, 3, 9), QTime(16, 30));

    // Builds a request without sending it. A code missing from byCode goes out unchanged as the
    // account id, which is how "nowhere" gets to the server and into its refusal.
    CreateJournalEntryRequest voucher(const char* type, const QDateTime& date, std::initializer_list<Line> lines)
    {
        CreateJournalEntryRequest request{type, date, QStringLiteral("test"), {}};
        for (const Line& line : lines) {
            const auto it = byCode.find(QString::fromLatin1(line.code));
            request.lines.push_back({it == byCode.end() ? QString::fromLatin1(line.code) : it->second.id,
                                     line.side, line.amount});
        }
        return request;
    }

    // Keeps the Result whole, unlike take(), so that a refusal's message and status can be
    // compared.
    Result<JournalEntryDto> post(const CreateJournalEntryRequest& request)
    {
        return await(books->createJournalEntry(request));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The test signs in with an account it never creates, so the account has to come with the
        // demo data.
        app = std::make_unique<server::ServerApp>(dir.filePath("server.db"), server::ServerOptions{.demo = true});
        // Port 0 lets the system pick a free one, so runs side by side don't collide; the number
        // returned goes into the base URL.
        const quint16 port = app->listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        ApiClient::Options options;
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        ApiClient::Session session;
        session.accessToken = [this] { return token; };
        api = std::make_unique<ApiClient>(options, session);
        // The hospital tenant has no books yet.
        const ApiResponse signIn = await(api->post(
            "/api/auth/login", json{{"email", "admin@carewell.test"}, {"password", "Demo@1234"}, {"subdomain", ""}}));
        token = readString(signIn.data, "accessToken");
        // When a check fails in initTestCase, Qt Test runs none of the test functions, so they can
        // take a signed-in client for granted.
        QVERIFY(!token.isEmpty());
        books = std::make_unique<AccountingService>(*api);
    }

    // Seeds twice on purpose: the second call must succeed as well and add nothing, leaving 20
    // accounts and not 40.
    void seedingGivesTheStartingChartOnce()
    {
        QVERIFY(take(books->getChartOfAccounts()).empty());
        QVERIFY(await(books->seedAccounts()).isSuccess());
        QVERIFY(await(books->seedAccounts()).isSuccess());
        const std::vector<AccountDto> chart = take(books->getChartOfAccounts());
        QCOMPARE(chart.size(), size_t(20));
        for (const AccountDto& account : chart)
            byCode[account.code] = account;
        QCOMPARE(byCode.at("1001").name, QStringLiteral("Cash"));
        QCOMPARE(byCode.at("1002").name, QStringLiteral("Bank"));
        // A set, so neither the order of the accounts nor how many share a type matters, only that
        // these seven types occur and no others.
        QSet<QString> types;
        for (const AccountDto& account : chart)
            types << account.accountType;
        // Cash and bank accounts have types of their own, what a contra voucher chooses between.
        QCOMPARE(types, (QSet<QString>{"Asset", "Cash", "Bank", "Liability", "Equity", "Income", "Expense"}));
    }

    // Adds the 21st account, then tries its code again under another name. The refusal must name
    // the code, and the count must stay at 20 + 1.
    void newAccountsAndTakenCodes()
    {
        const AccountDto partner = take(books->createAccount({"capital", std::nullopt, "3005", "Partner", "Equity"}));
        QCOMPARE(partner.code, QStringLiteral("3005"));
        QVERIFY(!partner.parentAccountId);
        byCode[partner.code] = partner;
        const Result<AccountDto> again = await(books->createAccount({"capital", std::nullopt, "3005", "Other", "Equity"}));
        QVERIFY(again.isFailure());
        QCOMPARE(again.failure().statusCode, 409);
        QVERIFY(again.failure().message.contains("3005"));
        QCOMPARE(take(books->getChartOfAccounts()).size(), size_t(21));
    }

    // The number in each row is a position in the array in refusedVouchers(), so rows and array
    // have to be changed together.
    void refusedVouchers_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        QTest::newRow("one line") << 0 << "Voucher is not balanced";
        // 100.01 against 100 is 10001 against 10000 paise, the smallest difference there can be.
        QTest::newRow("a paisa apart") << 1 << "Voucher is not balanced";
        QTest::newRow("unknown account") << 2 << "Unknown account: nowhere";
        QTest::newRow("zero amount") << 3 << "Line amounts must be above zero";
        // -50 on both sides balances, so only the rule on each line's amount can refuse it.
        QTest::newRow("negative amounts that cancel") << 4 << "Line amounts must be above zero";
        QTest::newRow("unknown type") << 5 << "Unknown voucher type";
    }

    // The refusals must use up no number either: the next test expects its first journal voucher
    // to be JV-0001.
    void refusedVouchers()
    {
        QFETCH(int, which);
        QFETCH(QString, message);
        // All six are built for every row and one is posted. Apart from the first two, each
        // balances, so the refusal has to come from the one thing wrong with it.
        const CreateJournalEntryRequest requests[] = {
            voucher("Journal", march5, {{"1001", "Dr", 100}}),
            voucher("Journal", march5, {{"1001", "Dr", 100.01}, {"4001", "Cr", 100}}),
            voucher("Journal", march5, {{"nowhere", "Dr", 100}, {"4001", "Cr", 100}}),
            voucher("Journal", march5, {{"1001", "Dr", 0}, {"4001", "Cr", 0}}),
            voucher("Journal", march5, {{"1001", "Dr", -50}, {"4001", "Cr", -50}}),
            voucher("Memo", march5, {{"1001", "Dr", 100}, {"4001", "Cr", 100}}),
        };
        const Result<JournalEntryDto> result = post(requests[which]);
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().message, message);
        QCOMPARE(result.failure().statusCode, 400);
    }

    // Numbered per type; sums compared in paise, so 0.1 + 0.2 against 0.3 balances. Then every figure
    // follows from these postings.
    void postingsAndWhatFollows()
    {
        const JournalEntryDto capital =
            take(books->createJournalEntry(voucher("Journal", march5, {{"1002", "Dr", 100000}, {"3001", "Cr", 100000}})));
        QCOMPARE(capital.voucherNumber, QStringLiteral("JV-0001"));
        // The request named the account only by its id; the reply adds the name, and the debit
        // line is still the first.
        QCOMPARE(capital.lines.at(0).accountName, QStringLiteral("Bank"));
        // As doubles, 0.1 + 0.2 comes to slightly more than 0.3; in paise it is 10 + 20 = 30.
        const JournalEntryDto sale = take(books->createJournalEntry(
            voucher("Receipt", march5, {{"1001", "Dr", 0.1}, {"1001", "Dr", 0.2}, {"4001", "Cr", 0.3}})));
        QCOMPARE(sale.voucherNumber, QStringLiteral("RV-0001"));
        // The second receipt gets 0002, and the payment after it starts at 0001 in a series of its
        // own.
        QCOMPARE(take(books->createJournalEntry(voucher("Receipt", march9, {{"1001", "Dr", 5000}, {"4001", "Cr", 5000}})))
                     .voucherNumber,
                 QStringLiteral("RV-0002"));
        QCOMPARE(take(books->createJournalEntry(voucher("Payment", march9, {{"5100", "Dr", 1200.5}, {"1002", "Cr", 1200.5}})))
                     .voucherNumber,
                 QStringLiteral("PV-0001"));
        // Moves 300 from bank to cash, so it changes both balances but neither income nor
        // expenses.
        QCOMPARE(take(books->createJournalEntry(voucher("Journal", march9, {{"1001", "Dr", 300}, {"1002", "Cr", 300}})))
                     .voucherNumber,
                 QStringLiteral("JV-0002"));

        // The day book by local day, with totals.
        const auto day5 = take(books->getDaybook(QDateTime(QDate(2025, 3, 5), QTime(23, 0))));
        // The two postings of 11:00 are found though the day was asked for at 23:00, and they come
        // in the order they were posted.
        QCOMPARE(day5.size(), size_t(2));
        QCOMPARE(day5[1].debitTotal, 0.3);
        QCOMPARE(day5[1].creditTotal, 0.3);
        // Empty although there are postings on the 9th: the day book covers the one day, not
        // everything from it onwards.
        QCOMPARE(take(books->getDaybook(QDateTime(QDate(2025, 3, 6), QTime(0, 0)))).size(), size_t(0));

        // The trial balance of the period balances.
        const QDateTime from(QDate(2025, 3, 1), QTime(0, 0)), to(QDate(2025, 3, 31), QTime(0, 0));
        double debits = 0, credits = 0;
        for (const TrialBalanceLineDto& line : take(books->getTrialBalance(from, to))) {
            debits += line.debitBalance;
            credits += line.creditBalance;
        }
        // Net balances, not sums of postings: cash 5300.3, bank 98499.5 and expenses 1200.5 make
        // 105000.3, while the debits posted add up to 106500.8. On the other side stand capital
        // 100000 and income 5000.3. QCOMPARE allows doubles a tiny relative difference, so the
        // rounding in the sums does no harm.
        QCOMPARE(debits, 105000.3);
        QCOMPARE(credits, 105000.3);

        const ProfitLossDto pl = take(books->getProfitLoss(from, to));
        QCOMPARE(pl.totalIncome, 5000.3);
        QCOMPARE(pl.totalExpenses, 1200.5);
        QCOMPARE(pl.netProfitOrLoss, 3799.8);

        // Only what was posted by the 5th.
        const BalanceSheetDto on5 = take(books->getBalanceSheet(QDateTime(QDate(2025, 3, 5), QTime(0, 0))));
        // Asked for at midnight, yet it includes what was posted at 11:00 that day: 100000 in the
        // bank and 0.3 in cash.
        QCOMPARE(on5.totalAssets, 100000.3);
        // No closing voucher is posted, so the sale's 0.3 shows up as retained earnings beside the
        // capital of 100000.
        QCOMPARE(on5.totalEquity + on5.totalLiabilities + on5.retainedEarnings, 100000.3);
        const BalanceSheetDto sheet = take(books->getBalanceSheet(to));
        // Both sides are 103799.8: cash 5300.3 and bank 98499.5 against capital 100000 and the
        // profit of 3799.8.
        QCOMPARE(sheet.totalAssets, sheet.totalLiabilities + sheet.totalEquity + sheet.retainedEarnings);
        QCOMPARE(sheet.retainedEarnings, 3799.8);

        // The bank's ledger from the 9th: what came before is the opening balance.
        const GeneralLedgerDto bank = take(books->getGeneralLedger(byCode.at("1002").id, march9, std::nullopt));
        QCOMPARE(bank.accountName, QStringLiteral("Bank"));
        // The start is the very moment of the postings on the 9th, and they count as entries, so
        // only the capital is in the opening balance.
        QCOMPARE(bank.openingBalance, 100000.0);
        QCOMPARE(bank.entries.size(), size_t(2));
        QCOMPARE(bank.entries[0].credit, 1200.5);
        // The balance runs from line to line: 100000 - 1200.5 = 98799.5, then - 300 = 98499.5.
        QCOMPARE(bank.entries[1].balance, 98499.5);
        QCOMPARE(bank.closingBalance, 98499.5);
        // Without dates the capital voucher is an entry too, the third.
        QCOMPARE(take(books->getGeneralLedger(byCode.at("1002").id, std::nullopt, std::nullopt)).entries.size(),
                 size_t(3));
    }

    void reversingOnce()
    {
        const JournalEntryDto rent =
            take(books->createJournalEntry(voucher("Payment", march9, {{"5200", "Dr", 700}, {"1001", "Cr", 700}})));
        const json reversal = take(books->reverseVoucher(rent.id));
        QCOMPARE(readString(reversal, "voucherType"), QStringLiteral("Reversal"));
        // The reversal keeps the order of the lines and swaps their sides, so the first line, a
        // debit before, is now a credit.
        QCOMPARE(readString(reversal["lines"][0], "entryType"), QStringLiteral("Cr"));
        const Result<json> again = await(books->reverseVoucher(rent.id));
        QVERIFY(again.isFailure());
        // A second reversal would take the account to -700, so it is refused as a conflict.
        QCOMPARE(again.failure().statusCode, 409);
        const Result<json> unknown = await(books->reverseVoucher(QStringLiteral("missing")));
        QCOMPARE(unknown.failure().statusCode, 404);
        // Salaries are back to nothing.
        const GeneralLedgerDto salaries = take(books->getGeneralLedger(byCode.at("5200").id, std::nullopt, std::nullopt));
        // 700 less 700. It also shows that the refused second attempt posted nothing.
        QCOMPARE(salaries.closingBalance, 0.0);
    }

    // Contra vouchers and expenses are vouchers of the books: refused when they name no known account or
    // category or carry no amount above zero, and the statements stay balanced after them.
    void contraAndExpenses()
    {
        const QString cash = byCode.at("1001").id, bank = byCode.at("1002").id;
        // The amount is passed as json, so whole numbers and fractions go out just as the test
        // writes them.
        const auto contra = [&](QString from, QString to, json amount) {
            return await(books->recordContra(
                json{{"fromAccountId", from.toStdString()}, {"toAccountId", to.toStdString()}, {"amount", amount},
                     {"narration", "Deposit"}}));
        };
        QCOMPARE(contra(cash, cash, 10).failure().statusCode, 400);
        QCOMPARE(contra(cash, QStringLiteral("missing"), 10).failure().statusCode, 400);
        QCOMPARE(contra(cash, bank, 0).failure().statusCode, 400);
        QCOMPARE(contra(cash, bank, -5).failure().statusCode, 400);
        const Result<json> deposit = contra(cash, bank, 250.5);
        QVERIFY(deposit.isSuccess());
        // Still the first number, so the four refusals above used none.
        QCOMPARE(readString(deposit.data(), "voucherNumber"), QStringLiteral("CV-0001"));
        QCOMPARE(readString(deposit.data()["lines"][0], "accountId"), bank); // Dr the account it went to

        const json category = take(books->createExpenseCategory(
            json{{"name", "Electricity"}, {"description", ""}, {"accountId", byCode.at("5300").id.toStdString()}}));
        const std::vector<json> categories = take(books->getExpenseCategories());
        QCOMPARE(categories.size(), size_t(1));
        QCOMPARE(readString(categories[0], "accountCode"), QStringLiteral("5300"));
        // The date is text here because the body is put together by hand, without a request type
        // to format it.
        const auto expense = [&](QString categoryId, json amount, const char* mode) {
            return await(books->recordExpense(json{{"categoryId", categoryId.toStdString()},
                                                   {"amount", amount},
                                                   {"description", "Power"},
                                                   {"expenseDate", "2025-03-09T00:00:00.000"},
                                                   {"paymentMode", mode}}));
        };
        const QString categoryId = readString(category, "id");
        QCOMPARE(expense(QStringLiteral("missing"), 100, "Cash").failure().statusCode, 400);
        QCOMPARE(expense(categoryId, 0, "Cash").failure().statusCode, 400);
        // The first accepted expense, so it gets EXP-0001 after two refusals.
        const Result<json> paid = expense(categoryId, 999.99, "UPI");
        QVERIFY(paid.isSuccess());
        QCOMPARE(readString(paid.data(), "voucherNumber"), QStringLiteral("EXP-0001"));
        QCOMPARE(readString(paid.data()["lines"][1], "accountId"), bank); // not cash: from the bank

        double debits = 0, credits = 0;
        // No dates means the whole of the books. The contra request carries no date of its own, so
        // a fixed period might leave it out.
        for (const TrialBalanceLineDto& line : take(books->getTrialBalance({}, {}))) {
            debits += line.debitBalance;
            credits += line.creditBalance;
        }
        // By now many amounts have been added up, so both sums are rounded to whole paise before
        // comparing; 999.99 counts as 99999.
        QCOMPARE(qRound64(debits * 100), qRound64(credits * 100));
        const BalanceSheetDto sheet = take(books->getBalanceSheet(QDateTime(QDate(2025, 12, 31), QTime())));
        QCOMPARE(qRound64(sheet.totalAssets * 100),
                 qRound64((sheet.totalLiabilities + sheet.totalEquity + sheet.retainedEarnings) * 100));
    }
};

// Gives the test a QCoreApplication, whose event loop the client and the server in this process
// need, without needing a display.
QTEST_GUILESS_MAIN(AccountingBooks)
#include "tst_accounting_books.moc"
