// The medicine form page against the stand-in server and a local store in a temporary folder, used by
// keyboard and mouse as a person would: a medicine found in the master catalogue, completed and saved,
// then edited after a failed first read; the refusals (a blank name, a GST rate out of range); the
// compact arrangement below 600 px.

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/inventory/providers/medicine_form_provider.h"
#include "features/inventory/screens/medicine_form_screen.h"
#include "features/inventory/widgets/master_search_card.h"
#include "features/inventory/widgets/medicine_form_dialogs.h"
#include "services/inventory_service.h"
#include "providers/gst_rates_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/database_service.h"
#include "services/api_client.h"
#include "services/preferences.h"
#include "services/secret_store.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "support/await.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;
using F = MedicineField;

namespace {

// Reads the last entry of the active notifications. An empty list gives a null QString, so a
// comparison with expected text fails instead of back() being called on an empty list.
QString lastToast()
{
    const auto cards = AppNotification::active();
    return cards.isEmpty() ? QString() : cards.back()->message();
}

// Searches all descendants of root, not just direct children, for an object with both this name
// and type T. The tests mostly use the result straight away, so the logged name is what tells
// which lookup came back null.
template <class T>
T* child(QWidget* root, const QString& name)
{
    T* w = root->findChild<T*>(name);
    if (!w)
        qWarning() << "no" << name;
    return w;
}

// Walks the top-level widgets because a dialog is a window of its own even when it has a parent.
// The visibility check passes over a closed dialog that has not been deleted yet; with no match
// the result is nullptr.
template <class T>
T* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

// One server serves the whole run, while preferences, database folder and container are made anew
// for each test by init(). The container is declared after the preferences it is built on, so it
// is destroyed before them.
class TestMedicineFormScreen : public QObject {
    Q_OBJECT

    TestServer server;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ProviderContainer> container;
    // Borrowed from the container, which owns the service; valid only until cleanup() resets the
    // container.
    DatabaseService* db = nullptr;
    // Raised once per init() so that no test reads another's files in the shared temporary folder:
    // the first gets prefs1.ini and db1, the second prefs2.ini and db2.
    int run = 0;

private slots:
    // When this fails, Qt Test runs none of the test functions, so they may rely on a started
    // server.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
    }

    void init()
    {
        // The tests expect exact request counts, such as no POST at all in the refusals although
        // an earlier test sends one, so nothing may carry over from the test before.
        server.resetControls();
        const QString token = server.accessToken(TestServer::kAdminEmail);
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs%1.ini").arg(++run)), std::make_shared<MemorySecretStore>());
        const QString folder = dir.filePath(QStringLiteral("db%1").arg(run));
        // The database provider watches the HTTP client provider and so receives the overridden
        // client, aimed at the test server. The token is captured by value, which lets the session
        // callback outlive init().
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideSharedPreferences(*prefs),
            overrideProvider(httpClientProvider, [this, token](Ref&) {
                ApiClient::Options options;
                options.baseUrl = server.baseUrl();
                ApiClient::Session session;
                session.accessToken = [token] { return token; };
                return std::make_unique<ApiClient>(options, session);
            }),
            overrideProvider(databaseServiceProvider, [folder](Ref& ref) {
                return std::make_unique<DatabaseService>(QStringLiteral("greenlife"), folder, &ref.watch(httpClientProvider));
            }),
        });
        db = &container->read(databaseServiceProvider);
        // Both names begin with "Pa", but only the first contains "para", the text typed in the
        // search test. Its price of 42.5 is what the selling price and box price checks are worked
        // out from.
        std::vector<localdb::MasterDrug> drugs{
            localdb::MasterDrug{QStringLiteral("md-7"), QStringLiteral("Paracetamol 500mg Tablet"), QStringLiteral("Paracetamol"),
                                QStringLiteral("Cipla"), 42.5},
            localdb::MasterDrug{QStringLiteral("md-8"), QStringLiteral("Pantoprazole 40mg Tablet"), QStringLiteral("Pantoprazole"),
                                QStringLiteral("Alkem"), 110.0}};
        // Waits for the write to finish, so a page opened by the test already finds the catalogue
        // filled.
        await(db->syncMasterDrugs(drugs));
    }

    // Also runs after a failed test, whose own delete was never reached. Pages go first because
    // they were built on the container, then pending requests are settled, and only then is the
    // container released.
    void cleanup()
    {
        // QPointer turns null when its widget is destroyed, so deleting a page that takes its
        // dialog along leaves a harmless delete of null later in the loop.
        QList<QPointer<QWidget>> pages;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<MedicineFormScreen*>(w) || qobject_cast<QDialog*>(w))
                pages << w;
        for (const QPointer<QWidget>& w : pages)
            delete w.data(); // a dialog may have gone with its page
        QVERIFY(settleNetwork());
        container.reset();
    }

    void addFromTheMasterCatalogueThenEditAfterAFailedRead()
    {
        MockClock clock;
        auto* screen = new MedicineFormScreen(*container, QString());
        screen->resize(1000, 1200);
        screen->show();
        QVERIFY(settleNetwork());

        auto* search = child<QLineEdit>(screen, QStringLiteral("masterSearchField"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("para"));
        // The mock clock does not move by itself, so the time after the last keystroke is stepped
        // by hand before waiting for the suggestions.
        clock.advance(150ms);
        QVERIFY(settleNetwork());
        QVERIFY(!screen->form().state().masterSuggestions.empty());
        // Down puts the highlight on index 0, and Return below then picks that hit; the picture is
        // taken between the two, while the list is still open.
        QTest::keyClick(search, Qt::Key_Down);
        saveGrab(screen, QStringLiteral("medicine_form_search_hits"));
        QCOMPARE(child<MasterSearchCard>(screen, QStringLiteral("masterSearchCard"))->highlight(), std::optional<int>(0));
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(lastToast(), QStringLiteral("Auto-filled from Master Database: Paracetamol 500mg Tablet"));
        QCOMPARE(screen->fieldFor(F::name)->text(), QStringLiteral("Paracetamol 500mg Tablet"));
        QCOMPARE(screen->fieldFor(F::sellingPrice)->text(), QStringLiteral("42.50"));
        QVERIFY(search->text().isEmpty());
        QVERIFY(!child<QWidget>(screen, QStringLiteral("masterHitList"))->isVisible());

        QTest::keyClicks(screen->fieldFor(F::stock), QStringLiteral("25"));
        QTest::keyClicks(screen->fieldFor(F::batchNumber), QStringLiteral("BT-77"));
        child<QCheckBox>(screen, QStringLiteral("unitBoxTick"))->click();
        // The box price follows from the base price: 42.50 times 10 units gives 425.00, the same
        // factor of 10 checked in the saved unit options.
        QCOMPARE(child<QLineEdit>(screen, QStringLiteral("unitBoxPrice"))->text(), QStringLiteral("425.00"));
        saveGrab(screen, QStringLiteral("medicine_form_add_filled"));

        // A saved page may be hidden or already destroyed; the guarded pointer lets the check
        // below accept either, and makes the later delete harmless if the page is gone.
        QPointer<MedicineFormScreen> open(screen);
        QTest::mouseClick(child<QPushButton>(screen, QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(lastToast(), QStringLiteral("Medicine added successfully!"));
        QVERIFY(!open || !open->isVisible());
        const auto bodies = server.requestBodies(QStringLiteral("/api/medicine"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->front().toStdString());
        // Pins the number of top-level keys in the request, so a field added to or dropped from
        // the body shows up here.
        QCOMPARE(int(sent.size()), 24);
        QVERIFY(sent["stockQuantity"] == json(25.0));
        QVERIFY(sent["batchNumber"] == json("BT-77"));
        // The unit options travel as a string that itself holds JSON, hence the second parse.
        // Entry 1 is the box.
        const json units = json::parse(sent["unitOptions"].get<std::string>());
        QCOMPARE(int(units.size()), 2);
        QVERIFY(units[1]["Unit"] == json("Box") && units[1]["ConversionToBase"] == json(10.0));
        // Looks in the local store rather than on the server, showing that the save reached both.
        // The row's id then opens the same medicine for editing.
        const localdb::Rows found = await(db->searchInventory(QStringLiteral("Paracetamol 500mg")));
        QVERIFY(!found.isEmpty());
        const QString id = found.front().value(QStringLiteral("id")).toString();
        QCOMPARE(found.front().value(QStringLiteral("batchNumber")).toString(), QStringLiteral("BT-77"));
        delete open;

        // Editing while the medicine cannot be read: nothing to type in, nothing sent.
        server.addFault(ServerFault::answer(QStringLiteral("/api/medicine/") + id, 500,
                                            R"({"message":"Database unavailable"})", QStringLiteral("GET")));
        auto* edit = new MedicineFormScreen(*container, id);
        edit->resize(1280, 1200);
        edit->show();
        QVERIFY(settleNetwork());
        QVERIFY(child<QWidget>(edit, QStringLiteral("loadErrorBanner"))->isVisible());
        QCOMPARE(child<QLabel>(edit, QStringLiteral("loadErrorMessage"))->text(), QStringLiteral("Database unavailable"));
        QVERIFY(!edit->fieldFor(F::name)->isEnabled());
        QVERIFY(!child<QPushButton>(edit, QStringLiteral("saveButton"))->isEnabled());
        // The disabled button cannot be clicked, so save() is called directly to show that the
        // form itself also refuses and sends no PUT.
        QVERIFY(!await(edit->form().save()));
        QCOMPARE(server.requestCount(QStringLiteral("/api/medicine/"), QStringLiteral("PUT")), 0);

        // Nothing lifts the fault by hand before this second read, which is expected to succeed
        // and bring the fields back.
        QTest::mouseClick(child<QPushButton>(edit, QStringLiteral("retryLoadButton")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!child<QWidget>(edit, QStringLiteral("loadErrorBanner"))->isVisible());
        QCOMPARE(edit->fieldFor(F::name)->text(), QStringLiteral("Paracetamol 500mg Tablet"));
        QCOMPARE(edit->fieldFor(F::stock)->text(), QStringLiteral("25.0")); // the stored real with every digit
        QCOMPARE(child<QLineEdit>(edit, QStringLiteral("unitBoxPrice"))->text(), QStringLiteral("425.00"));
        // Uses findChild directly because the card should be absent here, and child() would log a
        // warning for that.
        QVERIFY(!edit->findChild<QWidget*>(QStringLiteral("masterSearchCard")));
        saveGrab(edit, QStringLiteral("medicine_form_edit_1280"));
        QTest::mouseClick(child<QPushButton>(edit, QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(lastToast(), QStringLiteral("Medicine updated successfully!"));
        QCOMPARE(server.requestCount(QStringLiteral("/api/medicine/"), QStringLiteral("PUT")), 1);
    }

    // Values outside the pickers' choices must survive opening and saving the page untouched,
    // instead of being replaced by a listed choice.
    void storedValuesThePickersDoNotOffer()
    {
        const json medicine{{"name", "Herbal Balm"}, {"mrpPrice", 80.0}, {"purchasePrice", 50.0}, {"sellingPrice", 75.0},
                            {"stockQuantity", 6.0}, {"minStockLevel", 2.0}, {"unit", "Jar"}, {"gstPercent", 7.5},
                            {"categoryId", "category-gone"}};
        // Created by a direct request because the form could not enter these values through its
        // pickers.
        const auto created = server.send("POST", QStringLiteral("/api/medicine"), QByteArray::fromStdString(medicine.dump()),
                                         server.accessToken(TestServer::kAdminEmail));
        const QString id = qs(created.json()["id"].get<std::string>());
        auto* edit = new MedicineFormScreen(*container, id);
        edit->resize(900, 1200);
        edit->show();
        QVERIFY(settleNetwork());
        auto* unit = child<QComboBox>(edit, QStringLiteral("baseUnitPicker"));
        QCOMPARE(unit->itemText(0), QStringLiteral("Jar"));
        QCOMPARE(unit->currentText(), QStringLiteral("Jar"));
        QCOMPARE(child<QComboBox>(edit, QStringLiteral("gstPicker"))->currentText(), QStringLiteral("7.5%"));
        // An unknown category leaves nothing selected, yet the save below must still send
        // "category-gone": the stored id cannot be taken from the picker's index alone.
        QCOMPARE(child<QComboBox>(edit, QStringLiteral("categoryPicker"))->currentIndex(), -1);

        QTest::mouseClick(child<QPushButton>(edit, QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        const auto bodies = server.requestBodies(QStringLiteral("/api/medicine/") + id, QStringLiteral("PUT"));
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->front().toStdString());
        QVERIFY(sent["categoryId"] == json("category-gone"));
        QVERIFY(sent["unit"] == json("Jar"));
        QVERIFY(sent["gstPercent"] == json(7.5));
    }

    void refusalsKeepThePageOpen()
    {
        auto* screen = new MedicineFormScreen(*container, QString());
        screen->resize(800, 1000);
        screen->show();
        QVERIFY(settleNetwork());
        QTest::mouseClick(child<QPushButton>(screen, QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(lastToast(), QStringLiteral("Please fill Name, MRP, Selling Price, and Stock"));
        QVERIFY(screen->isVisible());
        QCOMPARE(server.requestCount(QStringLiteral("/api/medicine"), QStringLiteral("POST")), 0);

        // A custom GST rate: out of range keeps the dialog open; 0.25 is chosen and kept among the slabs.
        auto* gst = child<QComboBox>(screen, QStringLiteral("gstPicker"));
        // The custom entry is the last one in the picker. setCurrentIndex() does not emit
        // activated(), which Qt keeps for a user's choice, so the signal is sent by hand; the
        // count is read afresh on each call.
        const auto chooseCustom = [&] {
            gst->setCurrentIndex(gst->count() - 1);
            Q_EMIT gst->activated(gst->count() - 1);
            return openDialog<CustomGstRateDialog>();
        };
        CustomGstRateDialog* dialog = chooseCustom();
        QVERIFY(dialog);
        // One value above the range, one that is not a number and one below it; the dialog has to
        // stay visible after each so the next can be tried.
        for (const QString& refused : {QStringLiteral("101"), QStringLiteral("abc"), QStringLiteral("-1")}) {
            dialog->field()->setText(refused);
            QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("customGstApply")), Qt::LeftButton);
            QVERIFY2(dialog->isVisible(), qPrintable(refused));
        }
        dialog->field()->setText(QStringLiteral("0.25"));
        QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("customGstApply")), Qt::LeftButton);
        settleEvents();
        QCOMPARE(screen->form().state().selectedGst, 0.25);
        QCOMPARE(gst->currentText(), QStringLiteral("0.25%"));
        delete screen;
        QVERIFY(settleNetwork());

        auto* again = new MedicineFormScreen(*container, QString());
        again->show();
        QVERIFY(settleNetwork());
        // The second page shares the container with the first, so the added rate is still offered,
        // while the selection itself starts again at 12.
        QVERIFY(child<QComboBox>(again, QStringLiteral("gstPicker"))->findText(QStringLiteral("0.25%")) >= 0);
        QCOMPARE(again->form().state().selectedGst, 12.0); // a fresh form
    }

    void compactBelowSixHundredPixels()
    {
        // The two widths on either side of the limit: 599 must be compact, 600 must not.
        for (int width : {599, 600}) {
            auto* screen = new MedicineFormScreen(*container, QString());
            screen->resize(width, 1700);
            screen->show();
            QVERIFY(settleNetwork());
            QCOMPARE(screen->isCompact(), width < 600);
            // Side by side, MRP and Selling Price share a line; compact, Selling Price stands below.
            const QWidget* mrp = screen->fieldFor(F::mrp);
            const QWidget* selling = screen->fieldFor(F::sellingPrice);
            // Both positions are mapped to the page, since y() alone is relative to each field's
            // own parent and could not be compared. At 600 the two are level, so "greater than" is
            // false.
            const int mrpY = mrp->mapTo(screen, QPoint()).y(), sellingY = selling->mapTo(screen, QPoint()).y();
            QCOMPARE(sellingY > mrpY, width < 600);
            saveGrab(screen, QStringLiteral("medicine_form_add_%1").arg(width));
            delete screen;
            QVERIFY(settleNetwork());
        }
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestMedicineFormScreen)
#include "tst_medicine_form_screen.moc"
