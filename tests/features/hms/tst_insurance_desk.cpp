// The insurance desk over the stand-in server with the clock held still: a company registered (a payer
// code of blanks sends nothing), a pre-authorisation requested and decided (the untouched whole-rupee
// prefill approving the request itself), a request written "pending" shown as processed, a claim filed on an invoice with
// its default amount, its export copied as shown, and the claim settled.

#include "core/calc_engine/paise.h"
#include "core/theme/app_colors.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/screens/insurance_dialogs.h"
#include "features/hms/screens/insurance_master_screen.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "hms_rig.h"
#include "support/mnemonic_marks.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// One long scenario runs on a single screen, each step building on what the earlier ones left
// behind: the company registered first is the payer of both the pre-authorisation and the claim.
// The helpers find widgets by object name and drive them with real keys and actions; settleNetwork
// then has to run before requests, toasts or cells are read. The table models are fetched once and
// read again after later reloads. The two ClaimDialog tests build their dialogs from hand-made
// invoices, while the failed-load test opens a second screen on the same server.
TextTableModel* modelOf(QWidget* root, const char* table)
{
    auto* view = root->findChild<TextTableView*>(QString::fromLatin1(table));
    return view ? qobject_cast<TextTableModel*>(view->model()) : nullptr;
}

// The match is exact, case included, and the first row wins. The tests for "pending" and "settled"
// lean on this, since the same list can also hold "Pending" or "Settled". With no match it gives
// -1, which has to be ruled out before it is used as a row.
int rowWith(TextTableModel* model, int column, const QString& text)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->cell(r, column).text == text)
            return r;
    return -1;
}

// Keys are sent instead of setting the text, so the field's validators and edit signals take part
// as they do for a user. Selecting everything first makes the new text replace a prefill. An empty
// text sends no key at all, so it would leave the old content in place.
void type(QWidget* root, const char* field, const QString& text)
{
    auto* edit = root->findChild<QLineEdit*>(QString::fromLatin1(field));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The action is a position in the cell's list of actions, not a label: with "Export" and "Mark
// Settled" in the cell, 1 settles the claim. A change in the order of a cell's actions changes
// what the callers trigger.
void choose(TextTableView* view, int row, int column, int action)
{
    view->chooseAction(view->model()->index(row, column), action);
}

} // namespace

// The rig lives as long as the class, and Qt Test runs the slots in the order they are declared,
// so records made on the server by one test are still there for the next. Later tests therefore
// compare counts with a starting value rather than with fixed numbers.
class TestInsuranceDesk : public QObject {
    Q_OBJECT

    HospitalRig rig;

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, and the server's log is given as the
    // reason.
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }

    void companyPreAuthClaimAndExport()
    {
        // The 250 milliseconds are there to be seen: they show up in the export's date and in the
        // AUTH- and CLM- numbers, which are made from this instant. The clock has to stay in scope
        // until the last of those is checked.
        const QDateTime now(QDate(2026, 3, 10), QTime(9, 30, 5, 250));
        MockClock clock(now);
        rig.server.resetControls();
        InsuranceMasterScreen screen(rig.container->read(hmsServiceProvider), {QStringLiteral("CareWell Hospital"), rig.prefs.get()});
        screen.resize(1280, 760);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // Opening the screen asks for the patients and for the companies once each. The counts are
        // read only after the network has settled, so a second request sent late would be caught
        // too.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/opd/patients"), QStringLiteral("GET")), 1);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/insurance/companies"), QStringLiteral("GET")), 1);
        TextTableModel* companies = modelOf(&screen, "companiesTable");
        QVERIFY(companies->rowCount() >= 2);
        // Column 0 holds the payer code. This company has no TPA, which the table shows as
        // "Direct" with a dash in the next column.
        const int direct = rowWith(companies, 0, QStringLiteral("BCI"));
        QCOMPARE(companies->cell(direct, 2).text, QStringLiteral("Direct"));
        QCOMPARE(companies->cell(direct, 3).text, QStringLiteral("-"));
        QCOMPARE(companies->cell(direct, 4).text, QStringLiteral("Active"));
        saveGrab(screen, QStringLiteral("hms_insurance_companies"));

        // Register: a payer code of blanks sends nothing; then a real one.
        screen.findChild<QPushButton*>(QStringLiteral("companiesRegister"))->click();
        auto* dialog = shownTopLevel<CompanyDialog>(QStringLiteral("companyDialog"));
        QVERIFY(dialog);
        // The blanks around the name are deliberate: the body sent further down must hold "Niva
        // Cover" without them.
        type(dialog, "companyName", QStringLiteral("  Niva Cover "));
        type(dialog, "companyCode", QStringLiteral("   "));
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("companyCode")), Qt::Key_Return);
        QVERIFY(settleNetwork());
        // A count of zero means something only after settling, when a request on its way would
        // have arrived. The dialog also has to stay open after the refusal, because the same one
        // is corrected and sent next.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/insurance/companies"), QStringLiteral("POST")), 0);
        type(dialog, "companyCode", QStringLiteral("NVC"));
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("companyCode")), Qt::Key_Return);
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/insurance/companies"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 1);
        // The whole body is compared as bytes, which pins the key order, the null for each field
        // left empty and the company starting out active.
        QCOMPARE(bodies->first(), QByteArray(R"({"name":"Niva Cover","code":"NVC","tpaName":null,"tpaCode":null,"phone":null,"email":null,"address":null,"isActive":true})"));
        QVERIFY(toasts().contains(QStringLiteral("Insurance Company Saved: Company registered successfully.")));
        // The model was fetched before the company existed, so finding the new row in it shows
        // that a reload refills the same model instead of putting another in its place.
        QVERIFY(rowWith(companies, 0, QStringLiteral("NVC")) >= 0);

        // Pre-authorisations: the companies are not asked for again.
        rig.server.clearRequestCounts();
        screen.tabs()->setCurrentIndex(InsuranceMasterScreen::preAuthTab);
        QVERIFY(settleNetwork());
        // The counts were cleared just before the tab changed, so this zero covers the switch
        // alone and not the load made when the screen opened.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/insurance/companies"), QStringLiteral("GET")), 0);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/insurance/pre-auth"), QStringLiteral("GET")), 1);
        screen.findChild<QPushButton*>(QStringLiteral("preAuthNew"))->click();
        auto* request = shownTopLevel<PreAuthDialog>(QStringLiteral("preAuthDialog"));
        QVERIFY(request);
        // "Diagnosis & Admission Justification" and the tabs' "&" are shown as themselves.
        QCOMPARE(testing::mnemonicMarks(request), QStringList());
        QCOMPARE(testing::mnemonicMarks(&screen), QStringList());
        auto* payer = request->findChild<QComboBox*>(QStringLiteral("preAuthCompany"));
        // The box lists a payer as its name with the code in brackets. That the new company is
        // found here shows the dialog gets the list as it stands after registering.
        payer->setCurrentIndex(payer->findText(QStringLiteral("Niva Cover (NVC)")));
        // The amount is chosen so that rounding shows: 15000.6 becomes 15001 in whole rupees,
        // which tells the prefill apart from the request further down.
        type(request, "preAuthAmount", QStringLiteral("15000.6"));
        request->confirmButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Pre-Auth Submitted: Pre-Auth Request submitted to TPA queue.")));
        const auto filed = rig.server.requestBodies(QStringLiteral("/api/hms/insurance/pre-auth"), QStringLiteral("POST"));
        QVERIFY(filed && filed->size() == 1);
        // The request goes out with its paise, not rounded. The notes keep their fixed frame,
        // "Policy:  | ", even when neither part was filled in.
        QVERIFY(filed->first().endsWith(R"("requestedAmount":15000.6,"notes":"Policy:  | "})"));
        TextTableModel* preAuths = modelOf(&screen, "preAuthTable");
        // The new request is the last row. The row number is used again after the approval, so the
        // reload must keep the order of the list.
        const int pending = preAuths->rowCount() - 1;
        QCOMPARE(preAuths->cell(pending, 5).text, QStringLiteral("Pending"));
        saveGrab(screen, QStringLiteral("hms_insurance_preauths"));

        // Decide: the prefill is the whole-rupee request and the clock's AUTH- number; left untouched it
        // approves the request itself.
        choose(screen.findChild<TextTableView*>(QStringLiteral("preAuthTable")), pending, 6, 0);
        auto* decision = shownTopLevel<PreAuthDecisionDialog>(QStringLiteral("decisionDialog"));
        QVERIFY(decision);
        // 15000.6 is shown rounded up to 15001, which is 40 paise more than was asked for. Sending
        // the shown text would approve more than the request, hence the check on the body after
        // confirming.
        QCOMPARE(decision->findChild<QLineEdit*>(QStringLiteral("decisionAmount"))->text(), QStringLiteral("15001"));
        QCOMPARE(decision->findChild<QLineEdit*>(QStringLiteral("decisionReference"))->text(),
                 QStringLiteral("AUTH-%1").arg(now.toMSecsSinceEpoch()));
        saveGrab(*decision, QStringLiteral("hms_insurance_decision"));
        decision->confirmButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Pre-Auth Approved: TPA Pre-Authorization has been approved.")));
        // The path stops at the slash because the request's id comes after it and is not known
        // here.
        const auto approved = rig.server.requestBodies(QStringLiteral("/api/hms/insurance/pre-auth/"), QStringLiteral("PUT"));
        QVERIFY(approved && approved->size() == 1);
        QCOMPARE(approved->first(), QByteArray(R"({"approvedAmount":15000.6,"authorizationNumber":"AUTH-)")
                                        + QByteArray::number(now.toMSecsSinceEpoch()) + QByteArray(R"("})"));
        QCOMPARE(preAuths->cell(pending, 5).text, QStringLiteral("Approved"));
        // Once decided, the action column offers nothing more and shows plain text in place of
        // "Decide".
        QCOMPARE(preAuths->cell(pending, 6).text, QStringLiteral("Processed"));

        // A request written "pending" is listed under "Pending", but only "Pending" exactly offers "Decide".
        // The stand-in writes a request's status itself: the list comes once with one written so.
        const auto lower = rig.post(QStringLiteral("/api/hms/insurance/pre-auth"),
                                    {{"patientId", "pat-2"}, {"insuranceCompanyId", "x"}, {"requestedAmount", 500}, {"notes", ""}});
        // The list is taken from the server and only the new request's status is changed, so the
        // other rows stay as the server holds them.
        nlohmann::ordered_json requests = rig.get(QStringLiteral("/api/hms/insurance/pre-auth"));
        for (nlohmann::ordered_json& p : requests)
            if (p.value("id", "") == lower.value("id", ""))
                p["status"] = "pending";
        // The prepared answer has to be in place before the tab is loaded. It is tied to GET, so a
        // POST to the same path is not answered with it.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/insurance/pre-auth"), 200,
                                                        QByteArray::fromStdString(requests.dump()), QStringLiteral("GET"))));
        screen.findChild<FilterChips*>(QStringLiteral("preAuthFilter"))->chip(QStringLiteral("Pending"))->click();
        screen.loadCurrentTab();
        QVERIFY(settleNetwork());
        const int written = rowWith(preAuths, 5, QStringLiteral("pending"));
        QVERIFY(written >= 0);
        // The actions are checked as well as the text, since the word "Processed" alone would not
        // prove that "Decide" is gone.
        QVERIFY(preAuths->cell(written, 6).actions.isEmpty());
        QCOMPARE(preAuths->cell(written, 6).text, QStringLiteral("Processed"));

        // Claims: filed on an invoice with its default amount, then exported and copied.
        screen.tabs()->setCurrentIndex(InsuranceMasterScreen::claimsTab);
        QVERIFY(settleNetwork());
        screen.findChild<QPushButton*>(QStringLiteral("claimNew"))->click();
        auto* claim = shownTopLevel<ClaimDialog>(QStringLiteral("claimDialog"));
        QVERIFY(claim);
        auto* invoice = claim->findChild<QComboBox*>(QStringLiteral("claimInvoice"));
        QCOMPARE(claim->findChild<QLineEdit*>(QStringLiteral("claimAmount"))->text(), QStringLiteral("1500")); // HINV-000001: no claim part
        invoice->setCurrentIndex(1); // HINV-000002: 12000 with 2400 co-pay
        // Choosing another invoice fills the amount again: 12000 less the 2400 co-pay leaves 9600,
        // in place of the 1500 from the first invoice.
        QCOMPARE(claim->findChild<QLineEdit*>(QStringLiteral("claimAmount"))->text(), QStringLiteral("9600"));
        // The reference is built from the held clock, which lets the claim's row be found by the
        // same text once it is filed.
        QCOMPARE(claim->findChild<QLineEdit*>(QStringLiteral("claimReference"))->text(), QStringLiteral("CLM-%1").arg(now.toMSecsSinceEpoch()));
        auto* company = claim->findChild<QComboBox*>(QStringLiteral("claimCompany"));
        company->setCurrentIndex(company->findText(QStringLiteral("Niva Cover (NVC)")));
        claim->confirmButton()->click();
        QVERIFY(settleNetwork());
        // Nothing is clicked to open the export: it appears by itself once the claim has been
        // filed.
        auto* exported = shownTopLevel<TpaExportDialog>(QStringLiteral("tpaExportDialog"));
        QVERIFY(exported);
        // Until the desk sets its own, the export carries the hospital id "TCKY-DP-31847".
        QCOMPARE(exported->findChild<QLineEdit*>(QStringLiteral("tpaHospitalId"))->text(), QStringLiteral("TCKY-DP-31847"));
        QVERIFY(exported->document().contains(QStringLiteral("\"hospitalId\": \"TCKY-DP-31847\"")));
        exported->findChild<QLineEdit*>(QStringLiteral("tpaHospitalId"))->clear();
        type(exported, "tpaHospitalId", QStringLiteral("CW-TPA-001"));
        // The document is read after the id was typed, so it must follow the field. The copy kept
        // here is what the clipboard is compared with.
        const QString document = exported->document();
        QVERIFY(document.contains(QStringLiteral("\"hospital\": \"CareWell Hospital\"")));
        QVERIFY(document.contains(QStringLiteral("\"hospitalId\": \"CW-TPA-001\"")));
        QVERIFY(document.contains(QStringLiteral("\"exportDate\": \"2026-03-10T09:30:05.250\"")));
        QVERIFY(document.contains(QStringLiteral("\"claimAmount\": 9600.0")));
        QVERIFY(document.contains(QStringLiteral("\"payerName\": \"Niva Cover\"")));
        QVERIFY(document.contains(QStringLiteral("\"fullName\": \"Lakshmi Menon\"")));
        exported->findChild<QPushButton*>(QStringLiteral("tpaExportCopy"))->click();
        QCOMPARE(QApplication::clipboard()->text(), document);
        QVERIFY(toasts().contains(QStringLiteral("TPA Payload Copied: TPA Payload copied to clipboard. Ready to paste into ClaimBook/Portal.")));
        // The typed id is kept in the preferences by the time the payload has been copied, so it
        // outlives this dialog.
        QCOMPARE(rig.prefs->getString(QString::fromLatin1(InsuranceMasterScreen::kHospitalIdKey)), QStringLiteral("CW-TPA-001"));
        saveGrab(*exported, QStringLiteral("hms_insurance_export"));
        exported->findChild<QPushButton*>(QStringLiteral("tpaExportClose"))->click();

        // Settled: a green chip and only the export left.
        TextTableModel* claims = modelOf(&screen, "claimsTable");
        const int mine = rowWith(claims, 0, QStringLiteral("CLM-%1").arg(now.toMSecsSinceEpoch()));
        QVERIFY(mine >= 0);
        // The order matters as much as the labels, because the settling step picks its action by
        // position.
        QCOMPARE(claims->cell(mine, 6).actions, (QStringList{QStringLiteral("Export"), QStringLiteral("Mark Settled")}));
        saveGrab(screen, QStringLiteral("hms_insurance_claims"));
        choose(screen.findChild<TextTableView*>(QStringLiteral("claimsTable")), mine, 6, 1);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Claim Settled: Claim marked as Settled by TPA.")));
        QCOMPARE(claims->cell(mine, 4).text, QStringLiteral("Settled"));
        QCOMPARE(claims->cell(mine, 4).colour, AppColors::success);
        QCOMPARE(claims->cell(mine, 6).actions, QStringList{QStringLiteral("Export")});

        // A claim sent as "settled" is listed under "Settled", yet keeps its amber chip and "Mark Settled":
        // those need the exact text.
        const auto listed = rig.get(QStringLiteral("/api/hms/insurance/claims"));
        // The list may come bare or wrapped under "data", and both forms are read.
        const auto& all = listed.is_array() ? listed : listed["data"];
        QVERIFY(!all.empty());
        const QString lowerId = QString::fromStdString(all[0].value("id", ""));
        QVERIFY(!lowerId.isEmpty());
        // This goes straight to the server and past the screen, so the table learns of it only
        // when the tab is loaded again.
        rig.server.sendJson("PUT", QStringLiteral("/api/hms/insurance/claims/") + lowerId + QStringLiteral("/status"), {{"status", "settled"}},
                            rig.token);
        screen.findChild<FilterChips*>(QStringLiteral("claimFilter"))->chip(QStringLiteral("Settled"))->click();
        screen.loadCurrentTab();
        QVERIFY(settleNetwork());
        const int lowered = rowWith(claims, 4, QStringLiteral("settled"));
        QVERIFY(lowered >= 0);
        QCOMPARE(claims->cell(lowered, 4).colour, AppColors::warning);
        QCOMPARE(claims->cell(lowered, 6).actions, (QStringList{QStringLiteral("Export"), QStringLiteral("Mark Settled")}));
    }

    // The claim is filed in whole rupees, and never for more than the invoice: the paise are dropped,
    // not rounded up.
    void aClaimIsNeverAboveItsInvoice_data()
    {
        // An insured part of 0 stands for an invoice with none, and the claim then starts from the
        // total. Otherwise the insured part is used: 9600.9 on a total of 12000 gives 9600.
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("insured");
        QTest::addColumn<QString>("prefill");
        QTest::newRow("paise above a half") << 1526.66 << 0.0 << QStringLiteral("1526");
        QTest::newRow("paise below a half") << 1526.25 << 0.0 << QStringLiteral("1526");
        QTest::newRow("whole") << 1500.0 << 0.0 << QStringLiteral("1500");
        // A plain floor would turn 1526.999999999 into 1526 and lose a rupee to floating-point
        // noise, so the paise have to be dropped in a way that allows for a tiny shortfall.
        QTest::newRow("a whole amount held a hair short") << 1527.0 - 1e-9 << 0.0 << QStringLiteral("1527");
        QTest::newRow("the insured part, paise above a half") << 12000.0 << 9600.9 << QStringLiteral("9600");
    }
    void aClaimIsNeverAboveItsInvoice()
    {
        QFETCH(double, total);
        QFETCH(double, insured);
        QFETCH(QString, prefill);
        // This invoice only takes the first place in the list. Its total of 100 matches none of
        // the expected amounts, so a prefill that did not follow the choice would fail.
        PatientInvoiceDto first;
        first.id = QStringLiteral("inv-0");
        first.invoiceNumber = QStringLiteral("HINV-0");
        first.totalAmount = 100;
        PatientInvoiceDto invoice;
        invoice.id = QStringLiteral("inv-1");
        invoice.invoiceNumber = QStringLiteral("HINV-1");
        invoice.totalAmount = total;
        invoice.insuranceClaimAmount = insured;
        InsuranceCompanyDto company;
        company.id = QStringLiteral("co-1");
        company.name = QStringLiteral("Niva Cover");
        // The prefill is made in two ways, when the dialog opens and when another invoice is
        // chosen, and both have to round alike.
        for (bool chosenLater : {false, true}) {
            ClaimDialog dialog(chosenLater ? std::vector{first, invoice} : std::vector{invoice}, {company}, QDateTime::currentDateTime());
            if (chosenLater)
                dialog.findChild<QComboBox*>(QStringLiteral("claimInvoice"))->setCurrentIndex(1);
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("claimAmount"))->text(), prefill);
            const auto body = dialog.body();
            QVERIFY(body);
            const double claimed = body->at("claimAmount").get<double>();
            QCOMPARE(claimed, prefill.toDouble());
            // The comparison is made in paise, because as doubles a claim of 1527 is greater than
            // a total of 1527 - 1e-9, though both are 152700 paise.
            QVERIFY(toPaise(claimed) <= toPaise(insured > 0 ? insured : total));
        }
    }

    // The buttons' "&" is shown as written, on the dialogs' send buttons too (busy and back again).
    void theClaimButtonShowsItsAmpersand()
    {
        PatientInvoiceDto invoice;
        invoice.id = QStringLiteral("inv-1");
        invoice.totalAmount = 1500;
        InsuranceCompanyDto company;
        company.id = QStringLiteral("co-1");
        ClaimDialog dialog({invoice}, {company}, QDateTime::currentDateTime());
        QCOMPARE(testing::shownText(dialog.confirmButton()->text()), QStringLiteral("Submit & Generate TPA Bundle"));
        QCOMPARE(testing::mnemonicMarks(&dialog), QStringList());
        // Going busy and back must leave the label as it was. In Qt a single "&" in a button's
        // text marks a shortcut, so a label put back without its escape would lose the sign.
        dialog.setBusy(true);
        dialog.setBusy(false);
        QCOMPARE(testing::shownText(dialog.confirmButton()->text()), QStringLiteral("Submit & Generate TPA Bundle"));
        QCOMPARE(testing::mnemonicMarks(&dialog), QStringList());
    }

    void aFailedLoadKeepsWhatCameBefore()
    {
        rig.server.resetControls();
        // No preferences are handed over here, so the screen has to work without a place to keep
        // the hospital id.
        InsuranceMasterScreen screen(rig.container->read(hmsServiceProvider), {QStringLiteral("CareWell Hospital"), nullptr});
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        const size_t companies = screen.companies().size();
        // This company is added behind the screen's back. The held count stays the same as long as
        // the companies are not fetched again, and so shows whether they were.
        rig.post(QStringLiteral("/api/hms/insurance/companies"), {{"name", "Late Cover"}, {"code", "LTC"}});
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/insurance/pre-auth"), 500, R"({"message":"Queue offline"})"));
        screen.tabs()->setCurrentIndex(InsuranceMasterScreen::preAuthTab);
        QVERIFY(settleNetwork());
        // The companies were not asked for (some are held); the failure is told and the spinner ends.
        QCOMPARE(screen.companies().size(), companies);
        const QStringList shown = toasts();
        // Only the start of the toast is compared, leaving the wording of the failure itself open.
        QVERIFY(std::any_of(shown.begin(), shown.end(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("Error Loading Insurance Data: ")); }));
        // After the failure the body still shows its content page, not a spinner or an error page.
        QCOMPARE(screen.findChild<LoadStateStack*>(QStringLiteral("insurancePreAuthsBody"))->page(), LoadStateStack::Page::Content);
        screen.tabs()->setCurrentIndex(InsuranceMasterScreen::companiesTab);
        QVERIFY(settleNetwork());
        // Going back to the companies tab does fetch them again, and the one extra is "Late
        // Cover". The failed load has not blocked later ones.
        QCOMPARE(screen.companies().size(), companies + 1);
    }
};

// The screens and dialogs are widgets and the clipboard is used, so a full QApplication is needed.
QTEST_MAIN(TestInsuranceDesk)
#include "tst_insurance_desk.moc"
