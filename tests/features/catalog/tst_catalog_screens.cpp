// The catalogue administration, the public catalogue and the order inbox over the stand-in server, by
// keyboard where a field has focus: "Chronic Meds" created, a medicine added at 90, a bulk "InStock", a
// line removed, the share address, a 401 shown as a failure without renewal; the public catalogue without
// a token, a cart of 2 + 1, a blank name refused, the order placed and then confirmed and completed in
// the inbox; a stopped server.

#include "core/number_text.h"
#include "config/api_config_notifier.h"
#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/catalog/screens/admin_catalog_screen.h"
#include "features/catalog/screens/admin_orders_screen.h"
#include "features/catalog/screens/public_catalog_screen.h"
#include "providers/api_config_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"
#include "services/secret_store.h"
#include "support/await.h"
#include "support/mnemonic_marks.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"
#include "widgets/text_table.h"
#include "widgets/url_opener.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using json = nlohmann::ordered_json;

namespace {

// Stands in for the desktop's browser: it says yes to every address and only keeps it, so the
// share step runs to its end and the test reads the address from the list.
struct FakeOpener : UrlOpener {
    QList<QUrl> opened;
    bool canOpen(const QUrl&) override { return true; }
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

// A server on loopback that keeps each request's head and answers an empty list.
class HeadCatcher : public QTcpServer {
public:
    QList<QByteArray> heads;
    HeadCatcher()
    {
        // No port is given, so the system picks a free one; the test asks serverPort() for it when
        // it builds the base address.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop takes
            // them until nextPendingConnection() returns null. The socket is also the context of
            // the inner connection, which therefore ends with it.
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    heads << socket->readAll();
                    // The stated length of 2 is the length of "[]". disconnectFromHost() closes
                    // only after the pending bytes are written, so the answer still goes out
                    // whole.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: 2\r\n\r\n[]");
                    socket->disconnectFromHost();
                });
        });
    }
};

// Gives an empty string when no snack bar is shown, because last() on an empty list is not
// allowed; a comparison then fails with a readable message.
QString lastSnack()
{
    return AppNotification::shownSnackBars().isEmpty() ? QString() : AppNotification::shownSnackBars().last();
}

} // namespace

// The slots share one server, one sign-in and one main container, all made in initTestCase. Qt
// Test runs them in the order declared, and that order matters: the administration test expects to
// find no catalogue and deletes its own, while the order test creates one and leaves it there.
class TestCatalogScreens : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    // Holds prefs.ini and is removed with the test object. Members are destroyed in reverse order,
    // so the container goes first, then the preferences it was given, then this directory, then
    // the server.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ProviderContainer> container;
    // Not owned: it points to the opener of the container built last. Each containerOn() call
    // moves it, so it may be read only while that newest container lives.
    FakeOpener* opener = nullptr;
    json medicine;

    // Builds a container whose HTTP client comes from the test server while its configuration
    // names any base address. That lets one test send its requests to another listener and still
    // be signed in. Calling it also replaces `opener`.
    std::unique_ptr<ProviderContainer> containerOn(const QString& base, const QString& withToken)
    {
        auto fake = std::make_unique<FakeOpener>();
        opener = fake.get();
        // The factory lambda below captures a raw pointer because a captured unique_ptr would make
        // the lambda uncopyable. Until the factory runs, nobody owns the object.
        auto* held = fake.release();
        auto made = std::make_unique<ProviderContainer>(std::vector<Override>{
            httpClientOn(server, token),
            overrideSharedPreferences(*prefs),
            overrideProvider(apiConfigProvider,
                             [base, withToken](Ref&) {
                                 // Base address and token are captured by value, since the factory
                                 // may run after the arguments of containerOn() are gone.
                                 ApiConfig config;
                                 config.baseUrl = base;
                                 config.token = withToken;
                                 return std::make_unique<ApiConfigNotifier>(config);
                             }),
            overrideProvider(urlOpenerProvider, [held](Ref&) { return std::unique_ptr<UrlOpener>(held); }),
        });
        // The pointer gets its owner only when the factory runs, so it is made to run here, even
        // for a container in which no screen ever opens an address.
        made->read(urlOpenerProvider); // owned from now on
        return made;
    }

    // A search that ignores the typed text and always finds the one medicine taken from the
    // server. The picker thus needs no local database, yet the id it hands on is one the server
    // knows.
    MedicineSearchBar::Search oneMedicine()
    {
        // Copied, so the returned function holds the value itself and does not depend on this
        // object's member.
        const json m = medicine;
        return [m](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> {
            // A medicine without "mrpPrice" gets 0.0 here. The stock of 10 is fixed and need not
            // equal the server's figure, which is why the later checks read stock from the
            // screen's own lines.
            localdb::Rows inventory{QVariantMap{{QStringLiteral("id"), QString::fromStdString(m["id"].get<std::string>())},
                                                {QStringLiteral("name"), QString::fromStdString(m["name"].get<std::string>())},
                                                {QStringLiteral("mrp"), m.value("mrpPrice", 0.0)},
                                                {QStringLiteral("stockQuantity"), 10.0}}};
            // There is no co_await before this, so the search never has to wait for anything; the
            // second list of hits is left empty.
            co_return localdb::CounterHits{inventory, {}};
        };
    }

    int requests(const QString& path, const QString& method = {}) { return server.requestCount(path, method); }

private slots:
    // The order is needed: the token comes from the running server, and the container takes both
    // the token and the preferences.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")), std::make_shared<MemorySecretStore>());
        // These two values come back in the share check: the portal address, which ends in a
        // slash, then "#/c/", then "greenlife".
        prefs->setString(QStringLiteral("session_subdomain"), QStringLiteral("greenlife"));
        prefs->setString(QStringLiteral("catalogPortalUrl"), QStringLiteral("https://portal.test/"));
        container = containerOn(server.baseUrlText(), token);
        // A medicine the server really has, because its id is later posted as a catalogue line.
        const json listed = server.send("GET", QStringLiteral("/api/medicine?page=1&pageSize=5"), {}, token).json();
        medicine = listed["items"][0];
        QVERIFY(medicine.is_object());
    }

    // Runs before each test slot, so every one begins with the server's controls reset; the slots
    // compare exact request counts such as 0 or 1.
    void init() { QVERIFY(server.resetControls()); }

    // One screen is carried through all the steps, and each step relies on the one before: the
    // catalogue created is the one selected, its lines are filled, reduced and shared, and it is
    // deleted at the end.
    void catalogueAdministration()
    {
        AdminCatalogScreen screen(*container);
        screen.setMedicineSearch(oneMedicine());
        screen.resize(1280, 800);
        QVERIFY(showActive(screen));
        // The first load must be answered before the checks, or an empty list would say nothing
        // about what the server returned.
        QVERIFY(settleNetwork());
        QVERIFY(screen.catalogs().empty());
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("catalogTitle"))->text(), QStringLiteral("Select a Catalog"));
        QVERIFY(!screen.findChild<QWidget*>(QStringLiteral("catalogShare"))->isVisible());
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("catalogsEmpty"))->isVisible());

        // A name of blanks creates nothing.
        screen.findChild<QPushButton*>(QStringLiteral("catalogNew"))->click();
        auto* dialog = shownTopLevel<QDialog>(QStringLiteral("createCatalog"));
        QVERIFY(dialog);
        // The keys go to whatever has the focus, so this also needs the dialog to put the focus in
        // a field without a click.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("   "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(requests(QStringLiteral("/api/v1/catalogs"), QStringLiteral("POST")), 0);

        screen.findChild<QPushButton*>(QStringLiteral("catalogNew"))->click();
        dialog = shownTopLevel<QDialog>(QStringLiteral("createCatalog"));
        QVERIFY(dialog);
        // Focus arrives through the event loop after the dialog is shown, so the check is retried
        // instead of made once.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("catalogName"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Chronic Meds"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Two blanks as the description; the posted body is expected to hold null for it, not the
        // blanks.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("  "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(settleNetwork());
        const auto created = server.requestBodies(QStringLiteral("/api/v1/catalogs"), QStringLiteral("POST"));
        // The bodies come as an optional, tested before it is used. A size of exactly 1 also
        // confirms that the earlier attempt with a blank name posted nothing.
        QVERIFY(created && created->size() == 1);
        QCOMPARE(json::parse(created->first().toStdString())["description"], json(nullptr));
        // Nothing was clicked in the list: creating a catalogue also selects it. With no line in
        // it yet, the button for adding the first one must show.
        QCOMPARE(screen.selected()->name, QStringLiteral("Chronic Meds"));
        QVERIFY(screen.findChild<QPushButton*>(QStringLiteral("catalogAddFirst"))->isVisible());

        // One medicine at a special price of 90.
        screen.showMedicinePicker();
        auto* picker = shownTopLevel<QDialog>(QStringLiteral("medicinePicker"));
        QVERIFY(picker);
        QLineEdit* search = picker->findChild<MedicineSearchBar*>()->field();
        QTest::keyClicks(search, QStringLiteral("ab"));
        settleEvents();
        QCOMPARE(picker->findChild<MedicineSearchBar*>()->hits().size(), size_t(1));
        // Down moves from the field to the first hit and Return takes it, which opens the price
        // dialog.
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Return);
        settleEvents();
        auto* price = shownTopLevel<QDialog>(QStringLiteral("addToCatalog"));
        QVERIFY(price);
        auto* priceField = price->findChild<QLineEdit*>(QStringLiteral("specialPrice"));
        QVERIFY(priceField->placeholderText().startsWith(QStringLiteral("Current MRP: ₹")));
        // Waits for the focus, because the keys that follow are meant to work as they would for a
        // user who types at once.
        QTRY_VERIFY(priceField->hasFocus());
        QTest::keyClicks(priceField, QStringLiteral("90"));
        QTest::keyClick(priceField, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.lines().size(), size_t(1));
        // Columns are name, price and actions, numbered 0 to 2. The same model pointer is used
        // again after the bulk add, so the view has to keep its model when the lines change.
        auto* model = screen.linesView()->model();
        // The typed 90 comes back with the currency sign and two decimals.
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("₹90.00"));
        // Under the special price the selling price, struck through; under the name the maker and the
        // stock, each on its own line.
        const CatalogItemDto& added = screen.lines().front();
        const TableCell priceCell = model->index(0, 1).data(TextTableModel::cellRole).value<TableCell>();
        QCOMPARE(priceCell.detail, QStringLiteral("MRP: ₹") + formatMoney2(added.sellingPrice));
        QVERIFY(priceCell.detailStruck);
        const TableCell nameCell = model->index(0, 0).data(TextTableModel::cellRole).value<TableCell>();
        // With a maker the detail has two lines, the maker and then the stock; without one it is
        // the stock line alone.
        QCOMPARE(nameCell.detail, (added.manufacturerName ? *added.manufacturerName + QLatin1Char('\n') : QString()) +
                                      QStringLiteral("Stock: ") + formatReal(added.stockQuantity));
        // The comparison above would also pass for a line with no maker, so this makes sure the
        // two-line form was the one tested. It is the last use of `added`, which refers into the
        // lines and must not be used once the bulk add changes them.
        QVERIFY(added.manufacturerName && !added.manufacturerName->isEmpty());

        // The add menu's entries ("Bulk: In Stock & Not Expired") read as written.
        QCOMPARE(testing::mnemonicMarks(&screen), QStringList());

        // Bulk: the in-stock medicines only.
        screen.bulkAdd(QStringLiteral("InStock"));
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Bulk add completed successfully!"));
        // One line was there already, so more than one means the bulk add brought something in.
        QVERIFY(screen.lines().size() > 1);
        // The medicine added by hand is let through whatever its stock, because it did not pass
        // the bulk filter.
        for (const CatalogItemDto& line : screen.lines())
            QVERIFY2(line.stockQuantity > 0 || line.medicineId == QString::fromStdString(medicine["id"].get<std::string>()),
                     qPrintable(line.medicineName));
        saveGrab(&screen, QStringLiteral("catalog-1280"));

        // A line taken out.
        const size_t before = screen.lines().size();
        // Row 0, actions column, first action. The count is taken just before, so the check holds
        // however many lines the bulk add produced.
        screen.linesView()->chooseAction(model->index(0, 2), 0);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.lines().size(), before - 1);

        // The share address names the store.
        screen.findChild<QPushButton*>(QStringLiteral("catalogShare"))->click();
        QCOMPARE(opener->opened.size(), 1);
        // Full decoding turns the percent escapes back, so the line break and the "#" can be
        // compared as plain text.
        const QString text = QUrlQuery(opener->opened.first()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        QVERIFY2(text.endsWith(QStringLiteral("\nhttps://portal.test/#/c/greenlife")), qPrintable(text));

        // A 401 is a failure like another: no renewal, nobody signed out.
        ServerFault unauthorized;
        unauthorized.path = QStringLiteral("/api/v1/catalogs");
        unauthorized.mode = FaultMode::Unauthorized;
        QVERIFY(server.addFault(unauthorized));
        screen.fetchCatalogs();
        QVERIFY(settleNetwork());
        QVERIFY2(lastSnack().startsWith(QStringLiteral("Failed to load catalogs: ")), qPrintable(lastSnack()));
        // The two checks belong together: no renewal was asked for, and the token is still in the
        // configuration, so the 401 did not end the session.
        QCOMPARE(requests(QStringLiteral("/api/auth/refresh")), 0);
        QCOMPARE(container->read(apiConfigProvider).state().token, std::optional<QString>(token));
        QCOMPARE(screen.catalogs().size(), size_t(1)); // the list held stays

        // Deleting the selected catalogue leaves none selected.
        ConfirmDialog::setNextAnswer(true);
        // The answer is set beforehand because the confirmation is asked inside this call, and
        // await() does not return until the deletion is over.
        await(screen.deleteCatalog(screen.selected()->id));
        QVERIFY(settleNetwork());
        QVERIFY(screen.catalogs().empty());
        QVERIFY(!screen.selected());
    }

    // Uses a bare socket server because the check is on the raw request line and headers. The
    // container does carry a token, so a missing header shows that the public request leaves it
    // out.
    void publicCatalogueSendsNoToken()
    {
        HeadCatcher catcher;
        // Declared before the screen, which keeps using the container and so must be destroyed
        // first.
        auto other = containerOn(QStringLiteral("http://127.0.0.1:%1").arg(catcher.serverPort()), token);
        PublicCatalogScreen screen(*other, QStringLiteral("green life"));
        // The screen is never shown; constructing it is enough to send the request.
        QTRY_VERIFY(!catcher.heads.isEmpty());
        QVERIFY(settleNetwork());
        const QByteArray head = catcher.heads.first();
        // The blank in the name must be sent as %20. The space that ends the expected text is the
        // one before the HTTP version, so nothing may follow the name in the path.
        QVERIFY2(head.startsWith("GET /api/v1/public/catalog/green%20life "), head.constData());
        // Header names may be written in any case, so the head is lowered before the search.
        QVERIFY(!head.toLower().contains("authorization"));
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("publicCatalogEmpty")));
        QVERIFY(!screen.cartButton()->isVisible());
    }

    void orderFromPublicCatalogueToInbox()
    {
        // The catalogue is created and filled by direct requests, since this test is about
        // ordering and not about the administration screen.
        const json catalog = server.sendJson("POST", QStringLiteral("/api/v1/catalogs"), json{{"name", "All"}}, token).json();
        const QString catalogId = QString::fromStdString(catalog["id"].get<std::string>());
        QCOMPARE(server.send("POST", QStringLiteral("/api/v1/catalogs/%1/items/bulk?filter=All").arg(catalogId), {}, token).status, 200);

        PublicCatalogScreen screen(*container, QStringLiteral("greenlife"));
        screen.resize(900, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // Rows 0 and 1 are used below, so an empty or nearly empty catalogue has to fail here.
        QVERIFY(screen.model()->rowCount() > 2);
        screen.list()->setFocus();
        screen.list()->setCurrentIndex(screen.model()->index(0));
        // Plus twice on the first row gives 2, Return on the second row gives 1. The button counts
        // units, 2 + 1 = 3, while the order sent later has two items.
        QTest::keyClick(screen.list(), Qt::Key_Plus);
        QTest::keyClick(screen.list(), Qt::Key_Plus);
        screen.list()->setCurrentIndex(screen.model()->index(1));
        QTest::keyClick(screen.list(), Qt::Key_Return);
        QCOMPARE(screen.cartButton()->text(), QStringLiteral("View Cart (3 items)"));
        QVERIFY(screen.cartButton()->isVisible());

        screen.cartButton()->click();
        auto* sheet = shownTopLevel<ReviewOrderSheet>(QStringLiteral("reviewOrderSheet"));
        QVERIFY(sheet);
        saveGrab(&screen, QStringLiteral("public-catalog"));
        saveGrab(sheet, QStringLiteral("public-catalog-review"));
        // Blanks are no name: nothing is sent.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("orderName"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("   "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The phone number is good on purpose: only the name error may appear, which shows that
        // the fields are judged separately.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9876543210"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(settleNetwork());
        QVERIFY(sheet->findChild<QLabel*>(QStringLiteral("orderNameError"))->isVisible());
        QVERIFY(!sheet->findChild<QLabel*>(QStringLiteral("orderPhoneError"))->isVisible());
        QCOMPARE(requests(QStringLiteral("/api/v1/public/catalog/greenlife/order")), 0);
        auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("orderName"));
        name->setFocus();
        // The refused blanks are still in the field; selecting them makes the new name replace
        // them instead of following them.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Asha Verma"));
        // The phone number from the first attempt is still in the sheet, so Return is now enough
        // to send the order.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(settleNetwork());
        // Retried because the sheet may go away only when the event loop runs. From here on
        // `sheet` must not be used.
        QTRY_VERIFY(!shownTopLevel<ReviewOrderSheet>(QStringLiteral("reviewOrderSheet")));
        QVERIFY(screen.cart().isEmpty());
        QVERIFY(!screen.cartButton()->isVisible());
        QVERIFY(shownTopLevel<QWidget>(QStringLiteral("orderPlacedDialog")));
        const auto sent = server.requestBodies(QStringLiteral("/api/v1/public/catalog/greenlife/order"));
        QVERIFY(sent && sent->size() == 1);
        const json order = json::parse(sent->first().toStdString());
        // Notes were never typed and are sent as null. The items keep the order in which they were
        // put in the cart, so the first has quantity 2.
        QCOMPARE(order["notes"], json(nullptr));
        QCOMPARE(order["items"].size(), size_t(2));
        QCOMPARE(order["items"][0]["quantity"], json(2));
        shownTopLevel<QWidget>(QStringLiteral("orderPlacedDialog"))->close();

        // In the inbox, newest first.
        AdminOrdersScreen inbox(*container);
        inbox.resize(1280, 800);
        QVERIFY(showActive(inbox));
        QVERIFY(settleNetwork());
        // No row was clicked: the inbox opens with an order already shown, and the customer's name
        // proves it is the new one.
        QVERIFY(inbox.shown());
        QCOMPARE(inbox.findChild<QLabel*>(QStringLiteral("orderCustomer"))->text(), QStringLiteral("Asha Verma"));
        QCOMPARE(inbox.findChild<QLabel*>(QStringLiteral("orderStatus"))->text(), QStringLiteral("PENDING"));
        saveGrab(&inbox, QStringLiteral("orders-1280"));
        inbox.findChild<QPushButton*>(QStringLiteral("orderConfirm"))->click();
        QVERIFY(settleNetwork());
        // The path ends before the order's id, so the id need not be known. The body is the bare
        // status number: 1 for confirmed, then 2 for completed.
        auto bodies = server.requestBodies(QStringLiteral("/api/v1/orders/"), QStringLiteral("PUT"));
        QVERIFY(bodies && bodies->size() == 1);
        QCOMPARE(bodies->first(), QByteArray("1"));
        QCOMPARE(inbox.findChild<QLabel*>(QStringLiteral("orderStatus"))->text(), QStringLiteral("CONFIRMED"));
        QVERIFY(!inbox.findChild<QPushButton*>(QStringLiteral("orderConfirm"))->isVisible());
        QVERIFY(inbox.findChild<QPushButton*>(QStringLiteral("orderComplete"))->isVisible());
        // The list row must follow the detail pane; it writes the status as "Confirmed" where the
        // label uses capitals.
        QCOMPARE(inbox.listView()->model()->index(0, 2).data(TextTableModel::cellRole).value<TableCell>().text,
                 QStringLiteral("Confirmed"));
        inbox.findChild<QPushButton*>(QStringLiteral("orderComplete"))->click();
        QVERIFY(settleNetwork());
        bodies = server.requestBodies(QStringLiteral("/api/v1/orders/"), QStringLiteral("PUT"));
        // Both updates are in the list by now, so the last one is the completion.
        QCOMPARE(bodies->last(), QByteArray("2"));
        QCOMPARE(inbox.findChild<QLabel*>(QStringLiteral("orderStatus"))->text(), QStringLiteral("COMPLETED"));
        // A refused change leaves everything.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/v1/orders/"), 400, R"({"message":"no"})", QStringLiteral("PUT"))));
        // 3 is a status the server reads, so the refusal comes from the fault added above and not
        // from the number.
        await(inbox.updateStatus(QString::fromStdString((*inbox.shown())["id"].get<std::string>()), 3));
        QCOMPARE(lastSnack(), QStringLiteral("Failed to update status"));
        QCOMPARE(inbox.findChild<QLabel*>(QStringLiteral("orderStatus"))->text(), QStringLiteral("COMPLETED"));
        // The stand-in reads only 0 to 3.
        QCOMPARE(server.send("PUT", QStringLiteral("/api/v1/orders/%1/status").arg(QString::fromStdString((*inbox.shown())["id"].get<std::string>())),
                             "7", token).status, 400);

        // A stopped server: the failure with Retry; the cart stays.
        screen.addToCart(screen.model()->item(0).medicineId);
        // The order emptied the cart, so a line was put in again first; the cart button still
        // showing below proves that a failed load does not clear it.
        server.stop();
        screen.fetchCatalog();
        QVERIFY(settleNetwork());
        auto* error = screen.findChild<QLabel*>(QStringLiteral("publicCatalogError"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Failed to load catalog."));
        QVERIFY(screen.findChild<QPushButton*>(QStringLiteral("publicCatalogRetry"))->isVisible());
        QVERIFY(screen.cartButton()->isVisible());
        // The container keeps the base address it got in initTestCase, so Retry can succeed only
        // if the server comes back at that same address.
        QVERIFY(server.start());
        screen.findChild<QPushButton*>(QStringLiteral("publicCatalogRetry"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(screen.model()->rowCount() > 2);
    }
};

// The screens are widgets, so the test needs the full QApplication that this macro creates.
QTEST_MAIN(TestCatalogScreens)
#include "tst_catalog_screens.moc"
