/*
 * Exercises the path from a typed customer name to a credit verdict and a bill that carries that
 * customer. Credit verdicts and display texts are checked as plain functions on customers parsed
 * from JSON, while the search runs a controller against a test server, a local database and the
 * billing notifier. The search test is one long sequence: the list it fills feeds the key
 * handling, and the customer added near its end is the one the prescriptions are stored under.
 */
#include "billing_rig.h"

#include "features/billing/providers/customer_search_controller.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

class CustomerSelectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creditCheckOnSelect_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<double>("outstanding");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("warning");
        using K = CustomerCreditCheck::Kind;
        // 500 - 450 leaves 50, below a fifth of the limit (100), so a warning is due; the next row
        // leaves exactly 100 and stays silent.
        QTest::newRow("50 of 500 left") << QByteArray("500") << 450.0 << int(K::Warning)
                                        << "Kiran has ₹50 remaining of ₹500 limit.";
        QTest::newRow("100 of 500 is not below a fifth") << QByteArray("500") << 400.0 << int(K::None) << QString();
        // The dialog starts at equality: nothing left counts the same as being over.
        QTest::newRow("used up") << QByteArray("500") << 500.0 << int(K::Dialog) << QString();
        QTest::newRow("over") << QByteArray("500") << 650.0 << int(K::Dialog) << QString();
        // A limit of 0 means no limit, otherwise 650 outstanding would open the dialog.
        QTest::newRow("limit 0") << QByteArray("0") << 650.0 << int(K::None) << QString();
        QTest::newRow("limit sent as text") << QByteArray("\"500\"") << 650.0 << int(K::Dialog) << QString();
        // A limit that can't be read as a number ends up like no limit at all.
        QTest::newRow("text that is no number") << QByteArray("\"lots\"") << 650.0 << int(K::None) << QString();
    }
    void creditCheckOnSelect()
    {
        QFETCH(QByteArray, limit);
        QFETCH(double, outstanding);
        QFETCH(int, kind);
        QFETCH(QString, warning);
        // The column holds a raw JSON literal, so one row can send the number 500 and another the
        // string "500".
        const json customer{{"name", "Kiran"}, {"creditLimit", json::parse(limit.toStdString())},
                            {"outstandingAmount", outstanding}};
        const CustomerCreditCheck check = kelvora::creditCheckOnSelect(Customer::fromJson(customer));
        QCOMPARE(int(check.kind), kind);
        QCOMPARE(check.warningText, warning);
        // Comparing with a constant works because the dialog rows share a limit of 500, the one
        // sent as text included.
        if (check.kind == CustomerCreditCheck::Kind::Dialog) {
            QCOMPARE(check.creditLimit, 500.0);
            QCOMPARE(check.outstanding, outstanding);
        }
    }

    void textsOfTheArea()
    {
        const json customer{{"phoneNumber", "98100"}, {"address", ""}, {"businessName", "Ravi Medicals"},
                            {"gstNumber", nullptr}, {"drugLicenceNumber", "DL-1"}};
        // The empty address and the null GST number vanish together with their labels and
        // separators.
        QCOMPARE(customerDetailLine(Customer::fromJson(customer)), QStringLiteral("Phone: 98100 • Biz: Ravi Medicals • DL: DL-1"));
        QCOMPARE(creditDialogName(QStringLiteral("  Ravi \n\n Medicals  and   Sons ")),
                 QStringLiteral("Ravi Medicals and Sons"));
    }

    void searchSelectAndAdd()
    {
        BillingRig rig;
        CustomerSearchController area(*rig.billing, *rig.notifier, *rig.db);
        // The request counts below are absolute, so they start from zero here.
        rig.server.clearRequestCounts();
        await(area.onCustomerSearchChanged(QStringLiteral("R")));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/customer")), 0);
        await(area.onCustomerSearchChanged(QStringLiteral("Ravi")));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/customer")), 1);
        QCOMPARE(area.state().results.size(), std::size_t(1));
        QCOMPARE(area.state().selectedIndex, -1);
        QVERIFY(!area.handleKey(Qt::Key_Return, true)); // nothing highlighted: passed on
        QVERIFY(area.handleKey(Qt::Key_Down, true));
        QVERIFY(area.handleKey(Qt::Key_Down, true)); // consumed even when nothing moves
        QCOMPARE(area.state().selectedIndex, 0);
        std::optional<CustomerCreditCheck> reported;
        area.onSelected = [&](const CustomerCreditCheck& c) { reported = c; };
        // The callback runs inside handleKey: its result is checked right after, with no await
        // between.
        QVERIFY(area.handleKey(Qt::Key_Return, true));
        QVERIFY(reported);
        QCOMPARE(int(reported->kind), int(CustomerCreditCheck::Kind::Warning)); // 8000 of 50000 left
        QCOMPARE(rig.notifier->state().selectedCustomer->name.value_or(QString()), QStringLiteral("Ravi Medicals"));
        QVERIFY(rig.notifier->state().isWholesale); // a wholesale buyer turns wholesale on
        QVERIFY(area.state().results.empty());
        QVERIFY(area.text().isEmpty());

        await(area.onCustomerSearchChanged(QStringLiteral("Asha")));
        area.selectCustomer(area.state().results.at(0));
        QVERIFY(rig.notifier->state().isWholesale); // a retail customer leaves it on

        const Result<Customer> missing = await(area.addCustomer(QStringLiteral("Meena"), QString(), QString()));
        QCOMPARE(missing.failure().message, QStringLiteral("Name and Phone are required."));
        const Result<Customer> added = await(area.addCustomer(QStringLiteral("Meena"), QStringLiteral("9000000009"), QString()));
        QVERIFY(added.isSuccess());
        // A successful add also selects the new customer, replacing Asha.
        QCOMPARE(rig.notifier->state().selectedCustomer->name.value_or(QString()), QStringLiteral("Meena"));
        await(area.onCustomerSearchChanged(QStringLiteral("9000000009")));
        QCOMPARE(area.state().results.size(), std::size_t(1));

        QVERIFY(await(area.attachPrescription(rig.dir.filePath(QStringLiteral("rx1.jpg")))));
        QVERIFY(await(area.attachPrescription(rig.dir.filePath(QStringLiteral("rx2.jpg")))));
        // The second attachment joins the first instead of replacing it.
        QCOMPARE(rig.notifier->state().prescriptionIds.size(), 2);
        const auto row = await(rig.db->getPrescription(rig.notifier->state().prescriptionIds.first()));
        QVERIFY(row);
        // The stored row takes its customer from the selection, which is Meena by now.
        QCOMPARE(row->value(QStringLiteral("customerId")).toString(), added.data().id.value_or(QString()));
    }
};

QTEST_GUILESS_MAIN(CustomerSelectionTest)
#include "tst_customer_selection.moc"
