// The counter's quick stock update: the stock text read (blanks, signs, no number), the request (an
// empty batch sent, an expiry kept as it came or picked as a local day, none left out), the medicine
// returned (the request laid over the given medicine, then the reply, so a 204 still carries what was
// sent), and the dialog's save with its toasts, over stand-in services. Against the stand-in server, a
// 204 still leaves the local store with the typed stock. With KELVORA_GRAB_DIR set, the dialog is
// pictured there.

#include "inventory_rig.h"

#include "features/inventory/widgets/quick_inventory_update_dialog.h"
#include "support/await.h"
#include "support/mnemonic_marks.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/widget_fit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Tests the quick update from its parts up to the whole. The functions that read the stock text,
// build the request and merge the result are called directly; the dialog then runs over this
// recorder, and at last over live sources with the server and local store behind it. Both
// callables write into the recorder through a captured pointer, so it must outlive the dialog that
// uses them; the test declares it first for that reason of scope. A save passes from the typed
// text to a request, and only a successful one reaches the store.
struct FakePatch {
    // Each patch call as id and body, refused ones included, so its size counts attempts rather
    // than successes.
    std::vector<std::pair<QString, json>> sent;
    std::vector<json> stored;
    // While unset, a patch succeeds with an empty object, which carries no more than a 204 would.
    std::optional<Result<json>> answer;

    QuickInventoryUpdateDialog::Sources sources()
    {
        // The id and body are taken by value, so they live in the coroutine's own frame and do not
        // depend on the caller's arguments.
        return {[this](QString id, json body) -> QCoro::Task<Result<json>> {
                    sent.emplace_back(id, body);
                    co_return answer ? *answer : Result<json>(Success{json::object()});
                },
                [this](json medicine) -> QCoro::Task<void> {
                    stored.push_back(medicine);
                    co_return;
                }};
    }
};

// A fresh medicine for each call, with stock 0 and batch B1. The price is a member the request
// never carries, which shows whether a merge keeps the rest.
json medicine()
{
    return json{{"id", "m-1"}, {"name", "Dolo 650"}, {"stockQuantity", 0}, {"batchNumber", "B1"},
                {"expiryDate", "2027-03-01T00:00:00Z"}, {"mrpPrice", 30.5}};
}

} // namespace

class TestQuickInventoryUpdate : public QObject {
    Q_OBJECT

    InventoryRig rig;

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        rig.makeContainer();
    }

    // Qt Test pairs this table with stockText by name and runs that test once for each row.
    void stockText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("read"); // -1: refused
        QTest::newRow("blanks") << " 12 " << 12.0;
        // Zero is a valid stock and must not be taken for a missing number.
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("half") << "2.5" << 2.5;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("letters") << "abc" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("nan") << "nan" << -1.0;
        QTest::newRow("inf") << "inf" << -1.0;
    }

    void stockText()
    {
        QFETCH(QString, typed);
        QFETCH(double, read);
        const std::optional<double> stock = readStockQuantity(typed);
        QCOMPARE(stock.value_or(-1.0), read);
    }

    void requestAndResult()
    {
        const std::optional<QDateTime> kept = parseIsoDateTime(QStringLiteral("2027-03-01T00:00:00Z"));
        json body = quickUpdateBody(12, QStringLiteral("  "), kept);
        // The whole text is compared, so the order of the members counts too. Stock is written as
        // 12.0, a batch of blanks becomes an empty string, and the kept expiry stays in UTC, with
        // milliseconds and its Z.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"stockQuantity":12.0,"batchNumber":"","expiryDate":"2027-03-01T00:00:00.000Z"})"));
        // A picked day is local midnight and is written without a zone mark, so the calendar day
        // stays as chosen instead of shifting through UTC. The batch loses its outer blanks.
        body = quickUpdateBody(3, QStringLiteral(" B7 "), QDateTime(QDate(2028, 6, 1), QTime(0, 0)));
        QCOMPARE(body["expiryDate"], json("2028-06-01T00:00:00.000"));
        QCOMPARE(body["batchNumber"], json("B7"));
        QVERIFY(!quickUpdateBody(3, QString(), std::nullopt).contains("expiryDate"));

        // 204: the request over the medicine; a reply's members over both.
        json result = quickUpdateResult(medicine(), body, json::object());
        // The body is the second one built above, so stock 3 and batch B7 replace 0 and B1, while
        // the price of 30.5 comes through from the medicine.
        QCOMPARE(result["stockQuantity"], json(3.0));
        QCOMPARE(result["batchNumber"], json("B7"));
        QCOMPARE(result["mrpPrice"], json(30.5));
        // The reply wins over the request, so stock is 4 and not 3, and a member found in neither
        // of the others is added.
        result = quickUpdateResult(medicine(), body, json{{"stockQuantity", 4.0}, {"isExpired", false}});
        QCOMPARE(result["stockQuantity"], json(4.0));
        QCOMPARE(result["isExpired"], json(false));
    }

    // One dialog goes through three saves in turn: text that cannot be read, a refusal, then a
    // success. The recorder is never emptied, so the later counts include the earlier steps.
    void saveAndItsRefusals()
    {
        FakePatch fake;
        QuickInventoryUpdateDialog dialog(medicine(), fake.sources());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quick Update: Dolo 650"));
        // "Save & Continue" shows its "&", not an underline under the C.
        QCOMPARE(testing::mnemonicMarks(&dialog), QStringList());
        QCOMPARE(testing::shownText(dialog.findChild<QPushButton*>(QStringLiteral("quickUpdateSave"))->text()),
                 QStringLiteral("Save & Continue"));
        auto* stock = dialog.findChild<QLineEdit*>(QStringLiteral("quickUpdateStock"));
        QCOMPARE(stock->text(), QStringLiteral("0"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("quickUpdateExpiry"))->text(), QStringLiteral("03/2027"));
        saveGrab(&dialog, QStringLiteral("quick_update"));

        stock->setText(QStringLiteral("abc"));
        await(dialog.save());
        QVERIFY(toastMessages().contains(QStringLiteral("Invalid stock quantity")));
        // Unreadable text ends the save before the patch source is called.
        QVERIFY(fake.sent.empty());

        fake.answer = Result<json>(Failure(QStringLiteral("Failed to patch medicine"), 400));
        stock->setText(QStringLiteral(" 12 "));
        await(dialog.save());
        QVERIFY(toastMessages().contains(QStringLiteral("Failed to patch medicine")));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("quickUpdateSave"))->isEnabled());
        // The field keeps its blanks: the trimmed number goes into the request, not back into the
        // text.
        QCOMPARE(stock->text(), QStringLiteral(" 12 "));

        // Back to the empty success, so the stock of 12 checked below can only come from the
        // request.
        fake.answer.reset();
        await(dialog.save());
        // The refused save and this one; the unreadable text added nothing.
        QCOMPARE(fake.sent.size(), size_t(2));
        QCOMPARE(fake.sent.back().first, QStringLiteral("m-1"));
        QCOMPARE(fake.sent.back().second["stockQuantity"], json(12.0));
        QCOMPARE(fake.sent.back().second["expiryDate"], json("2027-03-01T00:00:00.000Z"));
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.saved());
        QCOMPARE((*dialog.saved())["stockQuantity"], json(12.0));
        // One entry after two patches: the refused save stored nothing.
        QCOMPARE(fake.stored.size(), size_t(1));
        QCOMPARE(fake.stored.front()["stockQuantity"], json(12.0));

        // A medicine without a text id is not sent.
        json noId = medicine();
        // A number in place of the text id. The same recorder serves this second dialog, so its
        // count must stay at 2.
        noId["id"] = 7;
        QuickInventoryUpdateDialog other(noId, fake.sources());
        other.show();
        await(other.save());
        // Kept in a variable so that begin and end belong to the same list.
        const QStringList shown = toastMessages();
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const QString& m) { return m.startsWith(QStringLiteral("Error: ")); }));
        QCOMPARE(fake.sent.size(), size_t(2));
    }

    void a204LeavesTheTypedStockInTheLocalStore()
    {
        const json stored = rig.get(QStringLiteral("/api/medicine?page=1&pageSize=1"))["items"][0];
        const QString id = QString::fromStdString(stored["id"].get<std::string>());
        // Limited to PATCH on this one medicine, so other requests are not given the planted 204.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/medicine/") + id, 204, {}, QStringLiteral("PATCH"))));
        json given = stored;
        QuickInventoryUpdateDialog dialog(given, QuickInventoryUpdateDialog::liveSources(*rig.container));
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("quickUpdateStock"))->setText(QStringLiteral("37"));
        await(dialog.save());
        QVERIFY(settleNetwork());
        QVERIFY(dialog.saved());
        QCOMPARE((*dialog.saved())["stockQuantity"], json(37.0));
        // The search goes by name and may return other medicines too, so the row is then picked by
        // id.
        const auto rows = await(rig.container->read(databaseServiceProvider).searchInventory(QString::fromStdString(stored["name"].get<std::string>()), 50));
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QVariantMap& r) { return r.value(QStringLiteral("id")).toString() == id; });
        // Has to come before the row is read, since dereferencing the end iterator is undefined.
        QVERIFY(row != rows.end());
        QCOMPARE(row->value(QStringLiteral("stockQuantity")).toDouble(), 37.0);
    }
};

// The class is declared in this .cpp file, so the moc output is included after it, where the full
// declaration is known.
QTEST_MAIN(TestQuickInventoryUpdate)
#include "tst_quick_inventory_update.moc"
