// The store tab against the stand-in server: what it loads, validates and sends, the invoice number
// preview, the GST slab editor, the e-invoice and e-way bill sections, and the signature and logo
// pictures.

#include "providers/gst_rates_provider.h"
#include "features/settings/models/invoice_number_preview.h"
#include "features/settings/providers/settings_provider.h"
#include "features/settings/screens/store_settings_tab.h"
#include "features/settings/widgets/compliance_settings_section.h"
#include "features/settings/widgets/gst_rates_settings_section.h"
#include "features/settings/widgets/invoice_preview_box.h"
#include "widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "settings_screen_harness.h"
#include "support/mock_clock.h"

#include "core/theme/app_theme.h"
#include "support/await.h"
#include "support/settle.h"

#include <QApplication>
#include <QBuffer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The smallest box holding every pixel that is not transparent.
QRect inkBox(const QImage& image)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. A picture
    // without ink therefore returns an empty box. The alpha limit of 40 out of 255 leaves out the
    // faint rim of smoothed edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Encodes a picture in memory, giving the tests real PNG bytes without a file. The array is
// declared before the buffer that writes into it, so it outlives it.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The state of the store before each test, and also the base of the JSON expected from the form.
// It has no invoice prefix, first invoice number or logo, so those start out absent. The discount
// is written as 0.0 to stay a real number when dumped.
const json kDemoStore = json::parse(R"({"name":"GreenLife Pharmacy","email":"contact@greenlife.test",)"
                                    R"("phone":"9876543210","address":"12 MG Road, Bengaluru",)"
                                    R"("gstNumber":"29ABCDE1234F1Z5","licenseNumber":"KA-BLR-20B-12345",)"
                                    R"("foodLicenceNumber":"","termsAndConditions":"Goods once sold will not be taken back.",)"
                                    R"("defaultDiscountPercent":0.0,"state":"Karnataka","stateCode":"29",)"
                                    R"("storeSignatureType":"upload"})");

} // namespace

// Tests the store tab as a whole, its sections on their own and the functions that draw signatures
// and previews. Tests that need the server build a SettingsHarness and then a window. The harness
// is declared first because the widgets use its container until they are destroyed. The server
// keeps its data between tests, so init() writes a known state each time.
class TestStoreSettingsTab : public QObject {
    Q_OBJECT

    TestServer server;
    // The invoice-number preview names the financial year of today.
    std::unique_ptr<MockClock> clock;

    // Writes both sets of settings straight to the server, past the client under test. As the
    // store's settings are replaced whole, a prefix or first number saved by an earlier test
    // disappears too. A failed check here only leaves this helper, but the failure is recorded and
    // the test after init() is not run.
    void resetStore()
    {
        const QString token = server.accessToken(TestServer::kAdminEmail);
        QCOMPARE(server.sendJson("PUT", "/api/store-settings", kDemoStore, token).status, 200);
        // Later tests rely on these values: switched on, no sandbox, and a password already
        // stored.
        QCOMPARE(server.sendJson("PUT", "/api/einvoice/settings",
                                 json{{"enabled", true}, {"sandbox", false}, {"username", "gl"}, {"password", "pw1"}},
                                 token)
                     .status,
                 200);
    }

    // Returns the tab once the store's settings have arrived, or null after five seconds; callers
    // must check, because the fields are not filled before that. The window owns the tab. QVERIFY
    // cannot be used here, since it returns without a value.
    StoreSettingsTab* openTab(SettingsHarness& h, QWidget& window)
    {
        auto* tab = new StoreSettingsTab(*h.container, &window);
        window.resize(900, 800);
        window.show();
        auto& store = h.container->read(storeSettingsProvider);
        if (!QTest::qWaitFor([&] { return store.state().settings.has_value(); }, 5000))
            return nullptr;
        return tab;
    }

private slots:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.log())); }
    void init()
    {
        // A fixed day within the financial year 2026-27, set before any tab is built so that each
        // preview sees it.
        clock = std::make_unique<MockClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        resetStore();
        // Comes after resetStore, whose own PUT must not show up where
        // einvoiceSectionWaitsForItsSettings expects none.
        server.resetControls();
    }
    // Runs after a failed test as well, so the fixed time never reaches past the test it was set
    // for.
    void cleanup() { clock.reset(); }

    void loadsEditsAndSavesTheStoreSettings()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        auto* tab = openTab(h, window);
        QVERIFY(tab);
        QCOMPARE(tab->field("name")->text(), QStringLiteral("GreenLife Pharmacy"));
        QCOMPARE(tab->field("defaultDiscountPercent")->text(), QString());  // 0 shows empty
        QCOMPARE(tab->field("invoicePrefix")->text(), QString());

        tab->field("phone")->setText(QStringLiteral("  080 4000 1234 "));
        tab->field("defaultDiscountPercent")->setText(QStringLiteral("5"));
        tab->field("invoiceSequenceStart")->setText(QStringLiteral("12a"));  // not a whole number: left out
        tab->field("invoicePrefix")->setText(QStringLiteral("  "));        // blank: left out
        // Builds the request from the form without sending it, so the exact content can be checked
        // first.
        const json sent = tab->buildRequest().toJson();
        json expected = kDemoStore;
        expected["phone"] = "080 4000 1234";
        expected["defaultDiscountPercent"] = 5.0;
        // Compared as text because parsed JSON numbers 5 and 5.0 count as equal. The text also
        // shows a key too many, such as a blank prefix sent along.
        QCOMPARE(QString::fromStdString(sent.dump()), QString::fromStdString(expected.dump()));

        tab->field("invoiceSequenceStart")->setText(QStringLiteral("1001"));
        QVERIFY(await(tab->save()));
        // The user typed "5". The form now shows "5.0" because it was filled again from the reload
        // after the save.
        QCOMPARE(tab->field("defaultDiscountPercent")->text(), QStringLiteral("5.0"));
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Settings saved"));
        const auto stored = server.send("GET", "/api/store-settings", {}, h.client.token).json();
        QVERIFY(stored["phone"] == "080 4000 1234");
        QVERIFY(stored["invoiceSequenceStart"] == 1001);
        // Leaving a value out of the request must leave it absent on the server, not stored as an
        // empty text.
        QVERIFY(!stored.contains("invoicePrefix") && !stored.contains("storeLogo"));
        QCOMPARE(QString::fromStdString(stored["defaultDiscountPercent"].dump()), QStringLiteral("5.0"));
    }

    void requiredFieldsStopTheSave()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        auto* tab = openTab(h, window);
        QVERIFY(tab);
        // Blanks alone count as empty for a required field.
        tab->field("email")->setText(QStringLiteral("   "));
        server.clearRequestCounts();
        QVERIFY(!await(tab->save()));
        QCOMPARE(tab->field("email")->error(), QStringLiteral("Required"));
        QCOMPARE(tab->field("name")->error(), QString());
        // Only PUT requests are counted, since the tab may read the settings without saving
        // anything.
        QCOMPARE(server.requestCount("/api/store-settings", "PUT"), 0);
    }

    void formIsRefilledOnlyFromASuccessfulReload()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        auto* tab = openTab(h, window);
        QVERIFY(tab);
        // The save goes through; the reload after it fails: what the user typed stays on screen.
        tab->field("name")->setText(QStringLiteral("  GreenLife Plus  "));
        // Queued after the tab has loaded, otherwise the first read would use it up. It is limited
        // to GET so that the save itself passes.
        ServerFault fault;
        fault.path = QStringLiteral("/api/store-settings");
        fault.method = QStringLiteral("GET");
        fault.status = 503;
        QVERIFY(server.addFault(fault));
        // The result tells whether the settings were saved; a failed reload does not turn it into
        // false.
        QVERIFY(await(tab->save()));
        // The blanks around the name prove that the field was not touched: a refill would bring
        // back the trimmed name.
        QCOMPARE(tab->field("name")->text(), QStringLiteral("  GreenLife Plus  "));
        // With a working reload the form shows the server's view.
        QVERIFY(await(tab->save()));
        QCOMPARE(tab->field("name")->text(), QStringLiteral("GreenLife Plus"));
    }

    // Without a prefix the number is INV, the financial year and the sequence; with one it is just
    // the prefix and the sequence. The date is a column because the year changes on 1 April.
    void invoicePreview_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("tooLong");
        // The financial year runs from April to March, so 31 March 2026 still lies in 2025-26,
        // written "2526". One day later it is "2627".
        QTest::newRow("31 March") << QDate(2026, 3, 31) << "" << "" << "INV/2526/1" << "INV/2526/2" << false;
        QTest::newRow("1 April") << QDate(2026, 4, 1) << "" << "" << "INV/2627/1" << "INV/2627/2" << false;
        // Both years are cut to two digits: 2099 gives "99" and 2100 gives "00", with its leading
        // zero kept.
        QTest::newRow("century turn") << QDate(2099, 4, 1) << "" << "" << "INV/9900/1" << "INV/9900/2" << false;
        // Fifteen letters and one digit make exactly 16, which is still allowed. In the next row
        // the sequence 10 makes 17, which is too long.
        QTest::newRow("16 characters") << QDate(2026, 5, 1) << "ABCDEFGHIJKLMNO" << "1" << "ABCDEFGHIJKLMNO1"
                                       << "ABCDEFGHIJKLMNO2" << false;
        QTest::newRow("17 characters") << QDate(2026, 5, 1) << "ABCDEFGHIJKLMNO" << "10" << "ABCDEFGHIJKLMNO10"
                                       << "ABCDEFGHIJKLMNO11" << true;
        // The prefix is trimmed to "GL/". "12a" is not read as 12 but dropped altogether, so
        // counting starts at 1.
        QTest::newRow("sequence not a number") << QDate(2026, 5, 1) << " GL/ " << "12a" << "GL/1" << "GL/2" << false;
        // The sequence is handled as a number, so "0099" becomes 99 and the one after it is 100.
        QTest::newRow("no leading zeros") << QDate(2026, 5, 1) << "GL/" << "0099" << "GL/99" << "GL/100" << false;
    }

    void invoicePreview()
    {
        QFETCH(QDate, today);
        QFETCH(QString, prefix);
        QFETCH(QString, sequence);
        QFETCH(QString, first);
        QFETCH(QString, next);
        QFETCH(bool, tooLong);
        const auto p = previewInvoiceNumbers(prefix, sequence, today);
        QCOMPARE(p.first, first);
        QCOMPARE(p.next, next);
        // The length is that of the first number, not of the next one, which can be a digit
        // longer, as with 99 and 100.
        QCOMPARE(p.length, first.size());
        QCOMPARE(p.tooLong, tooLong);
        InvoicePreviewBox box(nullptr);
        box.showPreview(p);
        // The badge repeats that length: "INV/2526/1" has ten characters and shows "10/16 chars".
        QCOMPARE(box.findChild<QLabel*>("invoicePreviewBadge")->text(), QStringLiteral("%1/16 chars").arg(first.size()));
    }

    void gstSlabEditor()
    {
        // The preferences live in a temporary folder, so the rates stored on this machine are not
        // touched. The folder is declared first and is therefore removed last.
        QTemporaryDir dir;
        Preferences prefs(dir.filePath("p.ini"), std::make_shared<MemorySecretStore>());
        GstRatesNotifier rates(&prefs);
        QWidget window;
        auto* section = new GstRatesSettingsSection(rates, &window);
        auto* input = section->findChild<QLineEdit*>("gstCustomRate");
        auto* error = section->findChild<QLabel*>("gstRateError");
        // Enters a rate as a user would: text in the field, then Return.
        auto add = [&](const QString& text) {
            input->setText(text);
            QTest::keyClick(input, Qt::Key_Return);
        };
        add("0.25");
        // Exactly one entry, so the rate was added and not added twice. Comparing with == works
        // because 0.25 has an exact binary form.
        QVERIFY(std::count(rates.state().begin(), rates.state().end(), 0.25) == 1);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("GST rate 0.25% added successfully"));
        QVERIFY(input->text().isEmpty());
        add("18");
        QCOMPARE(error->text(), QStringLiteral("18% is already configured"));
        // A refused rate stays in the field to be corrected, while an accepted one empties it, as
        // checked above.
        QCOMPARE(input->text(), QStringLiteral("18"));
        // Above the range, below it, not a number, and nothing at all; the four share one message.
        for (const char* bad : {"100.5", "-1", "abc", ""}) {
            // Without this, the message of the previous bad value would satisfy the check for the
            // next one.
            error->clear();
            add(bad);
            QCOMPARE(error->text(), QStringLiteral("Enter a valid rate (0 - 100%)"));
        }
        add("12.001");  // passes the duplicate check, rounds onto 12
        QVERIFY(error->isHidden());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("GST rate 12% added successfully"));
        // The chip of 0 has no cross; the others have one.
        const auto chips = section->findChildren<QFrame*>("gstChip");
        // One chip for each rate. This also guards the loop below, which would pass without
        // checking anything if no chips were found.
        QCOMPARE(int(chips.size()), int(rates.state().size()));
        // Compares two yes-or-no values: the remove button is missing exactly when the rate is 0.
        for (auto* chip : chips)
            QCOMPARE(chip->findChild<QToolButton*>("gstChipRemove") == nullptr, chip->property("rate").toDouble() == 0);
        QTest::mouseClick(section->findChild<QPushButton*>("gstResetDefaults"), Qt::LeftButton);
        QCOMPARE(rates.state(), defaultGstRates());
    }

    void einvoiceSectionWaitsForItsSettings()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        ServerFault fault;
        fault.path = QStringLiteral("/api/einvoice/settings");
        fault.method = QStringLiteral("GET");
        fault.status = 503;
        // Queued before the section exists, because its first read has to be the one that fails.
        QVERIFY(server.addFault(fault));
        QWidget window;
        ComplianceSettingsSection section(ComplianceSettingsSection::Kind::EInvoice, *h.container, &window);
        window.show();
        auto* toggle = section.findChild<QCheckBox*>("einvoiceEnabled");
        QTRY_VERIFY(!section.findChild<QLabel*>("complianceLoadErrorText")->text().isEmpty());
        QCOMPARE(section.findChild<QLabel*>("complianceLoadErrorText")->text(), QStringLiteral("Server error (503)"));
        // Until the stored settings are known the switch would show a made-up value, and saving it
        // would overwrite the real one.
        QVERIFY(!toggle->isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Calling save() directly goes past the disabled switch, so the section itself must refuse
        // to save what it never loaded.
        await(section.save());
        QCOMPARE(server.requestCount("/api/einvoice/settings", "PUT"), 0);  // nothing saved over the stored ones

        // The fault has been used up by now, so the retry gets the real settings.
        QTest::mouseClick(section.findChild<QPushButton*>("complianceRetry"), Qt::LeftButton);
        QTRY_VERIFY(section.isLoaded());
        QVERIFY(toggle->isEnabled() && toggle->isChecked());
        auto* password = section.findChild<QLineEdit*>("einvoicePassword");
        // The stored password is never put back on screen; the field takes a new one.
        QVERIFY(password->text().isEmpty());
        QCOMPARE(password->placeholderText(), QStringLiteral("Saved: type a new password to change it"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // A reveal button would be an action of the field, so an empty list means there is none.
        QVERIFY(password->actions().isEmpty());  // no reveal button
        QVERIFY(!section.findChild<QCheckBox*>("einvoiceSandbox")->isChecked());
    }

    // Saving without typing a password keeps the stored one; a typed one replaces it and leaves the field.
    void storedPasswordIsKeptOrReplaced()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        ComplianceSettingsSection section(ComplianceSettingsSection::Kind::EInvoice, *h.container, &window);
        window.show();
        QTRY_VERIFY(section.isLoaded());
        auto* password = section.findChild<QLineEdit*>("einvoicePassword");
        section.findChild<QLineEdit*>("einvoiceUsername")->setText(QStringLiteral("gl-2"));
        // The setup sends PUT requests to the same path; clearing leaves only those of this
        // section to look at.
        QVERIFY(server.clearRequestCounts());
        await(section.save());
        // The server never sends the password back: an empty field sends none, and the stored one stays.
        const auto sentPassword = [&] {
            // Yields the password in the last save. "?" stands for no request or no password key,
            // so that neither can be mistaken for an empty password.
            const auto bodies = server.requestBodies("/api/einvoice/settings", "PUT");
            return bodies && !bodies->isEmpty() ? json::parse(bodies->last().toStdString()).value("password", "?") : "?";
        };
        QCOMPARE(sentPassword(), "");
        auto stored = server.send("GET", "/api/einvoice/settings", {}, h.client.token).json();
        // The server tells only that a password is set, which is where the hint in the field comes
        // from.
        QVERIFY(stored["username"] == "gl-2" && stored["passwordSet"] == true && !stored.contains("password"));
        QCOMPARE(password->placeholderText(), QStringLiteral("Saved: type a new password to change it"));

        password->setText(QStringLiteral(" pw2 "));
        await(section.save());
        // The blanks around the typed password are not sent.
        QCOMPARE(sentPassword(), "pw2");
        QVERIFY(password->text().isEmpty());
        // The field is empty again, as it was for the first save, but this time "pw2" is sent: the
        // section remembers a password typed since it was opened.
        await(section.save());
        QCOMPARE(sentPassword(), "pw2");  // the one saved last is sent again
    }

    // A pharmacist sees neither account: "Administrators only", and nothing is asked of the server.
    void accountsAreForAdministratorsOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("e-invoice") << int(ComplianceSettingsSection::Kind::EInvoice);
        QTest::newRow("e-way bill") << int(ComplianceSettingsSection::Kind::EWaybill);
    }
    void accountsAreForAdministratorsOnly()
    {
        QFETCH(int, kind);
        SettingsHarness h(server, TestServer::kPharmacistEmail, "Pharmacist");
        // Comes after the harness is built, so that only requests made by the section are counted.
        QVERIFY(server.clearRequestCounts());
        QWidget window;
        ComplianceSettingsSection section(ComplianceSettingsSection::Kind(kind), *h.container, &window);
        window.show();
        // Waits until network traffic has settled; checking earlier could miss a request that is
        // about to go out.
        QVERIFY(settleNetwork());
        auto* said = section.findChild<QLabel*>("complianceAdministratorsOnly");
        QVERIFY(said && said->isVisible());
        QCOMPARE(said->text(), QStringLiteral("Administrators only"));
        QVERIFY(section.findChildren<QLineEdit*>().isEmpty());
        // Saving and loading are called directly as well, because hiding the fields alone would
        // not stop other code from starting a request.
        await(section.save());
        await(section.loadSettings());
        // No method is given, so reads count as well as writes.
        QCOMPARE(server.requestCount("/api/einvoice/settings"), 0);
        QCOMPARE(server.requestCount("/api/ewaybill/settings"), 0);
    }

    void oneSaveAtATime()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        ComplianceSettingsSection section(ComplianceSettingsSection::Kind::EInvoice, *h.container, &window);
        window.show();
        QTRY_VERIFY(section.isLoaded());
        ServerFault slow;
        slow.path = QStringLiteral("/api/einvoice/settings");
        slow.method = QStringLiteral("PUT");
        slow.mode = FaultMode::Delay;
        // Holds the first save open for 300 ms, long enough for the second click and the direct
        // save() to arrive while it runs.
        slow.delayMs = 300;
        QVERIFY(server.addFault(slow));
        auto* sandbox = section.findChild<QCheckBox*>("einvoiceSandbox");
        sandbox->click();  // saves at once
        // Checked without waiting: the section must be marked as saving as soon as the click
        // returns, or a quick second click would get through.
        QVERIFY(section.isSaving());
        QVERIFY(!sandbox->isEnabled());
        sandbox->click();  // ignored while the save runs
        await(section.save());
        QTRY_VERIFY(!section.isSaving());
        // Three attempts, one request.
        QCOMPARE(server.requestCount("/api/einvoice/settings", "PUT"), 1);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("E-Invoice settings saved"));
        // The sandbox started as false, so one accepted click gives true. A second one would have
        // turned it back.
        QVERIFY(server.send("GET", "/api/einvoice/settings", {}, h.client.token).json()["sandbox"] == true);
    }

    void ewaybillSendsTheDistanceAsAReal()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        ComplianceSettingsSection section(ComplianceSettingsSection::Kind::EWaybill, *h.container, &window);
        window.show();
        QTRY_VERIFY(section.isLoaded());
        QCOMPARE(section.findChild<QComboBox*>("ewaybillMode")->currentText(), QStringLiteral("Road"));
        section.findChild<QCheckBox*>("ewaybillEnabled")->click();
        // The click has already started a save. Another one is ignored while it runs, so the test
        // waits before filling in the fields.
        QTRY_VERIFY(!section.isSaving());
        section.findChild<QLineEdit*>("ewaybillUsername")->setText(QStringLiteral("  ewb-user "));
        section.findChild<QLineEdit*>("ewaybillDistance")->setText(QStringLiteral("12"));
        section.findChild<QComboBox*>("ewaybillMode")->setCurrentText(QStringLiteral("Air"));
        await(section.save());
        const auto reply = server.send("GET", "/api/ewaybill/settings", {}, h.client.token);
        // Looks at the raw body because parsed JSON would treat 12 and 12.0 as equal.
        QVERIFY(reply.body.contains("\"defaultDistanceKm\":12.0"));
        QVERIFY(reply.json()["username"] == "ewb-user" && reply.json()["defaultTransportMode"] == "Air");

        // Text that is not a number does not stop the save; the distance is sent as 0.0.
        section.findChild<QLineEdit*>("ewaybillDistance")->setText(QStringLiteral("far"));
        await(section.save());
        QVERIFY(server.send("GET", "/api/ewaybill/settings", {}, h.client.token).body.contains("\"defaultDistanceKm\":0.0"));
    }

    void typedSignatureIsCentred_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << "Asha";
        // Too long for one line of the picture, so it shows that several lines are centred as a
        // block.
        QTest::newRow("wraps") << "Dr. Venkataraghavan Subramaniam Iyengar";
    }

    void typedSignatureIsCentred()
    {
        QFETCH(QString, name);
        const QImage image = renderTypedSignature(name);
        QCOMPARE(image.size(), QSize(300, 150));
        // A clear corner means that the background is transparent and not painted white.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        const QRect ink = inkBox(image);
        QVERIFY(!ink.isEmpty());
        // At most 282 of 300 pixels, which leaves a margin of about 9 on each side.
        QVERIFY(ink.width() <= 282);
        // Centred within a few pixels (glyph bearings aside).
        QVERIFY2(qAbs(ink.center().x() - 150) <= 6, qPrintable(QString::number(ink.center().x())));
        // The allowance is wider than across, because the ink's height depends on which letters
        // rise above or drop below the line.
        QVERIFY2(qAbs(ink.center().y() - 75) <= 10, qPrintable(QString::number(ink.center().y())));
    }

    void drawnSingleDot()
    {
        // One point followed by an empty entry, which ends the stroke. There is no second point to
        // draw a line to, so the dot needs handling of its own.
        const SignaturePoints points{QPointF(40, 30), std::nullopt};
        const QImage image = renderDrawnSignature(points);
        QCOMPARE(image.size(), QSize(300, 150));
        const QRect ink = inkBox(image);
        QVERIFY(!ink.isEmpty());
        // A smoothed dot spreads over neighbouring pixels, so the box may start or end right
        // beside the exact point.
        QVERIFY(ink.contains(40, 30) || ink.contains(39, 29));
        QVERIFY(ink.width() <= 4 && ink.height() <= 4);
        // The conversion gives the colour free of its transparency, so it can be compared with the
        // pen's even where the dot is faint.
        const QColor dot = image.convertToFormat(QImage::Format_ARGB32).pixelColor(40, 30);
        QVERIFY(dot.alpha() > 60);
        // The allowance of 3 takes in the rounding that partly transparent pixels bring.
        QVERIFY(qAbs(dot.red() - 0x1F) <= 3 && qAbs(dot.green() - 0x29) <= 3 && qAbs(dot.blue() - 0x37) <= 3);
    }

    void uploadedSignatureIsSqueezed()
    {
        // Three times as wide as high, while the result is twice as wide as high: the picture is
        // squeezed into the fixed size and its proportions are not kept.
        QImage wide(1200, 400, QImage::Format_RGB32);
        wide.fill(Qt::red);
        const auto resized = resizeSignatureImage(png(wide));
        QVERIFY(resized);
        QImage back;
        QVERIFY(back.loadFromData(*resized, "PNG"));
        QCOMPARE(back.size(), QSize(300, 150));
        // Bytes that are no picture give an empty result, not a blank image.
        QVERIFY(!resizeSignatureImage("not an image"));
    }

    void signatureModesKeepWhatIsHeld()
    {
        QTemporaryDir dir;
        QImage upload(10, 10, QImage::Format_RGB32);
        upload.fill(Qt::blue);
        const QString held = QString::fromLatin1(png(upload).toBase64());
        QWidget window;
        SignatureCard card({}, &window);
        card.populate(held, QStringLiteral("upload"), QString());
        card.setMode(QStringLiteral("drawn"));
        // Changing the mode must not lose a signature: a new picture replaces the held one only
        // once something has been drawn or typed.
        card.bringUpToDate();  // nothing drawn: the uploaded picture stays
        QCOMPARE(card.signature(), std::optional<QString>(held));
        card.setMode(QStringLiteral("typed"));
        card.bringUpToDate();  // empty name: still the picture
        QCOMPARE(card.signature(), std::optional<QString>(held));
        card.findChild<QLineEdit*>("typedSignature")->setText(QStringLiteral("Asha"));
        card.bringUpToDate();
        QVERIFY(card.signature() != std::optional<QString>(held));
        // The size shows where the picture comes from: the uploaded one was 10 by 10, a typed one
        // is 300 by 150.
        QCOMPARE(decodeBase64Image(*card.signature()).size(), QSize(300, 150));
    }

    // Scrolling the page over a drop-down it passes leaves the drop-down, and this machine's stored
    // choice, as they were; the page scrolls on. Once the user has put the focus on it, the wheel
    // changes it as before.
    void theWheelChangesOnlyAFocusedDropDown()
    {
        // Remembers how the application looks and puts it back in its destructor, so this happens
        // even when a check fails and returns early. It must be created before the theme is
        // applied. As the first local object it is also destroyed last, after the widgets.
        struct Look {
            QPalette palette = QApplication::palette();
            QFont font = QApplication::font();
            QString css = qApp->styleSheet();
            ~Look()
            {
                qApp->setStyleSheet(css);
                QApplication::setPalette(palette);
                QApplication::setFont(font);
            }
        } restore;
        AppTheme::apply(*qApp);
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        auto* tab = openTab(h, window);
        QVERIFY(tab);
        (new QVBoxLayout(&window))->addWidget(tab);
        // Too low for the whole form, so the page has room to scroll.
        window.resize(900, 600);
        window.activateWindow();
        auto* printerType = tab->findChild<QComboBox*>(QStringLiteral("printerType"));
        auto* scroll = tab->findChild<QScrollArea*>(QStringLiteral("storeSettingsScroll"));
        // The margin of 200 keeps the drop-down away from the edge of the visible part.
        scroll->ensureWidgetVisible(printerType, 0, 200);
        // The focus is put elsewhere on purpose, because the first half of the test needs a
        // drop-down without it.
        tab->field("name")->setFocus();
        QTRY_VERIFY(tab->field("name")->hasFocus());
        QCOMPARE(printerType->currentIndex(), 0);
        const int scrolled = scroll->verticalScrollBar()->value();

        // As the window system delivers it: the wheel may move the focus, and travels up when ignored.
        const auto wheel = [](QWidget* target, int notches) {
            const QPointF at = QPointF(target->rect().center());
            // A notch is 120 units, and the negative sign turns the wheel towards the user: down
            // the page, or to the next entry of a list.
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Marks the event as coming from the window system, which Qt tells apart from events
            // made in code.
            QSpontaneKeyEvent::setSpontaneous(&event);
            // Calls notify directly because sendEvent would clear that mark again.
            qApp->notify(target, &event);
        };
        wheel(printerType, 1);
        QCOMPARE(printerType->currentIndex(), 0);
        QVERIFY(!printerType->hasFocus());
        QCOMPARE(h.container->read(printerTypeProvider).state(), PrinterTypeNotifier::laser);
        // The state alone would not show a write of the same value, so the stored key must be
        // absent too.
        QVERIFY(!h.prefs.containsKey(QString::fromLatin1(PrinterTypeNotifier::kKey)));
        // The wheel was not swallowed: the drop-down passed it on and the page moved.
        QVERIFY2(scroll->verticalScrollBar()->value() > scrolled, qPrintable(QStringLiteral("%1 of %2 at %3").arg(scroll->verticalScrollBar()->value()).arg(scroll->verticalScrollBar()->maximum()).arg(scrolled)));

        printerType->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(printerType->hasFocus());
        wheel(printerType, 1);
        // One notch moves from the first entry to the second, and the choice reaches the provider.
        QCOMPARE(printerType->currentIndex(), 1);
        QCOMPARE(h.container->read(printerTypeProvider).state(), PrinterTypeNotifier::dotMatrix);
    }

    void logoPlaceholderForBytesThatDoNotDecode()
    {
        LogoBox box(nullptr);
        // Valid Base64 whose bytes are no picture. Further down comes text that is not even
        // Base64; both must end in the same state.
        box.setLogo(QString::fromLatin1(QByteArray("definitely not a picture").toBase64()));
        QCOMPARE(box.logoState(), QStringLiteral("invalid"));
        const QImage shown = box.grab().toImage();
        // The shop icon in grey, drawn in the middle of the box.
        const QImage icon = settingsIconPixmap(QStringLiteral("shop"), QColor("#9CA3AF"), 40).toImage();
        // A 40 by 40 piece that starts at 30, 30 and so leaves 30 on each side of a box 100 wide.
        const QImage middle = shown.copy(QRect(30, 30, 40, 40).translated(0, 0));
        int inked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (qAlpha(icon.pixel(x, y)) > 240) {
                    // Only nearly opaque pixels of the icon are compared, since its smoothed edges
                    // mix with the colour of the box.
                    ++inked;
                    QVERIFY(qAbs(QColor(middle.pixel(x, y)).red() - 0x9C) < 20);
                }
        // Without this count, an icon that came out blank would pass the loop with nothing
        // compared.
        QVERIFY(inked > 30);
        box.setLogo(QStringLiteral("!!!not base64!!!"));
        QCOMPARE(box.logoState(), QStringLiteral("invalid"));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        // A good picture after two bad ones must also bring the box out of its invalid state.
        box.setLogo(QString::fromLatin1(png(red).toBase64()));
        QCOMPARE(box.logoState(), QStringLiteral("image"));
        QCOMPARE(QColor(box.grab().toImage().pixel(50, 50)), QColor(Qt::red));
    }
};

// The widgets, and the pixmaps and fonts used for drawing, need the QApplication that this macro
// sets up.
QTEST_MAIN(TestStoreSettingsTab)
#include "tst_store_settings_tab.moc"
