// Patient search and profile over the stand-in server, by the keyboard: a query narrows the count, a row
// opens the details sheet and from it the profile; a row's icons, found by their names, open the sheet and
// the booking, as the sheet's own "Book Appointment" does; an allergy added shows as a chip in its severity's
// colour, a delete the server refuses keeps the chip, a cancelled one sends nothing. A failed load shows
// its text with "Retry" on both screens, and the profile shows nothing of a partial load.

#include "features/hms/services/hms_service.h"
#include "features/hms/screens/patient_profile_screen.h"
#include "features/hms/screens/patient_search_screen.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/patient_filter.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

QString text(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Finds the profile through the page window that carries it, as the screen itself is not a
// top-level widget. Hidden pages are passed over, since a closed window can stay in the list until
// it is deleted. The first match wins and the list has no promised order, so at most one profile
// page should be open at a time.
PatientProfileScreen* openedProfile()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible())
            if (auto* profile = qobject_cast<PatientProfileScreen*>(page->screen()))
                return profile;
    return nullptr;
}

// topLevelWidgets() hands back its own list, so windows may close while the loop runs over it.
void closePages()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w))
            page->close();
    settleEvents();
}

// Clicks the button of a table cell that a screen reader names `name`.
bool clickAction(TextTableView* table, const QModelIndex& index, const QString& name)
{
    // The place of the name in the comma-separated accessible text serves as the index into the
    // button rectangles. With "View Patient, Book Appointment" the second name gives 1 and so
    // rects[1]. This holds only while the text lists the buttons in the order they are drawn.
    const int action = index.data(Qt::AccessibleTextRole).toString().split(QStringLiteral(", ")).indexOf(name);
    const TableCell cell = index.data(TextTableModel::cellRole).value<TableCell>();
    const std::vector<QRect> rects = TextTableView::actionRectsOf(table->visualRect(index), table->font(), cell);
    // indexOf gives -1 for a name the cell does not have; returning false here lets the caller's
    // QVERIFY report it before the list is indexed.
    if (action < 0 || action >= int(rects.size()))
        return false;
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // table. The row has to be scrolled into view for it to land.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rects[size_t(action)].center());
    return true;
}

// Reads the chips by number from 0 and stops at the first number without a label. The chips must
// therefore be numbered without a gap, and a profile without chips gives an empty list.
QStringList chipTexts(QWidget* profile)
{
    QStringList out;
    for (int i = 0;; ++i) {
        auto* label = profile->findChild<QLabel*>(QStringLiteral("allergyChipText%1").arg(i));
        if (!label)
            return out;
        out << label->text();
    }
}

} // namespace

class TestPatientDesk : public QObject {
    Q_OBJECT

    HospitalRig rig;

private Q_SLOTS:
    // When this fails QtTest runs none of the test functions; the server's log then stands as the
    // failure message.
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    void init()
    {
        rig.server.resetControls();
    }
    // QtTest calls this after a failed test too, so a profile left open by an early return from
    // QVERIFY is not picked up by openedProfile in the next one.
    void cleanup() { closePages(); }

    void searchToProfileToAllergy()
    {
        PatientSearchScreen screen(*rig.container);
        screen.resize(1100, 720);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        const int all = screen.filter()->rowCount();
        // The query below must bring the count down to 1, which shows something only if the list
        // starts with several patients.
        QVERIFY(all >= 6);
        QCOMPARE(text(&screen, QStringLiteral("patientCount")), QStringLiteral("Total Results: %1").arg(all));

        auto* search = screen.findChild<QLineEdit*>(QStringLiteral("patientSearchField"));
        search->setFocus();
        // The capitals match inside the first name: "RAV" is found in "Aarav". Nothing is awaited
        // before the count is read, so the filter has to follow each key at once.
        QTest::keyClicks(search, QStringLiteral("RAV"));
        QCOMPARE(text(&screen, QStringLiteral("patientCount")), QStringLiteral("Total Results: 1"));
        QCOMPARE(screen.patientAt(0)->fullName, QStringLiteral("Aarav Patel"));
        saveGrab(screen, QStringLiteral("hms_patient_search"));

        // "This Week" keeps the demo patients registered today.
        screen.findChild<FilterChips*>()->chip(QStringLiteral("This Week"))->click();
        // The chip and the typed query apply together, so the one row left holds "rav" and was
        // registered within the week as well.
        QCOMPARE(screen.filter()->rowCount(), 1);

        // Into the table, Enter: the details sheet; Enter again: "View Profile".
        auto* table = screen.findChild<TextTableView*>();
        table->setFocus();
        // The index comes from the table's own model, as a view accepts no index of another model.
        // Row 0 is thus the first row that passed the filter.
        table->setCurrentIndex(table->model()->index(0, 0));
        QTest::keyClick(table, Qt::Key_Return);
        auto* sheet = shownTopLevel<PatientDetailsSheet>(QStringLiteral("patientDetailsSheet"));
        QVERIFY(sheet);
        QCOMPARE(text(sheet, QStringLiteral("patientDetailsLine3")), QStringLiteral("<b>Blood Group: </b>O-"));
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(settleNetwork());
        PatientProfileScreen* profile = openedProfile();
        QVERIFY(profile);
        QCOMPARE(text(profile, QStringLiteral("profileName")), QStringLiteral("Aarav Patel"));
        // One initial only, from the first name: "Aarav Patel" gives "A", not "AP".
        QCOMPARE(text(profile, QStringLiteral("profileAvatar")), QStringLiteral("A"));
        QVERIFY(!profile->findChild<QPushButton*>(QStringLiteral("profileEdit"))->isEnabled());
        // The patient has to start without allergies, as the steps below expect the new one to be
        // chip 0 and the only one.
        QVERIFY(profile->findChild<QLabel*>(QStringLiteral("profileNoAllergies")));

        // Add "Penicillin", "Severe".
        profile->findChild<QPushButton*>(QStringLiteral("profileAddAllergy"))->click();
        auto* add = shownTopLevel<AddAllergyDialog>(QStringLiteral("addAllergyDialog"));
        QVERIFY(add);
        auto* allergen = add->findChild<QLineEdit*>(QStringLiteral("allergyName"));
        allergen->setFocus();
        QTest::keyClicks(allergen, QStringLiteral("Penicillin"));
        auto* severity = add->findChild<QComboBox*>(QStringLiteral("allergySeverity"));
        severity->setFocus();
        // Each Down moves one entry, so two of them lead from the preselected severity to
        // "Severe". If the entries are reordered or another is preselected, the check of the
        // current text fails before anything is sent.
        QTest::keyClick(severity, Qt::Key_Down);
        QTest::keyClick(severity, Qt::Key_Down);
        QCOMPARE(severity->currentText(), QStringLiteral("Severe"));
        add->findChild<QPushButton*>(QStringLiteral("allergyAdd"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Allergy Added: Patient allergy recorded successfully.")));
        const auto sent = rig.server.requestBodies(QStringLiteral("/api/hms/opd/patients/pat-5/allergies"), QStringLiteral("POST"));
        // Exactly one body: a second request from the same click would record the allergy twice.
        QVERIFY(sent && sent->size() == 1);
        const json body = json::parse(sent->first().toStdString());
        // The two fields left blank are sent as empty strings, not as null; a JSON null does not
        // equal "".
        QVERIFY(body["allergyType"] == "" && body["reactionDescription"] == "");
        QVERIFY(body["allergenName"] == "Penicillin");
        QVERIFY(body["severity"] == "Severe");
        QVERIFY(body["isActive"] == true);
        // Without the trailing Z the date does not claim to be in UTC.
        QVERIFY(!QString::fromStdString(body["reportedDate"].get<std::string>()).endsWith(QLatin1Char('Z')));
        QCOMPARE(chipTexts(profile), QStringList{QStringLiteral("Penicillin (Severe)")});
        // The chip carries its colour as a property, so no pixels need to be read. A chip without
        // it would yield an invalid colour and fail the comparison.
        QCOMPARE(profile->findChild<QWidget*>(QStringLiteral("allergyChip0"))->property("colour").value<QColor>(),
                 PatientProfileScreen::severityColour(QStringLiteral("Severe")));
        saveGrab(*profile, QStringLiteral("hms_patient_profile"));

        // Cancelled: nothing sent. Refused with 404: the toast, and the chip stays.
        ConfirmDialog::setNextAnswer(false);
        profile->findChild<QToolButton*>(QStringLiteral("allergyDelete0"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/opd/allergies/"), QStringLiteral("DELETE")), 0);
        // The path stops before the allergy's id, which the server assigned and the test does not
        // know.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/allergies/"), 404, R"({"message":"Allergy not found"})"));
        ConfirmDialog::setNextAnswer(true);
        profile->findChild<QToolButton*>(QStringLiteral("allergyDelete0"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Failed to Delete: Allergy not found")));
        QCOMPARE(chipTexts(profile), QStringList{QStringLiteral("Penicillin (Severe)")});
        // The fault must have been used up by the refused request, as this third click has to
        // reach the server and remove the chip.
        ConfirmDialog::setNextAnswer(true);
        profile->findChild<QToolButton*>(QStringLiteral("allergyDelete0"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Allergy Deleted: Allergy record has been removed.")));
        QVERIFY(chipTexts(profile).isEmpty());
    }

    void rowIconsOpenTheDetailsAndTheBooking()
    {
        PatientSearchScreen screen(*rig.container);
        screen.resize(1100, 720);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        auto* table = screen.findChild<TextTableView*>(QStringLiteral("patientTable"));
        // Column 5 holds the row's icons.
        const QModelIndex actions = table->model()->index(0, 5);
        QVERIFY(clickAction(table, actions, QStringLiteral("View Patient")));
        auto* sheet = shownTopLevel<PatientDetailsSheet>(QStringLiteral("patientDetailsSheet"));
        QVERIFY(sheet);
        QCOMPARE(text(sheet, QStringLiteral("patientDetailsName")), screen.patientAt(0)->fullName);
        QVERIFY(!shownTopLevel(QStringLiteral("bookAppointmentDialog")));
        sheet->findChild<QPushButton*>(QStringLiteral("patientDetailsBook"))->click();
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("patientDetailsSheet")));
        auto* booking = shownTopLevel<QDialog>(QStringLiteral("bookAppointmentDialog"));
        QVERIFY(booking);
        booking->reject();
        QVERIFY(settleNetwork());
        // The first booking dialog must be gone before the icon is tried, or the lookup further
        // down would find it and pass without the icon having opened one.
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("bookAppointmentDialog")));

        QVERIFY(clickAction(table, actions, QStringLiteral("Book Appointment")));
        booking = shownTopLevel<QDialog>(QStringLiteral("bookAppointmentDialog"));
        QVERIFY(booking);
        // The icon leads straight to the booking; the details sheet must not come up on the way.
        QVERIFY(!shownTopLevel(QStringLiteral("patientDetailsSheet")));
        booking->reject();
        QVERIFY(settleNetwork());
    }

    void severityColours()
    {
        const QColor severe = PatientProfileScreen::severityColour(QStringLiteral("Severe"));
        const QColor moderate = PatientProfileScreen::severityColour(QStringLiteral("Moderate"));
        const QColor mild = PatientProfileScreen::severityColour(QStringLiteral("Mild"));
        const QColor grave = PatientProfileScreen::severityColour(QStringLiteral("Life-Threatening"));
        // A patient's allergy without a severity is coloured as a mild one.
        QCOMPARE(PatientProfileScreen::severityColour(QString()), mild);
        QVERIFY(severe != moderate && severe != mild && severe != grave && moderate != mild && grave != mild);
        // Red above green above blue describes an orange such as 255, 165, 0. A pure red of 255,
        // 0, 0 fails, since its green is not above its blue.
        QVERIFY(severe.red() > severe.green() && severe.green() > severe.blue()); // orange
    }

    void profileTabsAndAPartialLoad()
    {
        // The timeline fails: no part of the profile is shown; "Retry" loads all three again.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/patients/pat-1/timeline"), 500, R"({"message":"Timeline down"})"));
        // Built directly from the service and a patient's id, with no page window around it, so
        // closePages does not touch it and it ends with this function.
        PatientProfileScreen profile(rig.container->read(hmsServiceProvider), QStringLiteral("pat-1"));
        profile.resize(1100, 900);
        QVERIFY(showActive(profile));
        QVERIFY(settleNetwork());
        auto* body = profile.findChild<LoadStateStack*>(QStringLiteral("profileBody"));
        QCOMPARE(body->page(), LoadStateStack::Page::Error);
        QVERIFY(body->errorLabel()->text().startsWith(QStringLiteral("Error: ")));
        QVERIFY(!profile.patient());
        profile.findChild<QPushButton*>(QStringLiteral("profileRetry"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(body->page(), LoadStateStack::Page::Content);
        // This allergy belongs to pat-1 in the server's own data; the one added in
        // searchToProfileToAllergy was for pat-5.
        QCOMPARE(chipTexts(&profile), QStringList{QStringLiteral("Penicillin (Severe)")});
        // The date of birth as the server wrote it.
        QCOMPARE(text(&profile, QStringLiteral("profileFact1")).contains(QStringLiteral("1968-04-12T00:00:00.000Z")), true);
        auto* invoices = profile.findChild<QListWidget*>(QStringLiteral("profileInvoicesList"));
        QVERIFY(invoices && invoices->count() >= 1);
        QCOMPARE(invoices->item(0)->text(), QStringLiteral("Invoice #HINV-000001\nAmount: ₹1500.00 | Status: Paid"));
        QCOMPARE(profile.findChild<QListWidget*>(QStringLiteral("profileLabList"))->count(), 0);
        QCOMPARE(text(&profile, QStringLiteral("profileLabEmpty")), QStringLiteral("No Lab Results found."));
        auto* encounters = profile.findChild<QListWidget*>(QStringLiteral("profileEncountersList"));
        QVERIFY(encounters->count() >= 1);
        // Its time on the local clock, not as the server wrote it.
        const QString encounter = encounters->item(0)->text();
        // Only the form is checked, since the time depends on the machine's time zone: "OPD - 04
        // May 2026, 09:05 AM" and a line break would match. What follows the first line is left
        // open.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^OPD - \d\d [A-Z][a-z]{2} \d{4}, \d\d:\d\d [AP]M\n)")).match(encounter).hasMatch(),
                 qPrintable(encounter));
        profile.findChild<QTabWidget*>()->setCurrentIndex(3);
        saveGrab(profile, QStringLiteral("hms_patient_profile_invoices"));
    }

    void searchShowsAFailedLoadWithRetry()
    {
        // Queued before the screen exists so that its first load meets it, and limited to GET, the
        // method that reads the list.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/patients"), 500, R"({"message":"Records offline"})", QStringLiteral("GET")));
        PatientSearchScreen screen(*rig.container);
        screen.resize(900, 600);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        auto* body = screen.findChild<LoadStateStack*>(QStringLiteral("patientSearchBody"));
        QCOMPARE(body->page(), LoadStateStack::Page::Error);
        QVERIFY(!body->errorLabel()->text().isEmpty());
        auto* retry = screen.findChild<QPushButton*>(QStringLiteral("patientSearchRetry"));
        // isVisible is true only when every parent is shown too, so this proves that the button
        // can be reached and does not merely exist on a hidden page.
        QVERIFY(retry->isVisible());
        retry->click();
        QVERIFY(settleNetwork());
        QCOMPARE(body->page(), LoadStateStack::Page::Content);
        QVERIFY(screen.filter()->rowCount() >= 6);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// below.
QTEST_MAIN(TestPatientDesk)
#include "tst_patient_desk.moc"
