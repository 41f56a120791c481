// A document is never stored without its voucher, and no voucher stands on a document the books do not
// hold. A posting that does not balance (or takes a line below 0, or an account the chart lacks) fails
// the request with everything it did rolled back, and its answer says so; a document of 0, or one out of
// the books, posts nothing and is stored. An estimate is not in the books: it takes no payment and no
// credit note, and a sale with either on it is not made one. After every step the day book balances and
// the receivables and payables are what the customers and suppliers owe by their lists.

#include "core/document_store.h"
#include "core/http_server.h"
#include "core/router.h"
#include "core/server_app.h"
#include "routes/accounting_postings.h"
#include "support/json_fields.h"
#include "support/signed_in_server.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using kelvora::testing::SignedInServer;
using json = nlohmann::ordered_json;
using kelvora::testing::number;
using kelvora::testing::paise;
using kelvora::testing::qtext;
using Lines = std::vector<kelvora::server::BookLine>;

namespace {

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// Documents that post nothing (of 0, or out of the books) or post in balance, through their routes.
enum class Legit { zeroGstSale, discountedInFull, freeGoodsOnly, estimate, freeGoodsReturned, assetAtItsSalvage };

const QString kBooksNotPosted = QStringLiteral("The books could not be posted, so nothing was saved: ");

} // namespace

Q_DECLARE_METATYPE(Legit)
Q_DECLARE_METATYPE(Lines)

class ServerSaleBooks : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    int batches = 0;
    SignedInServer::Gaps gapsAtStart;

    // A server of this process with a route of its own that stores a document in `probeCollection` and
    // posts `probeLines` as its voucher, both in one transaction, as the document routes do.
    QTemporaryDir dir;
    std::unique_ptr<kelvora::server::ServerApp> app;
    const QString tenant = QStringLiteral("probe-books");
    QString probeCollection, probeSource;
    Lines probeLines;
    int probes = 0;

    json batch(double stock)
    {
        ++batches;
        return server.stripBatch(QStringLiteral("Sale Books Tablet %1").arg(batches), QStringLiteral("SB%1").arg(batches), stock);
    }

    static json saleLine(const json& medicine, double quantity, double price = 10.0, double gst = 12.0)
    {
        return json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]}, {"quantity", quantity},
                    {"freeQuantity", 0.0}, {"unitPrice", price}, {"gstPercent", gst}, {"saleUnit", "Strip"}};
    }

    static json saleBody(json lines, const char* mode = "Cash", const json& customer = nullptr)
    {
        json body{{"paymentMode", mode}, {"invoiceDate", now().toStdString()}, {"items", std::move(lines)}};
        if (!customer.is_null())
            body["customerId"] = customer["id"];
        if (std::string(mode) == "Credit")
            body["amountReceived"] = 0.0;
        return body;
    }

    static json returnBody(const json& invoice, const json& medicine, double quantity)
    {
        return json{{"originalInvoiceId", invoice["id"]}, {"reason", "Damaged strip"},
                    {"items", json::array({json{{"medicineId", medicine["id"]}, {"quantityToReturn", quantity},
                                                {"freeQuantityToReturn", 0.0}}})}};
    }

    size_t vouchersToday()
    {
        return server.ok("GET", QStringLiteral("/api/v1/accounting/daybook?date=%1").arg(today())).size();
    }

    void booksAgreeWithTheLists()
    {
        const SignedInServer::Gaps now = server.gaps();
        QCOMPARE(now.unbalanced, qint64(0));
        QCOMPARE(now.receivables, gapsAtStart.receivables);
        QCOMPARE(now.payables, gapsAtStart.payables);
    }

    // What a refused payment or note on an invoice must leave as it was.
    struct Kept {
        json invoice;
        std::map<std::string, qint64> books;
        size_t creditNotes = 0, vouchers = 0;
        double stock = 0;
        bool operator==(const Kept&) const = default;
    };

    Kept kept(const json& invoice, const json& medicine)
    {
        return Kept{server.ok("GET", "/api/invoice/" + qtext(invoice, "id")), server.postedBalances(),
                    server.ok("GET", QStringLiteral("/api/return?pageSize=500")).size(), vouchersToday(),
                    number(server.ok("GET", "/api/medicine/" + qtext(medicine, "id")), "stockQuantity")};
    }

    // The probe's voucher, as the books keep it; null when there is none.
    json probeVoucher()
    {
        const auto found = kelvora::server::documentVouchers(app->context(), tenant, probeSource);
        return found.empty() ? json() : found.front();
    }

    kelvora::server::Response probe(const Lines& lines)
    {
        probeLines = lines;
        kelvora::server::Request request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/__probe/post");
        request.segments = kelvora::server::splitPath(request.path.toUtf8());
        return app->http().dispatch(request);
    }

    static json answer(const kelvora::server::Response& reply)
    {
        return json::parse(reply.body.constBegin(), reply.body.constEnd(), nullptr, false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        QVERIFY(server.gaps() == SignedInServer::Gaps{});

        QVERIFY(dir.isValid());
        app = std::make_unique<kelvora::server::ServerApp>(dir.filePath("server.db"), kelvora::server::ServerOptions{});
        using namespace kelvora::server;
        // The probe stores its document and posts it with no transaction of its own: the one the
        // dispatcher runs every request in takes back both when the posting fails.
        app->router().post(QStringLiteral("/__probe/post"), Access::Public, BodyRule::none(), [this](Request&) {
            ServerContext& ctx = app->context();
            ctx.store.insert(tenant, probeCollection, json{{"probe", probes}});
            postDocument(ctx, tenant, probeSource, QStringLiteral("Sales"), now(), QStringLiteral("Probe sale"), probeLines);
            return Response::ofJson(json{{"stored", true}}, 201);
        });
    }

    void init() { gapsAtStart = server.gaps(); }

    // A voucher that balances replaces the document's voucher (keeping its number), lines of 0 left out;
    // one with nothing left to post removes it. One that does not balance, takes a line below 0 or an
    // account the chart lacks fails the request: 500 with the reason, the document not stored (nor the
    // table it was the first of), the voucher it had before as it was; and the next request is served.
    void aVoucherThatCannotBePostedFailsItsDocument_data()
    {
        using kelvora::server::BookLine;
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<int>("postedLines"); // of the voucher afterwards; -1 when the request fails
        QTest::addColumn<QString>("reason");  // of the failure, after kBooksNotPosted
        QTest::newRow("balanced, with lines of 0")
            << Lines{{"1001", true, 11200}, {"1100", true, 0}, {"4001", false, 10000}, {"2110", false, 600}, {"2120", false, 600}}
            << 4 << QString();
        QTest::newRow("nothing to post") << Lines{{"1001", true, 0}, {"4001", false, 0}} << 0 << QString();
        QTest::newRow("no lines at all") << Lines{} << 0 << QString();
        // A sale of 10.00 at -12 % GST as it was stored: 8.80 taken, the GST below 0.
        QTest::newRow("a GST line below 0")
            << Lines{{"1001", true, 880}, {"4001", false, 1000}, {"2110", false, -60}, {"2120", false, -60}} << -1
            << QStringLiteral("Probe sale would post a credit of -0.60 to 2110 Output CGST");
        QTest::newRow("debits short of the credits")
            << Lines{{"1001", true, 880}, {"4001", false, 1000}} << -1
            << QStringLiteral("the debits of Probe sale (8.80) and its credits (10.00) do not agree");
        QTest::newRow("one line") << Lines{{"1100", true, 500}, {"4001", false, 0}} << -1
                                  << QStringLiteral("the debits of Probe sale (5.00) and its credits (0.00) do not agree");
        QTest::newRow("an account the chart lacks") << Lines{{"1001", true, 500}, {"9999", false, 500}} << -1
                                                    << QStringLiteral("Probe sale posts to account 9999, which the chart of accounts does not have");
    }

    void aVoucherThatCannotBePostedFailsItsDocument()
    {
        QFETCH(Lines, lines);
        QFETCH(int, postedLines);
        QFETCH(QString, reason);
        ++probes;
        probeSource = QStringLiteral("probe:%1").arg(probes);
        probeCollection = QStringLiteral("probeDocuments%1").arg(probes); // a table the request makes
        kelvora::server::ServerContext& ctx = app->context();
        kelvora::server::postDocument(ctx, tenant, probeSource, QStringLiteral("Sales"), now(), QStringLiteral("Probe sale"),
                                      {{"1001", true, 2240}, {"4001", false, 2000}, {"2110", false, 120}, {"2120", false, 120}});
        const json before = probeVoucher();
        QVERIFY(!before.is_null());

        const kelvora::server::Response reply = probe(lines);
        if (postedLines < 0) {
            QCOMPARE(reply.status, 500);
            QCOMPARE(QString::fromStdString(answer(reply).value("message", "")), kBooksNotPosted + reason);
            QVERIFY2(probeVoucher() == before, probeVoucher().dump().c_str());
            // The document went with its voucher; its collection, first made by the failed request, takes
            // the next document.
            QCOMPARE(probe(Lines{{"1001", true, 100}, {"4001", false, 100}}).status, 201);
            QCOMPARE(ctx.store.list(tenant, probeCollection).total, qint64(1));
            return;
        }
        QCOMPARE(reply.status, 201);
        QCOMPARE(ctx.store.list(tenant, probeCollection).total, qint64(1));
        const json after = probeVoucher();
        if (postedLines == 0) {
            QVERIFY(after.is_null());
            return;
        }
        QCOMPARE(after.value("voucherNumber", ""), before.value("voucherNumber", ""));
        QCOMPARE(after["lines"].size(), size_t(postedLines));
    }

    // A transaction inside another that fails takes back what it wrote and no more: the one outside
    // keeps what it wrote before and after, and commits it.
    void aFailedInnerTransactionTakesBackOnlyItself()
    {
        kelvora::server::DocumentStore& store = app->context().store;
        const QString notes = QStringLiteral("savepointNotes");
        store.transaction([&] {
            store.insert(tenant, notes, json{{"note", "before"}});
            try {
                store.transaction([&] {
                    store.insert(tenant, notes, json{{"note", "inner"}});
                    store.insert(tenant, QStringLiteral("savepointOnly"), json{{"note", "a table of its own"}});
                    throw std::runtime_error("the inner step fails");
                });
            } catch (const std::runtime_error&) {
            }
            store.insert(tenant, notes, json{{"note", "after"}});
        });
        QStringList kept;
        for (const json& doc : store.list(tenant, notes).items)
            kept << QString::fromStdString(doc.value("note", ""));
        QCOMPARE(kept, (QStringList{"before", "after"}));
        QCOMPARE(store.list(tenant, QStringLiteral("savepointOnly")).total, qint64(0));
        store.insert(tenant, QStringLiteral("savepointOnly"), json{{"note", "made again"}});
        QCOMPARE(store.list(tenant, QStringLiteral("savepointOnly")).total, qint64(1));
    }

    // The documents every route posts still reach the books as before: a sale of 0 % GST in balance; a
    // sale discounted in full, one of free goods only, an estimate, a return of free goods and a month of
    // depreciation of an asset at its salvage value post nothing and are stored.
    void documentsOfNothingPostNothing_data()
    {
        QTest::addColumn<Legit>("document");
        QTest::addColumn<int>("vouchers"); // added to today's day book
        QTest::addColumn<qint64>("sales"); // the sales account's move, credit-positive, in paise
        QTest::newRow("a cash sale of 0 % GST") << Legit::zeroGstSale << 1 << qint64(2000);
        QTest::newRow("a sale discounted in full") << Legit::discountedInFull << 0 << qint64(0);
        QTest::newRow("a sale of free goods only") << Legit::freeGoodsOnly << 0 << qint64(0);
        QTest::newRow("an estimate") << Legit::estimate << 0 << qint64(0);
        QTest::newRow("a sale of free goods, returned") << Legit::freeGoodsReturned << 0 << qint64(0);
        QTest::newRow("an asset depreciated at its salvage value") << Legit::assetAtItsSalvage << 0 << qint64(0);
    }

    void documentsOfNothingPostNothing()
    {
        QFETCH(Legit, document);
        QFETCH(int, vouchers);
        QFETCH(qint64, sales);
        const json medicine = batch(10);
        QVERIFY(!medicine.is_null());
        const size_t vouchersBefore = vouchersToday();
        auto books = server.postedBalances();
        switch (document) {
        case Legit::zeroGstSale:
            QVERIFY(!server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 2, 10.0, 0.0)}))).is_null());
            break;
        case Legit::discountedInFull: {
            json line = saleLine(medicine, 2);
            line["itemDiscountPercent"] = 100.0;
            const json sale = server.ok("POST", "/api/invoice", saleBody(json::array({line}), "Credit"));
            QCOMPARE(number(sale, "totalAmount"), 0.0);
            break;
        }
        case Legit::freeGoodsOnly:
        case Legit::freeGoodsReturned: {
            json line = saleLine(medicine, 1, 0.0);
            line["freeQuantity"] = 2.0;
            const json sale = server.ok("POST", "/api/invoice", saleBody(json::array({line})));
            QVERIFY(!sale.is_null());
            if (document == Legit::freeGoodsReturned)
                QCOMPARE(number(server.ok("POST", "/api/return", returnBody(sale, medicine, 1)), "refundAmount"), 0.0);
            break;
        }
        case Legit::estimate: {
            json body = saleBody(json::array({saleLine(medicine, 2)}), "Credit");
            body["isEstimate"] = true;
            QVERIFY(!server.ok("POST", "/api/invoice", body).is_null());
            break;
        }
        case Legit::assetAtItsSalvage: {
            const json asset = server.ok("POST", "/api/v1/accounting/advanced/fixed-assets",
                                         json{{"name", "Display fridge"}, {"purchaseCost", 5000.0}, {"salvageValue", 5000.0},
                                              {"usefulLifeYears", 5}});
            QVERIFY(!asset.is_null());
            const json depreciated =
                server.ok("POST", "/api/v1/accounting/advanced/fixed-assets/" + qtext(asset, "id") + "/depreciate", nullptr, 200);
            QCOMPARE(number(depreciated, "currentBookValue"), 5000.0);
            break;
        }
        }
        QCOMPARE(vouchersToday(), vouchersBefore + vouchers);
        auto after = server.postedBalances();
        QCOMPARE(books["4001"] - after["4001"], sales);
        if (vouchers == 0)
            QVERIFY(after == books);
        booksAgreeWithTheLists();
    }

    // An estimate is not in the books: a payment recorded on it or a credit note raised against it is
    // refused, nothing changed (the receipt would take from the receivables what no customer owes there,
    // the note take back sales and GST never posted). Made a sale, it takes both.
    void anEstimateTakesNoPaymentOrCreditNote_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("on credit") << QStringLiteral("Credit");
        QTest::newRow("paid in cash") << QStringLiteral("Cash");
    }

    void anEstimateTakesNoPaymentOrCreditNote()
    {
        QFETCH(QString, mode);
        const json medicine = batch(20);
        const json customer = server.ok("POST", "/api/customer", json{{"name", QStringLiteral("Estimate Buyer %1").arg(batches).toStdString()}});
        QVERIFY(!medicine.is_null() && !customer.is_null());
        const bool credit = mode == QLatin1String("Credit");
        json body = saleBody(json::array({saleLine(medicine, 10)}), credit ? "Credit" : "Cash", customer);
        body["isEstimate"] = true;
        const json estimate = server.ok("POST", "/api/invoice", body);
        QVERIFY(!estimate.is_null());
        const QString path = "/api/invoice/" + qtext(estimate, "id");

        const Kept before = kept(estimate, medicine);
        const auto paid = server.sendJson("PUT", path + "/mark-paid", json{{"amount", 50.0}, {"paymentMode", "Cash"}});
        QCOMPARE(paid.status, 400);
        QCOMPARE(qtext(paid.json(), "message"),
                 QStringLiteral("This invoice is an estimate, which is not in the books: a payment can be recorded on it once it is made a sale"));
        const auto returned = server.sendJson("POST", "/api/return", returnBody(estimate, medicine, 2));
        QCOMPARE(returned.status, 400);
        QCOMPARE(qtext(returned.json(), "message"),
                 QStringLiteral("%1 is an estimate, which is not in the books: a credit note cannot be raised against it "
                                "(edit the estimate instead)")
                     .arg(qtext(estimate, "invoiceNumber")));
        QVERIFY(kept(estimate, medicine) == before);
        booksAgreeWithTheLists();

        body["isEstimate"] = false;
        QVERIFY(!server.ok("PUT", path, body).is_null());
        if (credit)
            QVERIFY(!server.ok("PUT", path + "/mark-paid", json{{"amount", 50.0}, {"paymentMode", "Cash"}}, 200).is_null());
        QVERIFY(!server.ok("POST", "/api/return", returnBody(estimate, medicine, 2)).is_null());
        QCOMPARE(paise(number(server.ok("GET", path), "amountRemaining")), credit ? paise(112.0 - 50.0 - 22.40) : qint64(0));
        booksAgreeWithTheLists();
    }

    // A sale with nothing received since and no notes is made an estimate as before: its voucher leaves
    // the books and its customer owes nothing for it.
    void aSaleWithNothingOnItIsMadeAnEstimate()
    {
        const json medicine = batch(200);
        const json customer = server.ok("POST", "/api/customer", json{{"name", "Estimate Later Buyer"}});
        QVERIFY(!medicine.is_null() && !customer.is_null());
        const auto books = server.postedBalances();
        json body = saleBody(json::array({saleLine(medicine, 100)}), "Credit", customer);
        const json sale = server.ok("POST", "/api/invoice", body);
        QCOMPARE(paise(number(sale, "totalAmount")), paise(1120.0));
        body["isEstimate"] = true;
        QVERIFY(!server.ok("PUT", "/api/invoice/" + qtext(sale, "id"), body).is_null());
        QVERIFY(server.postedBalances() == books);
        QCOMPARE(number(server.ok("GET", "/api/customer/" + qtext(customer, "id")), "outstandingAmount"), 0.0);
        booksAgreeWithTheLists();
    }
};

QTEST_GUILESS_MAIN(ServerSaleBooks)
#include "tst_server_sale_books.moc"
