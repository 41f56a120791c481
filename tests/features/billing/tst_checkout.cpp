/*
 * Follows a sale from the rules that can stop it to the invoice on the server and the row in the
 * local queue. The first tests call the checkout:: steps on a hand-made BillingState: schedule and
 * credit rules, invoice numbers, the lines and the request to send, stock deductions. Later ones
 * use a BillingRig, where a notifier, a local database and a test server work together, and
 * compare the invoice returned, the queued row and the stock on both sides. Faults and server
 * stops must be set up before the checkout they are meant for. An edit starts with
 * initializeFromInvoice, which notes what the invoice held, so that the next checkout books the
 * difference.
 */
#include "billing_rig.h"

#include "features/billing/logic/checkout_steps.h"
#include "models/invoice_request_dto.h"
#include "models/customer.h"
#include "support/mock_clock.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;

namespace {

// The amounts are json and not double, so that a row can pass a text or null as well as a number.
// With the defaults both are null, and a null limit means that credit is not limited.
Customer customer(const QString& name, json creditLimit = nullptr, json outstanding = nullptr)
{
    return Customer::fromJson(json{{"id", "c-1"}, {"name", ss(name)}, {"creditLimit", creditLimit}, {"outstandingAmount", outstanding}});
}

} // namespace

// A slot that needs a rig builds its own, so stock, queue and local numbering start afresh there.
// That is why T1-INV-000001 can be expected wherever a first queued sale is checked.
class CheckoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scheduleRule_data()
    {
        QTest::addColumn<QStringList>("schedules");
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<bool>("withPrescription");
        QTest::addColumn<QString>("error");
        QTest::newRow("H without customer names the H line only")
            << QStringList{"H", "General"} << false << false
            << "Schedule H Drug: A customer must be linked to bill Med m0.";
        // The message lists both medicines but names one schedule, that of the first scheduled
        // line: H1, although m1 is X.
        QTest::newRow("two scheduled, first schedule named")
            << QStringList{"H1", "X"} << false << false
            << "Schedule H1 Drug: A customer must be linked to bill Med m0, Med m1.";
        // The customer is asked for first. The missing prescription becomes the error once a
        // customer is linked.
        QTest::newRow("customer but no prescription")
            << QStringList{"H"} << true << false << "Schedule H Drug: A valid prescription must be attached to bill Med m0.";
        QTest::newRow("customer and prescription") << QStringList{"H"} << true << true << QString();
        QTest::newRow("empty schedule is unscheduled") << QStringList{""} << false << false << QString();
    }
    void scheduleRule()
    {
        QFETCH(QStringList, schedules);
        QFETCH(bool, withCustomer);
        QFETCH(bool, withPrescription);
        QFETCH(QString, error);
        std::vector<BillingItemDto> lines;
        for (int i = 0; i < schedules.size(); ++i) {
            // The line's position gives its id, and the names in the messages, Med m0 and Med m1,
            // follow from that.
            lines.push_back(stripLine(QStringLiteral("m%1").arg(i), 1, 10));
            lines.back().schedule = schedules[i];
        }
        BillingState state = stateWith(lines);
        if (withCustomer)
            state.selectedCustomer = customer(QStringLiteral("Asha"));
        if (withPrescription)
            state.prescriptionIds = {QStringLiteral("rx-1")};
        QCOMPARE(checkout::scheduleError(state).value_or(QString()), error);
    }

    void creditRule_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<double>("received");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("unpaid");
        // grand total 1500 against outstanding 9000
        QTest::newRow("reaching the limit exactly") << "Credit" << QByteArray("10000") << 500.0 << false << 0.0;
        // Unpaid is 1500 - 400 = 1100, and with 9000 outstanding that makes 10100, over the limit
        // of 10000. With 500 received the sum is exactly 10000, which still passes.
        QTest::newRow("over by 100") << "credit" << QByteArray("10000") << 400.0 << true << 1100.0;
        QTest::newRow("any capitals") << "CREDIT" << QByteArray("10000") << 400.0 << true << 1100.0;
        QTest::newRow("cash is never checked") << "Cash" << QByteArray("10000") << 0.0 << false << 0.0;
        QTest::newRow("limit 0 is no limit") << "Credit" << QByteArray("0") << 0.0 << false << 0.0;
        QTest::newRow("no limit") << "Credit" << QByteArray("null") << 0.0 << false << 0.0;
        QTest::newRow("limit as text is a limit") << "Credit" << QByteArray("\"10000\"") << 400.0 << true << 1100.0;
        // An unreadable limit becomes 0, and 0 counts as no limit, so the sale goes through
        // instead of being refused.
        QTest::newRow("text that is no number is a limit of 0") << "Credit" << QByteArray("\"lots\"") << 0.0 << false << 0.0;
        // 2000 received for 1500 leaves nothing unpaid, and 9000 outstanding against a limit of
        // 9000 is not over it.
        QTest::newRow("received more than the total") << "Credit" << QByteArray("9000") << 2000.0 << false << 0.0;
    }
    void creditRule()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, limit);
        QFETCH(double, received);
        QFETCH(bool, refused);
        QFETCH(double, unpaid);
        // Filled by hand and not through stateWith, so that grandTotal stays at the 1500 given
        // here and does not follow from the one line in the cart.
        BillingState state;
        state.cart.push_back(stripLine(QStringLiteral("m1"), 1, 10));
        state.grandTotal = 1500;
        state.amountReceived = received;
        state.paymentMode = mode;
        state.selectedCustomer = customer(QStringLiteral("Ravi | Sons"), json::parse(limit.toStdString()), 9000);
        const auto refusal = checkout::creditLimitRefusal(state);
        QCOMPARE(refusal.has_value(), refused);
        if (refused) {
            // The fields are name, limit, outstanding and unpaid. The name contains the character
            // that separates the parts of the text form, and the record keeps it whole.
            QCOMPARE(*refusal, (CreditLimitRefusal{QStringLiteral("Ravi | Sons"), 10000, 9000, unpaid}));
        }
    }

    // What the screens read from a reported error: the record, or the "CREDIT_LIMIT|" text.
    void reportedCreditRefusal_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("limit");
        // The record is enough on its own: the message has no CREDIT_LIMIT prefix, yet the dialog
        // opens with the record's limit of 5000.
        QTest::newRow("record beside the message") << "Credit limit exceeded for Ravi" << true << true << false << 5000.0;
        // After the prefix come the name, the limit, the outstanding and the unpaid amount, so the
        // limit is the third part, 8000.
        QTest::newRow("text with five parts") << "CREDIT_LIMIT|Ravi|8000.00|7900.00|150.00" << false << true << false << 8000.0;
        QTest::newRow("unreadable amount is 0") << "CREDIT_LIMIT|Ravi|lots|7900.00|150.00" << false << true << false << 0.0;
        // With a part missing there is no refusal to show in a dialog. The prefix still marks the
        // text as a credit refusal, so it is not shown as an ordinary error either.
        QTest::newRow("text with four parts: nothing") << "CREDIT_LIMIT|Ravi|8000.00|7900.00" << false << false << false << 0.0;
        QTest::newRow("any other error is shown") << "Out of stock" << false << false << true << 0.0;
    }
    void reportedCreditRefusal()
    {
        QFETCH(QString, error);
        QFETCH(bool, withRecord);
        QFETCH(bool, dialog);
        QFETCH(bool, shown);
        QFETCH(double, limit);
        BillingState state;
        state.error = error;
        if (withRecord)
            state.creditLimitRefusal = CreditLimitRefusal{QStringLiteral("Ravi"), 5000, 4900, 200};
        const auto refusal = checkout::reportedCreditRefusal(state);
        QCOMPARE(refusal.has_value(), dialog);
        if (refusal) {
            QCOMPARE(refusal->customerName, QStringLiteral("Ravi"));
            QCOMPARE(refusal->creditLimit, limit);
        }
        // An error is shown as plain text when there is no refusal to read and the text does not
        // carry the credit prefix; both conditions are needed because of the text with four parts.
        QCOMPARE(!refusal && !checkout::isCreditLimitText(error), shown);
    }

    void localInvoiceNumbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("number");
        // The column is qint64 and a bare 1 would be an int, which Qt Test does not accept for it,
        // hence the casts.
        QTest::newRow("first") << "T1" << qint64(1) << "T1-INV-000001";
        QTest::newRow("T2 42") << "T2" << qint64(42) << "T2-INV-000042";
        // Six digits are a minimum width. A longer number is not cut, so numbers stay distinct
        // beyond 999999.
        QTest::newRow("seven digits written whole") << "T1" << qint64(1234567) << "T1-INV-1234567";
    }
    void localInvoiceNumbers()
    {
        QFETCH(QString, prefix);
        QFETCH(qint64, sequence);
        QFETCH(QString, number);
        QCOMPARE(checkout::localInvoiceNumber(prefix, sequence), number);
    }

    void billDiscountStandsInForMissingLinePercents()
    {
        BillingItemDto plain = stripLine(QStringLiteral("m1"), 1, 10);
        BillingItemDto own = stripLine(QStringLiteral("m2"), 1, 10);
        own.itemDiscountPercent = 8;
        BillingState state = cart::setDiscountPercent(stateWith({plain, own}), 5);
        // The line without a percent is sent with the bill's 5, while the line with its own 8
        // keeps it.
        const auto lines = checkout::linesToSend(state);
        QCOMPARE(lines[0].itemDiscountPercent, 5.0);
        QCOMPARE(lines[1].itemDiscountPercent, 8.0);
        // linesToSend fills in the bill percent on copies. The cart line stays at 0, so a later
        // change of the bill percent still applies to it.
        QCOMPARE(state.cart[0].itemDiscountPercent, 0.0);
        // 5 % of 10 is 0.5 and 8 % of 10 is 0.8, together 1.3.
        QCOMPARE(checkout::billDiscountAmount(state), 1.3); // every discount below the gross amount
    }

    // Base units per medicine; an edit counts what the invoice held when it was loaded, also for lines
    // removed since.
    void stockDeltas_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QList<double>>("current");  // per line: medicine 1 or 2 (whole part), strips (fraction*1000)
        QTest::addColumn<QList<double>>("original"); // per medicine 1 and 2: base units the invoice held
        QTest::addColumn<QList<double>>("expected"); // deduction of medicine 1 and 2 (0: no entry)
        // Two Boxes of 10 and one Case of 100 are added up in base units and give a single entry
        // of 120 for the medicine.
        QTest::newRow("new sale, two lines of one medicine")
            << false << QList<double>{1.020, 1.100} << QList<double>{} << QList<double>{120, 0};
        // A negative deduction gives stock back: 20 now against 30 before is -10.
        QTest::newRow("edit lowers 30 to 20") << true << QList<double>{1.020} << QList<double>{30, 0}
                                              << QList<double>{-10, 0};
        QTest::newRow("edit unchanged") << true << QList<double>{1.030} << QList<double>{30, 0} << QList<double>{0, 0};
        // Medicine 2 has no line any more, yet its 12 base units have to come back. The deductions
        // must therefore go over the original quantities as well as the current lines.
        QTest::newRow("edit removed a line") << true << QList<double>{1.030} << QList<double>{30, 12}
                                             << QList<double>{0, -12};
    }
    void stockDeltas()
    {
        QFETCH(bool, editing);
        QFETCH(QList<double>, current);
        QFETCH(QList<double>, original);
        QFETCH(QList<double>, expected);
        std::vector<BillingItemDto> lines;
        for (double code : current) {
            // Splits the code of a line: 1.020 is medicine 1 with 20 strips.
            const int medicine = int(code);
            // 1.020 - 1 is not exactly 0.02 in binary, so the product is rounded before it is
            // compared with 100 and 20.
            const double strips = std::round((code - medicine) * 1000);
            // 100 base units per "Case": two Cases and one Box, or plain strips
            BillingItemDto line = stripLine(QStringLiteral("m%1").arg(medicine), strips, 1000);
            if (strips == 100) {
                // The conversion has to be in the line for a Case to count as 100 base units;
                // after that a quantity of 1 stands for the 100 strips.
                line.unitConversions.insert(QStringLiteral("Case"), 100);
                line.selectedSaleUnit = QStringLiteral("Case");
                line.quantity = 1;
            } else if (strips == 20 && !editing) {
                line.selectedSaleUnit = QStringLiteral("Box");
                line.quantity = 2;
            }
            lines.push_back(line);
        }
        BillingState state = stateWith(lines);
        // The original quantities belong to an edit. A medicine with 0 gets no entry, as if the
        // invoice had not held it.
        if (editing) {
            state.editingInvoiceId = QStringLiteral("inv-9");
            for (int m = 0; m < original.size(); ++m)
                if (original[m] != 0)
                    state.originalQuantities.push_back({QStringLiteral("m%1").arg(m + 1), original[m]});
        }
        const auto entries = checkout::stockDeductions(state, state.cart);
        for (int m = 0; m < expected.size(); ++m) {
            const QString id = QStringLiteral("m%1").arg(m + 1);
            auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.medicineId == id; });
            // A difference of 0 must give no entry at all, not an entry with 0.
            if (expected[m] == 0)
                QVERIFY2(it == entries.end(), qPrintable(id));
            else
                QCOMPARE(it->quantityToDeduct, expected[m]);
        }
    }

    // A queued sale edited keeps its local id as offlineId, and "Pending" is never sent as a number.
    void editOfAQueuedSaleKeepsItsIdentity()
    {
        BillingState state = stateWith({stripLine(QStringLiteral("m1"), 1, 10)});
        state.editingInvoiceId = QStringLiteral("local_inv_abc");
        state.customInvoiceNumber = QStringLiteral("Pending");
        // The prefix local_inv_ marks the invoice as one from this counter's queue, and its id
        // goes out as offlineId. Further down the same state with inv-3 sends none.
        json request = checkout::buildRequest(state, state.cart, 0, std::nullopt).toJson();
        // value() with a default gives an empty text for a missing key, so a lost offlineId fails
        // the comparison instead of throwing.
        QCOMPARE(request.value("offlineId", ""), std::string("local_inv_abc"));
        QVERIFY(!request.contains("invoiceNumber"));
        // The queue goes on showing Pending; the request is the place where the number is left
        // out.
        QCOMPARE(checkout::queuedNumber(state, std::nullopt), QStringLiteral("Pending"));
        state.customInvoiceNumber = QStringLiteral("T1-INV-000007");
        request = checkout::buildRequest(state, state.cart, 0, std::nullopt).toJson();
        QCOMPARE(request.value("invoiceNumber", ""), std::string("T1-INV-000007"));
        // a server invoice's edit carries no offline id
        state.editingInvoiceId = QStringLiteral("inv-3");
        QVERIFY(!checkout::buildRequest(state, state.cart, 0, std::nullopt).toJson().contains("offlineId"));
    }

    // The server's answer decides where the sale goes.
    void routes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("status");   // of the queued row; empty: nothing queued
        QTest::addColumn<bool>("completed");
        QTest::newRow("201 accepted") << "201" << "synced" << true;
        // A 422 is the server's decision, so the sale is not made and nothing is queued. After a
        // 503, a dropped connection or a stopped server the sale is not decided, so it is queued
        // as pending and counts as made for the counter.
        QTest::newRow("422 refused") << "422" << QString() << false;
        QTest::newRow("503") << "503" << "pending" << true;
        QTest::newRow("connection dropped") << "drop" << "pending" << true;
        QTest::newRow("server away") << "stopped" << "pending" << true;
    }
    void routes()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(bool, completed);
        BillingRig rig;
        // Starts with 40 in stock; 3 are sold, so 37 is expected wherever the sale was booked.
        const json medicine = rig.addMedicine(QStringLiteral("Zincovit"), 40);
        rig.add(rig.searchRow(QStringLiteral("Zincovit")));
        QVERIFY(rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 3));
        ServerFault fault;
        // Limited to the POST that carries the sale, so the fault meets that request and leaves
        // the other paths of the server alone.
        fault.path = QStringLiteral("/api/invoice");
        fault.method = QStringLiteral("POST");
        fault.count = -1;
        if (answer == QLatin1String("422")) {
            fault.status = 422;
            fault.body = R"({"message":"Out of stock"})";
            fault.contentType = "application/json";
            QVERIFY(rig.server.addFault(fault));
        } else if (answer == QLatin1String("503")) {
            fault.status = 503;
            QVERIFY(rig.server.addFault(fault));
        } else if (answer == QLatin1String("drop")) {
            fault.mode = FaultMode::Drop;
            QVERIFY(rig.server.addFault(fault));
        } else if (answer == QLatin1String("stopped")) {
            rig.server.stop();
        }

        const auto invoice = rig.checkout();
        const BillingState& after = rig.notifier->state();
        QVERIFY(!after.isLoading);
        QCOMPARE(invoice.has_value(), completed);
        const Rows rows = rig.queuedRows();
        if (status.isEmpty()) {
            QCOMPARE(*after.error, QStringLiteral("Out of stock"));
            QCOMPARE(after.cart.size(), std::size_t(1)); // kept for a retry
            QCOMPARE(rows.size(), 0);
            // A refused sale leaves the local stock alone. One that is accepted or queued takes
            // its 3 strips at once.
            QCOMPARE(rig.localStock(idOf(medicine)), 40.0);
            return;
        }
        QVERIFY(!after.error);
        QVERIFY(after.cart.empty());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("status")).toString(), status);
        const QString localId = rows[0].value(QStringLiteral("id")).toString();
        QVERIFY(localId.startsWith(QStringLiteral("local_inv_")));
        // The queue row, its payload and the invoice handed back must carry the same local id,
        // because it ties the copies of one sale together.
        QCOMPARE(QString::fromStdString((*invoice)["localId"].get<std::string>()), localId);
        const json payload = payloadOf(rows[0]);
        QCOMPARE(QString::fromStdString(payload["offlineId"].get<std::string>()), localId);
        // After acceptance the payload in the queue is the server's invoice, with the server's id
        // and number. Until then it keeps the number given by the counter.
        if (status == QLatin1String("synced")) {
            QVERIFY(payload["id"].is_string()); // the server's invoice
            // numbered by the server from the store settings (none set: the financial year's prefix)
            QVERIFY(payload["invoiceNumber"].get<std::string>().starts_with("INV/"));
            QCOMPARE(rig.serverStock(idOf(medicine)), 37.0);
        } else {
            JSON_COMPARE(payload["invoiceNumber"], json("T1-INV-000001"));
            JSON_COMPARE((*invoice)["invoiceNumber"], json("T1-INV-000001"));
            // The server has not seen the sale yet, so there is no id; localId is what identifies
            // the invoice until then.
            QVERIFY((*invoice)["id"].is_null());
            JSON_COMPARE((*invoice)["syncStatus"], json("pending"));
            // 3 strips at 10 make 30, and 12 % GST adds 3.6.
            QCOMPARE((*invoice)["totalAmount"].get<double>(), 33.6);
        }
        QCOMPARE(rig.localStock(idOf(medicine)), 37.0);
    }

    // A Schedule H sale made online names the prescriptions the server holds: one uploaded already by
    // the server's id, one still waiting not at all; once uploaded, that one is linked to the invoice.
    // The server never hears the counter's own ids.
    void onlineSaleNamesOnlyPrescriptionsTheServerHolds()
    {
        BillingRig rig;
        // Writes a file, queues it for c-17, the customer of the sale below, and returns the id
        // the counter gave it.
        const auto attach = [&rig](const QString& name) {
            const QString path = rig.dir.filePath(name);
            QFile f(path);
            // Throws because QVERIFY leaves with a plain return, which does not compile in a
            // lambda that returns a QString.
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("no file");
            f.write(QByteArray(2000, 'x'));
            // Closed before the path is queued, so that the bytes are on disk when the upload
            // reads them.
            f.close();
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            await(rig.db->queuePrescription(id, path, QStringLiteral("c-17")));
            return id;
        };
        // Reads the row afresh on each call, since serverId is filled in by a later sync.
        const auto serverIdOf = [&rig](const QString& id) {
            return (*await(rig.db->getPrescription(id))).value(QStringLiteral("serverId")).toString();
        };
        const QString uploaded = attach(QStringLiteral("first.jpg"));
        // Has to stand between the two attach calls: the first prescription gets its server id
        // here, while the second, queued afterwards, has none when the sale is made.
        await(rig.sync->syncData());
        QVERIFY(!serverIdOf(uploaded).isEmpty());
        const QString waiting = attach(QStringLiteral("second.jpg"));

        rig.addMedicine(QStringLiteral("Alprax"), 40, QStringLiteral("H"));
        rig.add(rig.searchRow(QStringLiteral("Alprax")));
        Customer customer;
        customer.id = QStringLiteral("c-17");
        customer.name = QStringLiteral("Ravi Kumar");
        rig.notifier->setCustomer(customer);
        // Both are given by the counter's own ids. The checkout has to translate the first one and
        // leave out the second.
        rig.notifier->setPrescriptionIds({uploaded, waiting});
        const auto invoice = rig.checkout();
        QVERIFY(invoice.has_value());
        // Asks the server again on each call, so the same lambda shows the list before and after
        // the second sync.
        const auto named = [&rig] {
            const json onServer = rig.serverInvoices()["items"][0];
            QStringList ids;
            for (const json& id : onServer["prescriptionIds"])
                ids << QString::fromStdString(id.get<std::string>());
            return ids;
        };
        QCOMPARE(named(), QStringList{serverIdOf(uploaded)});

        await(rig.sync->syncData()); // uploads the second and links it
        QVERIFY(!serverIdOf(waiting).isEmpty());
        QCOMPARE(named(), (QStringList{serverIdOf(uploaded), serverIdOf(waiting)}));
    }

    // A sale queued while the server is away is listed under its customer's name; what is sent later
    // is the request alone, which names the customer by id.
    void queuedSaleIsListedUnderItsCustomer()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Zincovit"), 40);
        rig.add(rig.searchRow(QStringLiteral("Zincovit")));
        Customer customer;
        customer.id = QStringLiteral("c-17");
        customer.name = QStringLiteral("Ravi Kumar");
        rig.notifier->setCustomer(customer);
        // Stopped before the checkout, so the sale can go nowhere but into the queue.
        rig.server.stop();
        QVERIFY(rig.checkout().has_value());
        // The listing is where the customer's name must appear, although the request stored with
        // the row names c-17 alone.
        const json listed = await(rig.db->getAllInvoices({}, 0));
        QCOMPARE(listed.size(), std::size_t(1));
        JSON_COMPARE(listed[0]["customerName"], json("Ravi Kumar"));
        JSON_COMPARE(listed[0]["syncStatus"], json("pending"));
        // Reads the queued payload back as the request it will be sent as. A customerName in it
        // would mean that display data had slipped into what the server gets.
        const InvoiceRequestDto sent = InvoiceRequestDto::fromJson(payloadOf(rig.queuedRows()[0]));
        QCOMPARE(sent.customerId, std::optional(QStringLiteral("c-17")));
        QVERIFY(!sent.toJson().contains("customerName"));
    }

    // A counter opened before midnight bills a sale after it with the day of the checkout; a date the
    // user picked stands, for that sale only.
    void invoiceDatedAtCheckout()
    {
        // Created before the rig, so the counter opens at 23:50 on 1 April; being declared first,
        // the clock also outlives the rig.
        testing::MockClock clock(QDateTime(QDate(2026, 4, 1), QTime(23, 50)));
        BillingRig rig;
        rig.add(medicineRow(QStringLiteral("adhoc_1"), QStringLiteral("Syrup"), 10, json(kStripBox)));
        clock.setNow(QDateTime(QDate(2026, 4, 2), QTime(0, 10)));
        // Builds a request from the present state as a checkout would, without sending it, so the
        // date can be read at several moments.
        const auto dated = [&] {
            const BillingState s = rig.notifier->state();
            return checkout::buildRequest(s, s.cart, 0, std::nullopt).invoiceDate;
        };
        // No date was picked, so the request takes 00:10 on 2 April, the clock's present time, and
        // not the time the counter opened.
        QCOMPARE(dated(), std::optional(clock.now()));
        const QDateTime picked(QDate(2026, 3, 28), QTime(11, 0));
        rig.notifier->setInvoiceDate(picked);
        QCOMPARE(dated(), std::optional(picked));
        // Clearing the cart ends the sale and drops the picked date with it; the next date comes
        // from the clock again.
        rig.notifier->clearCart();
        QVERIFY(!rig.notifier->state().invoiceDateChosen);
        QCOMPARE(rig.notifier->state().effectiveInvoiceDate(), clock.now());
    }

    // After a sale the counter keeps the customer, the wholesale mode and the GST modes; the rest starts
    // fresh (payment in cash, nothing received, the store's discount).
    void theNextSaleKeepsTheCustomerAndTheModes()
    {
        BillingRig rig;
        rig.notifier->setCustomer(customer(QStringLiteral("Ravi"), 10000, 0));
        rig.notifier->toggleWholesaleMode(true);
        // Credit and the 50 received differ from a fresh sale, so that the return to Cash and 0
        // can be seen below.
        rig.notifier->setPaymentMode(QStringLiteral("Credit"));
        rig.notifier->setAmountReceived(50);
        // The toggle is asynchronous and has to finish before the sale goes on.
        await(rig.notifier->toggleZeroGst(true));
        rig.add(medicineRow(QStringLiteral("adhoc_1"), QStringLiteral("Syrup"), 10, json(kStripBox)));
        rig.notifier->clearCart(); // what checkout does with a sale made
        const BillingState s = rig.notifier->state();
        QVERIFY(s.cart.empty());
        QVERIFY(s.selectedCustomer);
        QCOMPARE(s.selectedCustomer->name, std::optional<QString>(QStringLiteral("Ravi")));
        QVERIFY(s.isWholesale);
        QVERIFY(s.isZeroGst);
        QVERIFY(s.excludeFromGst);
        QCOMPARE(s.paymentMode, QStringLiteral("Cash"));
        QCOMPARE(s.amountReceived, 0.0);
    }

    void creditRefusalIsAStructuredValue()
    {
        BillingRig rig;
        rig.add(medicineRow(QStringLiteral("adhoc_1"), QStringLiteral("Syrup"), 10, json(kStripBox)));
        // 95 outstanding and a bill of 11.2 make 106.2, over the limit of 100. Split at its bars,
        // the name would fall into three parts, so it has to come through in the record.
        rig.notifier->setCustomer(customer(QStringLiteral("Ravi | Sons | Co"), 100, 95));
        rig.notifier->setPaymentMode(QStringLiteral("Credit"));
        // Reset here so that the 0 checked below shows that the refusal came before a request for
        // the invoice.
        rig.server.clearRequestCounts();
        QVERIFY(!rig.checkout());
        const BillingState& s = rig.notifier->state();
        QVERIFY(s.creditLimitRefusal);
        QCOMPARE(s.creditLimitRefusal->customerName, QStringLiteral("Ravi | Sons | Co"));
        QCOMPARE(s.creditLimitRefusal->unpaid, 11.2);
        QVERIFY(s.error);
        QVERIFY(!s.isLoading);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);
        // The message and the record go together; a record left behind would outlast the error it
        // belongs to.
        rig.notifier->clearError();
        QVERIFY(!rig.notifier->state().creditLimitRefusal);
    }

    // Once the server has the sale it is done, even when this computer cannot keep its copy.
    void acceptedSaleIsDoneWhenTheLocalCopyFails()
    {
        BillingRig rig;
        DatabaseService unusable{QString()}; // refuses to open any file
        // Works with the rig's billing service, so the server takes the sale as usual; what fails
        // is the storage behind this notifier.
        BillingNotifier notifier(*rig.billing, unusable, rig.sessionLookup());
        await(notifier.addMedicineToCart(MedicineRow::fromJson(medicineRow(QStringLiteral("m-x"), QStringLiteral("Syrup"), 10, json(kStripBox)))));
        const auto invoice = await(notifier.checkout());
        QVERIFY(invoice);
        QVERIFY((*invoice)["id"].is_string());
        // The cart is emptied although an error is set. Left full, it would invite the user to
        // sell the same goods again, and the server would hold two invoices.
        QVERIFY(notifier.state().cart.empty());
        QVERIFY(!notifier.state().isLoading);
        QVERIFY(notifier.state().error->startsWith(QStringLiteral("Invoice saved, but it could not be stored")));
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 1);
    }

    // One snapshot is sent; the cart is locked while the server answers.
    void cartIsLockedDuringCheckout()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Dolo"), 10);
        const json row = rig.searchRow(QStringLiteral("Dolo"));
        rig.add(row);
        ServerFault slow;
        slow.path = QStringLiteral("/api/invoice");
        slow.method = QStringLiteral("POST");
        // Holds the answer back for 400 ms, which leaves time to try changes while the checkout is
        // under way.
        slow.mode = FaultMode::Delay;
        slow.delayMs = 400;
        QVERIFY(rig.server.addFault(slow));
        const QString lineId = rig.notifier->state().cart.front().id;
        // Not awaited here: isLoading is already true when the call returns, so the lock is in
        // place before the server has answered.
        auto running = rig.notifier->checkout();
        QVERIFY(rig.notifier->state().isLoading);
        QVERIFY(!rig.notifier->updateItemQuantity(lineId, 2));
        rig.add(row);
        rig.notifier->removeItem(lineId);
        QCOMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        QVERIFY(!await(rig.notifier->checkout())); // a second checkout does not start
        // Takes up the first checkout again, which must finish normally in spite of the attempts
        // made meanwhile.
        const auto invoice = await(std::move(running));
        QVERIFY(invoice);
        QCOMPARE((*invoice)["items"].size(), std::size_t(1));
        // The quantity is the 1 from the start of the checkout, not the 2 tried while it was
        // running.
        QCOMPARE((*invoice)["items"][0]["quantity"].get<double>(), 1.0);
        QVERIFY(rig.notifier->state().cart.empty());
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 1);
    }

    void failedLoadForEditBlocksANewInvoice()
    {
        BillingRig rig;
        // The quantity is a word and not a number, so the line cannot be read and the load as a
        // whole fails.
        json invoice{{"id", "inv-1"}, {"invoiceNumber", "INV-000001"},
                     {"items", json::array({json{{"medicineName", "Dolo"}, {"quantity", "two"}}})}};
        await(rig.notifier->initializeFromInvoice(invoice, *rig.db));
        QVERIFY(rig.notifier->state().editLoadFailed);
        QVERIFY(rig.notifier->state().error->startsWith(QStringLiteral("Failed to load invoice for editing: ")));
        rig.add(medicineRow(QStringLiteral("adhoc_2"), QStringLiteral("Syrup"), 10, json(kStripBox)));
        rig.server.clearRequestCounts();
        // Blocked although the cart now has a line that could be sold. Otherwise the edit that
        // failed to load would turn into a second invoice; neither the server nor the queue may
        // see one.
        QVERIFY(!rig.checkout());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);
        QCOMPARE(rig.queuedRows().size(), 0);
        // Starting a new invoice on purpose lifts the block.
        rig.notifier->resetToNewInvoice();
        QVERIFY(!rig.notifier->state().editLoadFailed);
    }

    // A sale queued while the server was away, edited before it was sent: posted under its own local
    // id, so the server keeps one invoice.
    void editingAQueuedSale()
    {
        BillingRig rig;
        const json medicine = rig.addMedicine(QStringLiteral("Crocin"), 50);
        // Stopped after the medicine was added, so the first checkout has to queue its sale.
        rig.server.stop();
        rig.add(rig.searchRow(QStringLiteral("Crocin")));
        QVERIFY(rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 5));
        const json queued = *rig.checkout();
        QCOMPARE(rig.localStock(idOf(medicine)), 45.0);
        const QString localId = QString::fromStdString(queued["localId"].get<std::string>());

        await(rig.notifier->initializeFromInvoice(queued, *rig.db));
        const BillingState& loaded = rig.notifier->state();
        // The queued sale has no server id, so the edit runs under its local id and keeps the
        // number it was given.
        QCOMPARE(loaded.editingInvoiceId, std::optional<QString>(localId));
        QCOMPARE(loaded.customInvoiceNumber, std::optional<QString>(QStringLiteral("T1-INV-000001")));
        QCOMPARE(loaded.cart.front().originalInvoiceQty, 5.0);
        // 45 are left in the local stock and the invoice itself holds 5, so the edited line may go
        // up to 50.
        QCOMPARE(loaded.cart.front().maxStock, 50.0);
        QVERIFY(rig.notifier->updateItemQuantity(loaded.cart.front().id, 2));
        // Running again before the second checkout, so the edited sale is sent at once.
        QVERIFY(rig.server.start());
        const auto saved = rig.checkout();
        QVERIFY(saved);
        // 2 now against 5 before is a deduction of -3, which brings 45 to 48.
        QCOMPARE(rig.localStock(idOf(medicine)), 48.0);
        const Rows rows = rig.queuedRows();
        // The edit takes the place of the queued row. A second row would be sent as an invoice of
        // its own.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("id")).toString(), localId);
        QCOMPARE(rows[0].value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        const json server = rig.serverInvoices();
        QCOMPARE(server["total"].get<int>(), 1);
        JSON_COMPARE(server["items"][0]["offlineId"], json(ss(localId)));
        // The server keeps the number the counter gave the sale and does not assign one of its
        // own.
        JSON_COMPARE(server["items"][0]["invoiceNumber"], json("T1-INV-000001"));
    }

    // Editing a server invoice: a line removed gives its stock back.
    void editingAServerInvoiceReturnsRemovedStock()
    {
        BillingRig rig;
        const json a = rig.addMedicine(QStringLiteral("Azee"), 30);
        const json b = rig.addMedicine(QStringLiteral("Benadryl"), 30);
        rig.add(rig.searchRow(QStringLiteral("Azee")));
        QVERIFY(rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 4));
        rig.add(rig.searchRow(QStringLiteral("Benadryl")));
        // The line added last is at the front, so this is Benadryl. One Box takes 10 strips, which
        // brings 30 down to 20.
        QVERIFY(rig.notifier->updateItemUnit(rig.notifier->state().cart.front().id, QStringLiteral("Box")));
        const json sold = *rig.checkout();
        QCOMPARE(rig.localStock(idOf(a)), 26.0);
        QCOMPARE(rig.localStock(idOf(b)), 20.0);

        await(rig.notifier->initializeFromInvoice(sold, *rig.db));
        const BillingState& loaded = rig.notifier->state();
        QCOMPARE(loaded.cart.size(), std::size_t(2));
        // A sale the server has accepted is edited under the server's id, unlike a queued one.
        QCOMPARE(loaded.editingInvoiceId, std::optional<QString>(idOf(sold)));
        const BillingItemDto* box = &loaded.cart[0]; // lines come back in invoice order, newest first
        QCOMPARE(box->selectedSaleUnit, QStringLiteral("Box"));
        QCOMPARE(box->originalInvoiceQty, 10.0);
        // box points into the notifier's cart and must not be used once the line is removed.
        rig.notifier->removeItem(box->id);
        // With the Box gone, Azee is at the front. Going from 4 to 3 gives 1 strip back, so 26
        // becomes 27.
        QVERIFY(rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 3));
        QVERIFY(rig.checkout());
        QCOMPARE(rig.localStock(idOf(a)), 27.0);
        // Benadryl has no line left; its 10 strips come back from the quantity noted when the
        // invoice was loaded.
        QCOMPARE(rig.localStock(idOf(b)), 30.0);
        // The server must book the same difference as the local database, so both stocks agree
        // after the edit.
        QCOMPARE(rig.serverStock(idOf(a)), 27.0);
        QCOMPARE(rig.serverStock(idOf(b)), 30.0);
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 1);
    }
};

// The moc file for the Q_OBJECT class above has to be included after the class, in the same unit;
// the tests run without a display.
QTEST_GUILESS_MAIN(CheckoutTest)
#include "tst_checkout.moc"
