#include "billing_rig.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

// The state holder itself: the store's default discount, the setters, and adds that wait.
class BillingNotifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheStoresDefaultDiscount()
    {
        BillingRig rig;
        std::optional<double> storeDefault; // settings not loaded yet
        BillingNotifier pos(*rig.billing, *rig.db, rig.sessionLookup(), nullptr,
                            {[&] { return storeDefault; }, [] { return QString(); }});
        QCOMPARE(pos.state().discountPercent, 0.0);
        storeDefault = 5;
        pos.storeDefaultDiscountChanged(std::nullopt, 5); // the settings arrive
        QCOMPARE(pos.state().discountPercent, 5.0);
        storeDefault = 0;
        pos.storeDefaultDiscountChanged(5, 0);
        QCOMPARE(pos.state().discountPercent, 0.0);
        await(pos.addMedicineToCart(MedicineRow::fromJson(medicineRow(QStringLiteral("adhoc_1"), QStringLiteral("Syrup"), 5, json(kStripBox)))));
        pos.storeDefaultDiscountChanged(0, 7); // a cart with lines keeps its discount
        QCOMPARE(pos.state().discountPercent, 0.0);
        storeDefault = 150;
        pos.resetToNewInvoice();
        QCOMPARE(pos.state().discountPercent, 100.0);
        QVERIFY(pos.state().cart.empty());
    }

    void setters()
    {
        BillingRig rig;
        BillingNotifier& pos = *rig.notifier;
        pos.setCustomInvoiceNumber(QStringLiteral("  A-7 "));
        QCOMPARE(pos.state().customInvoiceNumber, std::optional<QString>(QStringLiteral("A-7")));
        pos.setCustomInvoiceNumber(QStringLiteral("   "));
        QVERIFY(!pos.state().customInvoiceNumber);
        QSignalSpy changed(&pos, &StateNotifierBase::changed);
        pos.clearError(); // nothing to clear: no new state
        QCOMPARE(changed.count(), 0);
        pos.setCustomer(Customer::fromJson(json{{"id", "c1"}, {"name", "Asha"}}));
        pos.clearCustomer();
        QVERIFY(!pos.state().selectedCustomer);
        pos.setDiscountPercent(250); // as given: the counter's field takes no more than 100
        QCOMPARE(pos.state().discountPercent, 250.0);
    }

    // Two adds of the last unit: the one that waited for the units of sale is refused when it resumes.
    void addingRechecksStockAfterItsWait()
    {
        BillingRig rig;
        BillingNotifier& pos = *rig.notifier;
        const json waits = medicineRow(QStringLiteral("m-9"), QStringLiteral("Ativan"), 1); // no units: looked up
        const json atOnce = medicineRow(QStringLiteral("m-9"), QStringLiteral("Ativan"), 1, json(kStripBox));
        auto first = pos.addMedicineToCart(MedicineRow::fromJson(waits));
        QVERIFY(pos.state().cart.empty());
        await(pos.addMedicineToCart(MedicineRow::fromJson(atOnce)));
        QCOMPARE(pos.state().cart.size(), std::size_t(1));
        await(std::move(first));
        QCOMPARE(pos.state().cart.size(), std::size_t(1));
        QCOMPARE(*pos.state().error, QStringLiteral("Max stock (1.0) reached for Ativan."));
    }
};

QTEST_GUILESS_MAIN(BillingNotifierTest)
#include "tst_billing_notifier.moc"
