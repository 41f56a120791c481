// The bed map against the stand-in server: a stay driven by the keyboard from a free bed through
// admission, transfer and discharge to a bed made ready, the counters as filters, a refused admission
// that keeps its dialog, and the ward set-up (one ward for a double Enter, a refused bed delete, a rent
// that is not a number). With KELVORA_GRAB_DIR set, pictures of the map grouped and flat at 1366 and
// 900 px and of the set-up at 480 and 760 px are saved there.

#include "features/hms/screens/bed_dialogs.h"
#include "features/hms/screens/bed_map_screen.h"
#include "features/hms/screens/ward_config_dialog.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/confirm_dialog.h"

#include <QComboBox>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTest>

using namespace kelvora;
using namespace kelvora::hms;
using namespace kelvora::testing;

class TestBedMapScreen : public QObject {
    Q_OBJECT

    HospitalRig rig;
    // Declared after the rig, so it is destroyed first, while the container that its notifier and
    // service were read from still exists.
    std::unique_ptr<BedMapScreen> screen;

    // Both accessors read through the rig's container, which is null until rig.start() has made
    // it, so neither may be called before that.
    HmsNotifier& hms() { return rig.container->read(hmsProvider); }
    HmsService& service() { return rig.container->read(hmsServiceProvider); }

    // The state of a bed as the screen shows it.
    QString statusOf(const QString& bedId)
    {
        // Searches the wards the screen has loaded, not the server, so a change shows here only
        // after the network has settled and the wards were reloaded. An unknown id gives an empty
        // string, which fails a comparison with any named status.
        for (const WardDto& w : screen->view().wards())
            for (const BedDto& b : w.beds)
                if (b.id == bedId)
                    return b.status;
        return {};
    }

    // Goes from the current row to the model's item, and from the item's bed to the data in the
    // view. It needs a valid current card. The result is a reference, so a caller that goes on to
    // reload the wards copies what it needs first.
    const BedDto& currentBed()
    {
        const BedMapModel* model = screen->cards()->bedModel();
        return screen->view().bed(model->item(screen->cards()->currentIndex().row()).bed);
    }

private slots:
    // Runs once, before the first slot; if a check in it fails, Qt Test runs none of the slots.
    void initTestCase()
    {
        // start() is also false when the server runs but gave no access token, so the server's log
        // is printed with the failure.
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        screen = std::make_unique<BedMapScreen>(hms(), service());
        screen->resize(1366, 768);
        QVERIFY(showActive(*screen));
        QVERIFY(settleNetwork());
        // Later slots take wards()[0] and ward(1) without looking at the size, so an empty load
        // has to stop the run here.
        QVERIFY(!screen->view().wards().empty());
    }

    // Runs after each slot, also after a failed one: a failed QVERIFY returns at once and can
    // leave a dialog open or a toast up, which the next slot's lookups would then find. The screen
    // itself is not reset here.
    void cleanup()
    {
        closeDialogsAndToasts();
        rig.server.resetControls();
    }

    void countersFilterTheCards()
    {
        // A copy taken before any filter is set, so the later comparisons use the unfiltered
        // numbers.
        const BedCounts c = screen->view().counts();
        QCOMPARE(c.total, 16);
        auto* available = screen->findChild<KpiCard*>(QStringLiteral("bedKpiAvailable"));
        auto* total = screen->findChild<KpiCard*>(QStringLiteral("bedKpiTotal"));
        QCOMPARE(available->value(), QString::number(c.available));
        QCOMPARE(screen->findChild<KpiCard*>(QStringLiteral("bedKpiWards"))->subCaption(), QStringLiteral("5 Types"));
        QVERIFY(total->isSelected());

        // The counters exclude one another: a click on one takes the mark from the total and cuts
        // flat() down to the matching beds. A second click on the same counter lifts the filter
        // and marks the total again.
        QTest::mouseClick(available, Qt::LeftButton);
        QVERIFY(available->isSelected() && !total->isSelected());
        QCOMPARE(int(screen->view().flat().size()), c.available);
        QTest::mouseClick(available, Qt::LeftButton);
        QVERIFY(total->isSelected());
        QCOMPARE(int(screen->view().flat().size()), c.total);

        // A search that finds nothing, then "Reset All Filters" keeps the flat grid.
        screen->findChild<QToolButton*>(QStringLiteral("bedMapFlat"))->click();
        // The text goes in through key events, so the search runs as it does for typing, and the
        // empty result page must show without waiting for the network.
        QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("bedMapSearch")), QStringLiteral("zz-none"));
        auto* pages = screen->findChild<QStackedWidget*>(QStringLiteral("bedMapPages"));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("bedMapNoResults"))->isVisible());
        saveGrab(*screen, QStringLiteral("bed_map_no_results"));
        screen->findChild<QPushButton*>(QStringLiteral("bedMapReset"))->click();
        QVERIFY(!screen->grouped());
        QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("bedMapSearch"))->text(), QString());
        QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(screen->cards()));
        saveGrab(*screen, QStringLiteral("bed_map_flat_1366"));
        screen->resize(900, 700);
        saveGrab(*screen, QStringLiteral("bed_map_flat_900"));
        // Puts the grouped layout back, and the full width follows below. The slots after this one
        // use the same screen, and the keyboard stay starts from a row number that depends on the
        // layout.
        screen->findChild<QToolButton*>(QStringLiteral("bedMapGrouped"))->click();
        saveGrab(*screen, QStringLiteral("bed_map_grouped_900"));
        screen->resize(1366, 768);
        saveGrab(*screen, QStringLiteral("bed_map_grouped_1366"));
        QVERIFY(screen->grouped());
    }

    // From the first card, arrows to the first free bed, Enter, a patient, Confirm; then transfer,
    // discharge and Mark as Ready, each seen in the reloaded wards.
    void aStayByKeyboard()
    {
        BedCardView* cards = screen->cards();
        cards->setFocus();
        cards->setCurrentIndex(cards->bedModel()->index(1));
        // Stops at the first free bed. The limit of 20 presses, above the 16 beds counted earlier,
        // keeps the loop from running on when there is none; the comparison after it then reports
        // that.
        for (int i = 0; i < 20 && bedState(currentBed().status) != BedState::Available; ++i)
            QTest::keyClick(cards, Qt::Key_Right);
        QCOMPARE(bedState(currentBed().status), BedState::Available);
        // Id and number are copied because the admission reloads the wards, and the reference from
        // currentBed() should not be used across that.
        const QString bedId = currentBed().id;
        const QString bedNumber = currentBed().bedNumber;

        QTest::keyClick(cards, Qt::Key_Return);
        auto* admit = shownTopLevel<AdmitPatientDialog>(QStringLiteral("admitDialog"));
        QVERIFY(admit);
        // The dialog loads its patients and doctors from the server after it opens, so the lists
        // can be checked only once that is done.
        QVERIFY(settleNetwork());
        QVERIFY(!admit->isLoadingChoices());
        QCOMPARE(admit->patientList()->currentIndex(), -1); // no patient chosen for the user
        QCOMPARE(admit->doctorList()->currentIndex(), 0);   // the first doctor is
        saveGrab(*admit, QStringLiteral("bed_admit_dialog"));
        // Confirmed with no patient chosen: the answer is a toast, and the dialog stays open, as
        // the steps below go on using it.
        admit->confirmButton()->click();
        QVERIFY(toasts().contains(QStringLiteral("Please select a patient to admit.")));
        admit->patientList()->setFocus();
        QTest::keyClick(admit->patientList(), Qt::Key_Down);
        QCOMPARE(admit->patientList()->currentIndex(), 0);
        // Keeps the part before the record number, so an entry "Name (MRN: 7)" gives "Name", which
        // the toasts are then compared with.
        const QString patient = admit->patientList()->currentText().section(QStringLiteral(" (MRN"), 0, 0);
        admit->confirmButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(!shownTopLevel<AdmitPatientDialog>(QStringLiteral("admitDialog")));
        QCOMPARE(statusOf(bedId), QStringLiteral("Occupied"));
        QVERIFY(toasts().last().startsWith(QStringLiteral("Patient Admitted: ") + patient + QStringLiteral(" admitted to Bed ") + bedNumber));

        // Transfer: never to the bed itself, never to one being cleaned.
        const int row = cards->bedModel()->rowOf(bedId);
        screen->act(cards->bedModel()->item(row).bed, BedAction::Transfer);
        auto* transfer = shownTopLevel<TransferPatientDialog>(QStringLiteral("transferDialog"));
        QVERIFY(transfer);
        const QStringList candidates = transfer->candidateIds();
        QVERIFY(!candidates.contains(bedId));
        QVERIFY(!candidates.contains(QStringLiteral("bed-i1")));
        saveGrab(*transfer, QStringLiteral("bed_transfer_dialog"));
        transfer->bedList()->setCurrentIndex(0);
        // Relies on candidateIds() having the same order as the list: index 0 chosen above must be
        // this bed, which the "Occupied" check below confirms.
        const QString target = candidates.first();
        transfer->confirmButton()->click();
        QVERIFY(settleNetwork());
        // The bed left behind goes to cleaning, not straight to available; the discharge below
        // does the same to the second bed.
        QCOMPARE(statusOf(bedId), QStringLiteral("Cleaning"));
        QCOMPARE(statusOf(target), QStringLiteral("Occupied"));
        QVERIFY(toasts().last().startsWith(QStringLiteral("Transfer Completed: ") + patient + QStringLiteral(" transferred to Bed ")));

        screen->act(cards->bedModel()->item(cards->bedModel()->rowOf(target)).bed, BedAction::Discharge);
        auto* discharge = shownTopLevel<DischargePatientDialog>(QStringLiteral("dischargeDialog"));
        QVERIFY(discharge);
        saveGrab(*discharge, QStringLiteral("bed_discharge_dialog"));
        discharge->confirmButton()->click();
        QVERIFY(settleNetwork());
        QCOMPARE(statusOf(target), QStringLiteral("Cleaning"));
        QVERIFY(toasts().last().startsWith(QStringLiteral("Patient Discharged: ")));

        // Mark as Ready by Enter on the cleaned card; its button waits while the request runs.
        cards->setCurrentIndex(cards->bedModel()->index(cards->bedModel()->rowOf(target)));
        QTest::keyClick(cards, Qt::Key_Return);
        // Checked before the network settles, while the request is still under way. Enter on a
        // cleaned card sends the ready request, where on a free card it opened the admission.
        QVERIFY(cards->cardDelegate()->isBusy(target));
        QTest::keyClick(cards, Qt::Key_Return); // a second press sends nothing more
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/beds/") + target, "PUT"), 1);
        QCOMPARE(statusOf(target), QStringLiteral("Available"));
        QVERIFY(!cards->cardDelegate()->isBusy(target));
        // currentBed() has to be the readied bed here, so this also shows that the current card
        // survived the reload.
        QCOMPARE(toasts().last(), QStringLiteral("Bed Ready: Bed ") + currentBed().bedNumber
                                      + QStringLiteral(" is now sanitized and Available for admissions."));
    }

    // The admission offers the doctors on duty and the patients not in a bed already; the server refuses
    // a second bed for one patient and an inactive doctor all the same.
    void admissionOffersOnlyActiveDoctorsAndPatientsNotAdmitted()
    {
        const json offDuty = rig.post(QStringLiteral("/api/hms/staff/doctors"),
                                      {{"firstName", "Off"}, {"lastName", "Duty"}, {"specialty", "General"}, {"isActive", false}});
        // Makes sure the doctor really was created under this name; without it, the later check
        // that the name is absent from the list could pass for nothing.
        QCOMPARE(readString(offDuty, "fullName"), QStringLiteral("Off Duty"));
        QString lying;
        for (const WardDto& w : screen->view().wards())
            for (const BedDto& b : w.beds)
                if (bedState(b.status) == BedState::Occupied && b.patientId)
                    lying = *b.patientId;
        QVERIFY(!lying.isEmpty());

        screen->act(screen->cards()->bedModel()->item(screen->cards()->bedModel()->rowOf(QStringLiteral("bed-v1"))).bed, BedAction::Admit);
        auto* admit = shownTopLevel<AdmitPatientDialog>(QStringLiteral("admitDialog"));
        QVERIFY(settleNetwork());
        // Joins the entries into one text so that a part of an entry can be searched for;
        // QStringList::contains would match whole entries only.
        const auto items = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts.join(QLatin1Char('\n'));
        };
        const json patient = rig.get(QStringLiteral("/api/hms/opd/patients/") + lying);
        // An empty list would also lack the admitted patient, so the list must have entries before
        // the absence means anything. The doctors are checked the same way.
        QVERIFY(admit->patientList()->count() > 0);
        QVERIFY2(!items(admit->patientList()).contains(QStringLiteral("(MRN: ") + readString(patient, "mrn") + QLatin1Char(')')),
                 qPrintable(items(admit->patientList())));
        QVERIFY(admit->doctorList()->count() > 0);
        QVERIFY2(!items(admit->doctorList()).contains(QStringLiteral("Off Duty")), qPrintable(items(admit->doctorList())));

        // Posts the admission straight to the server, past the dialog and its filtered lists, to
        // see that the server applies the rules itself.
        const auto refusal = [this](const QString& patientId, const QString& doctorId) {
            return rig.server.sendJson("POST", QStringLiteral("/api/hms/adt/admit"),
                                       {{"patientId", patientId.toStdString()}, {"bedId", "bed-v1"}, {"attendingDoctorId", doctorId.toStdString()}},
                                       rig.token);
        };
        const json doctors = rig.get(QStringLiteral("/api/hms/staff/doctors"));
        QString onDuty;
        // Takes the first doctor on duty; a record without "isActive" counts as active.
        for (const auto& d : doctors)
            if (onDuty.isEmpty() && d.value("isActive", true))
                onDuty = readString(d, "id");
        QCOMPARE(refusal(lying, onDuty).status, 409);
        // Uses pat-1, or pat-2 when pat-1 is the patient already in a bed, so that the inactive
        // doctor is what gets refused, with 400 and not 409.
        QCOMPARE(refusal(QStringLiteral("pat-1") == lying ? QStringLiteral("pat-2") : QStringLiteral("pat-1"), readString(offDuty, "id")).status, 400);
        QCOMPARE(statusOf(QStringLiteral("bed-v1")), QStringLiteral("Available"));
    }

    void aRefusedAdmissionKeepsItsChoices()
    {
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/adt/admit"), 500, R"({"message":"Ward closed"})", "POST",
                                                "application/json"));
        const QModelIndex first = screen->cards()->bedModel()->index(screen->cards()->bedModel()->rowOf(QStringLiteral("bed-v1")));
        screen->act(screen->cards()->bedModel()->item(first.row()).bed, BedAction::Admit);
        auto* admit = shownTopLevel<AdmitPatientDialog>(QStringLiteral("admitDialog"));
        QVERIFY(settleNetwork());
        // Index 1 differs from what a fresh dialog shows (-1 for the patient, 0 for the doctor),
        // so a form that was reset after the failure would be noticed.
        admit->patientList()->setCurrentIndex(1);
        admit->doctorList()->setCurrentIndex(1);
        admit->confirmButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(admit->isVisible());
        QCOMPARE(admit->patientList()->currentIndex(), 1);
        QCOMPARE(admit->doctorList()->currentIndex(), 1);
        QVERIFY(admit->confirmButton()->isEnabled());
        QVERIFY(toasts().contains(QStringLiteral("Admission Failed: Ward closed")));
        QCOMPARE(statusOf(QStringLiteral("bed-v1")), QStringLiteral("Available"));
        saveGrab(*admit, QStringLiteral("bed_admit_failed"));
    }

    // Each doctor is written "Dr. " + full name + " (" + specialty + ")", an empty specialty included.
    void eachDoctorIsWrittenWithItsSpecialty()
    {
        rig.server.addFault(ServerFault::answer(
            QStringLiteral("/api/hms/staff/doctors"), 200,
            R"([{"id":"doc-a","fullName":"Meera Iyer","specialty":"Cardiology"},{"id":"doc-b","fullName":"Ravi Nair"}])", "GET",
            "application/json"));
        screen->act(screen->cards()->bedModel()->item(screen->cards()->bedModel()->rowOf(QStringLiteral("bed-v1"))).bed, BedAction::Admit);
        auto* admit = shownTopLevel<AdmitPatientDialog>(QStringLiteral("admitDialog"));
        QVERIFY(settleNetwork());
        // Neither record has an "isActive" field, and both are listed: a missing field does not
        // hide a doctor.
        QCOMPARE(admit->doctorList()->count(), 2);
        QCOMPARE(admit->doctorList()->itemText(0), QStringLiteral("Dr. Meera Iyer (Cardiology)"));
        QCOMPARE(admit->doctorList()->itemText(1), QStringLiteral("Dr. Ravi Nair ()"));
    }

    // A ward row's toggle, clicked as a person would: the rows are drawn anew with the ward open, the
    // old ones (the clicked toggle among them) deleted after the click, then closed again the same way.
    void aWardRowsToggle()
    {
        screen->openWardConfiguration();
        auto* config = shownTopLevel<WardConfigDialog>(QStringLiteral("wardConfigDialog"));
        QVERIFY(config);
        config->resize(WardConfigDialog::maxWidth, 620);
        const QString ward = screen->view().wards()[0].id;
        // Finds the toggle anew by ward id on each call, since the rows are replaced on every
        // click and a kept pointer would go stale.
        const auto toggleOf = [config, ward]() -> QPushButton* {
            for (QWidget* row : config->findChildren<QWidget*>(QStringLiteral("wardRow")))
                if (row->property("wardId").toString() == ward)
                    return row->findChild<QPushButton*>(QStringLiteral("wardRowToggle"));
            return nullptr;
        };
        const int tiles = config->findChildren<QWidget*>(QStringLiteral("bedTile")).size();
        for (const bool opening : {true, false}) {
            // A QPointer turns null when its button is deleted, which is how the check after the
            // click can tell that the old row is gone.
            const QPointer<QPushButton> toggle = toggleOf();
            QVERIFY(toggle);
            QTest::mouseClick(toggle, Qt::LeftButton);
            settleEvents();
            QVERIFY(!toggle);
            QVERIFY(toggleOf());
            const int shown = config->findChildren<QWidget*>(QStringLiteral("bedTile")).size();
            // Counted against the tiles shown before the first click: with 0 at first and a ward
            // of 4 beds, opening must give 4 and closing 0 again.
            QCOMPARE(shown, opening ? tiles + int(screen->view().wards()[0].beds.size()) : tiles);
        }
        config->reject();
    }

    void wardSetUp()
    {
        screen->openWardConfiguration();
        auto* config = shownTopLevel<WardConfigDialog>(QStringLiteral("wardConfigDialog"));
        QVERIFY(config);
        config->resize(WardConfigDialog::maxWidth, 620);
        config->setExpanded(screen->view().wards()[0].id, true);
        saveGrab(*config, QStringLiteral("ward_config_760"));
        config->resize(WardConfigDialog::minWidth, 560);
        saveGrab(*config, QStringLiteral("ward_config_480"));

        // Enter twice makes one ward.
        config->wardName()->setFocus();
        // The spaces around the name are typed on purpose for the check below, where the toast and
        // the loaded ward carry the trimmed name.
        QTest::keyClicks(config->wardName(), QStringLiteral("  Maternity Block  "));
        config->wardType()->setCurrentText(QStringLiteral("Maternity"));
        QTest::keyClick(config->wardName(), Qt::Key_Return);
        QTest::keyClick(config->wardName(), Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/wards"), "POST"), 1);
        QCOMPARE(config->wardName()->text(), QString());
        QVERIFY(toasts().contains(QStringLiteral("Ward Created: Ward \"Maternity Block\" (Maternity) created successfully!")));
        const WardDto made = screen->view().wards().back();
        QCOMPARE(made.name, QStringLiteral("Maternity Block"));

        // A rent that is not a number is refused, not sent as 0 (a negative one goes as typed: below).
        config->openAddBed(made);
        // Held by QPointer because the dialog may be deleted once the bed is added; the check
        // after the second press accepts either a deleted or a hidden dialog.
        QPointer<AddBedDialog> add = shownTopLevel<AddBedDialog>(QStringLiteral("addBedDialog"));
        QCOMPARE(add->bedNumber()->placeholderText(), QStringLiteral("e.g. MAT-01"));
        QCOMPARE(add->rent()->text(), QStringLiteral("1000"));
        QTest::keyClicks(add->bedNumber(), QStringLiteral("MAT-01"));
        add->rent()->setText(QStringLiteral("abc"));
        add->addButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Please enter a valid daily rent")));
        // The trailing slash makes this count requests below a ward, so the POST that created the
        // ward itself is not among them.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/wards/"), "POST"), 0);
        add->rent()->setText(QStringLiteral("1500.75"));
        add->addButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(!add || !add->isVisible());
        QVERIFY(toasts().contains(QStringLiteral("Bed Added: Bed \"MAT-01\" added to Maternity Block")));
        // Fetched again after the reload, since the earlier copy of the ward still has no beds.
        const WardDto withBed = screen->view().wards().back();
        QCOMPARE(withBed.beds.size(), size_t(1));
        QCOMPARE(withBed.beds[0].dailyRent, 1500.75);
        config->openAddBed(withBed);
        add = shownTopLevel<AddBedDialog>(QStringLiteral("addBedDialog"));
        QTest::keyClicks(add->bedNumber(), QStringLiteral("MAT-02"));
        add->rent()->setText(QStringLiteral("-200"));
        add->addButton()->click();
        QVERIFY(settleNetwork());
        const auto sent = rig.server.requestBodies(QStringLiteral("/api/hms/wards/"), "POST");
        // Two bodies for three tries: 1500.75 and -200 were sent, "abc" was stopped in the dialog.
        // The negative rent is refused by the server, and the dialog stays open for it.
        QVERIFY(sent && sent->size() == 2);
        QVERIFY2(sent->back().contains("\"dailyRent\":-200"), sent->back().constData());
        QVERIFY(toasts().join(QLatin1Char('\n')).contains(QStringLiteral("The daily rent must be a number of 0 or more")));
        QVERIFY(add && add->isVisible());
        add->close();
        settleEvents();

        // The server refuses a delete: its message under the dialog's title.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/beds/") + withBed.beds[0].id, 409,
                                                R"({"message":"Bed is being set up"})", "DELETE", "application/json"));
        // The answer is set before the call that asks, so the confirmation is answered without
        // anyone at the screen.
        ConfirmDialog::setNextAnswer(true);
        config->confirmDeleteBed(withBed.beds[0]);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Delete Bed Error: Bed is being set up")));
        QCOMPARE(screen->view().wards().back().beds.size(), size_t(1));

        // A ward with a bed being cleaned is not deleted.
        config->confirmDeleteWard(screen->view().ward(1));
        QVERIFY(toasts().contains(QStringLiteral("Cannot Delete Ward: Ward has occupied or active beds. Discharge or transfer patients first.")));
        ConfirmDialog::setNextAnswer(true);
        config->confirmDeleteWard(screen->view().wards().back());
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Ward Deleted: Ward \"Maternity Block\" has been deleted.")));
        // With the new ward gone, the last ward of the demo data is at the end again.
        QCOMPARE(screen->view().wards().back().name, QStringLiteral("Children's Ward"));
    }

    void noWardsAtAll()
    {
        // Leaves the shared screen with no wards, and cleanup() does not reload them, so a slot
        // added after this one has to refresh first.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/wards"), 200, "[]", "GET", "application/json"));
        screen->findChild<QPushButton*>(QStringLiteral("bedMapRefresh"))->click();
        QVERIFY(toasts().contains(QStringLiteral("Refreshing bed matrix...")));
        QVERIFY(settleNetwork());
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("bedMapNoWards"))->isVisible());
        // With no beds the total is zero, and the share must still read 0% and not the result of a
        // division by zero.
        QCOMPARE(screen->findChild<KpiCard*>(QStringLiteral("bedKpiOccupied"))->subCaption(), QStringLiteral("0% Occupancy"));
        saveGrab(*screen, QStringLiteral("bed_map_no_wards"));
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBedMapScreen)
#include "tst_bed_map_screen.moc"
