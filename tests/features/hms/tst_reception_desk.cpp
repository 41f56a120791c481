// The reception desk against the stand-in server as the hospital's administrator, worked from the
// keyboard: a registration and a booking end in their toasts and in the list, a phone with letters and
// a birth date to come sent as typed, the status sheet offers the statuses for
// every patient (one without an appointment today by the patient's id, shown as "No Appointment" until
// then), and what each row shows. With
// KELVORA_GRAB_DIR set, pictures of the reception at a wide and a narrow width are saved there.

#include "core/widgets/app_notification.h"
#include "features/hms/screens/book_appointment_dialog.h"
#include "features/hms/screens/patient_registration_dialog.h"
#include "features/hms/screens/reception_dashboard_screen.h"
#include "features/hms/widgets/reception_list.h"
#include "support/widget_fit.h"
#include "support/mnemonic_marks.h"
#include "support/settle.h"
#include "support/toasts.h"
#include "support/signed_in_api.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Waits until the active modal widget is a T with that name. QTRY_VERIFY leaves its function with
// a bare return, which a function returning a pointer cannot hold, hence the void lambda. A wait
// that runs out marks the test failed but only leaves the lambda, so callers still check the
// pointer before going on.
template <class T>
T* openDialog(const QString& name)
{
    T* found = nullptr;
    [&] { QTRY_VERIFY((found = qobject_cast<T*>(QApplication::activeModalWidget())) && found->objectName() == name); }();
    return found;
}

// Adds to whatever the field already holds, as setting the focus from code neither clears nor
// selects the text.
void typeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

// Every patient made here has the id "p" and the same name; only number and phone vary. An empty
// phone leaves the optional unset instead of storing an empty string.
HmsPatientDto patient(const char* mrn, const char* phone)
{
    HmsPatientDto p;
    p.id = QStringLiteral("p");
    p.fullName = QStringLiteral("Asha Rao");
    p.mrn = QString::fromLatin1(mrn);
    if (*phone)
        p.phoneNumber = QString::fromLatin1(phone);
    return p;
}

} // namespace

class TestReceptionDesk : public QObject {
    Q_OBJECT

    TestServer server;
    // Each of these is built from the one before it, the first from the server. Members are
    // destroyed in reverse order, so the notifier goes first and the server last; keep the
    // declarations in this order.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<HmsService> service;
    std::unique_ptr<HmsNotifier> hms;

    // "Register" on the shown desk: its registration dialog (null when none opened), with the server's
    // requests counted from here on.
    PatientRegistrationDialog* openRegistration(ReceptionDashboardScreen& screen)
    {
        screen.findChild<QPushButton*>(QStringLiteral("receptionRegister"))->click();
        // The click above has to return while the dialog is still up, so the desk must open it
        // without a blocking loop; otherwise this line would not be reached until the dialog
        // closed.
        auto* dialog = openDialog<PatientRegistrationDialog>(QStringLiteral("patientRegistrationDialog"));
        // Cleared after the dialog is up, so that what the desk and the dialog asked for while
        // opening does not count.
        server.clearRequestCounts();
        return dialog;
    }

    // Enter on the registration: the dialog closes, and the one registration sent (none when the dialog
    // stayed or not exactly one was sent).
    std::optional<json> registerWithEnter(PatientRegistrationDialog* dialog)
    {
        // The dialog may be deleted once it closes. The QPointer then turns null, and the wait
        // below accepts either that or a hidden dialog without touching freed memory.
        const QPointer<PatientRegistrationDialog> registering(dialog);
        QTest::keyClick(dialog, Qt::Key_Return);
        if (!settleNetwork() || !QTest::qWaitFor([&] { return !registering || !registering->isVisible(); }))
            return std::nullopt;
        const auto bodies = server.requestBodies(QStringLiteral("/api/hms/opd/patients"), QStringLiteral("POST"));
        // Two requests count as a failure just as none does, so a registration sent twice on one
        // Enter is caught by the caller's check.
        if (!bodies || bodies->size() != 1)
            return std::nullopt;
        return json::parse(bodies->first().toStdString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        // Signing in needs the running server, so this comes after start(). The one session then
        // serves all the tests of the class.
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        service = std::make_unique<HmsService>(*client->api);
        hms = std::make_unique<HmsNotifier>(*service);
    }
    void init() { server.resetControls(); }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("mrn");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("appointment");
        QTest::addColumn<int>("token");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("status");
        // A number of 14 characters is shown whole. Without an appointment the subtitle is the
        // phone alone and the token stays 0.
        QTest::newRow("no appointment") << "CW-2026-000001" << "98450" << false << 0 << "" << "CW-2026-000001" << "98450" << "No Appointment";
        // One character more and the number is shortened to "MRN.." and its last six characters:
        // "CW-2026-0000123" becomes "MRN..000123". With no phone the subtitle is the doctor alone,
        // who is given the title "Dr.".
        QTest::newRow("15-character number") << "CW-2026-0000123" << "" << true << 3 << "Meera Nair" << "MRN..000123" << "Dr. Meera Nair" << "CheckedIn";
        // A name that already starts with "Dr." does not get a second title. Phone and doctor are
        // joined by a dot, and an empty number reads "N/A".
        QTest::newRow("no number, doctor already titled") << "" << "98450" << true << 0 << "Dr. Iyer" << "N/A" << "98450 • Dr. Iyer" << "CheckedIn";
    }
    void rowTexts()
    {
        QFETCH(QString, mrn);
        QFETCH(QString, phone);
        QFETCH(bool, appointment);
        QFETCH(int, token);
        QFETCH(QString, doctor);
        QFETCH(QString, badge);
        QFETCH(QString, subtitle);
        QFETCH(QString, status);
        HmsAppointmentDto a;
        a.id = QStringLiteral("a");
        a.tokenNumber = token;
        a.status = AppointmentStatus::checkedIn;
        // An empty name in the table means that the appointment has no doctor at all, not a doctor
        // without a name.
        if (!doctor.isEmpty()) {
            a.doctor = HmsDoctorDto{};
            a.doctor->fullName = doctor;
        }
        const ReceptionRow row = ReceptionRow::of(patient(mrn.toLatin1().constData(), phone.toLatin1().constData()),
                                                  appointment ? &a : nullptr);
        QCOMPARE(row.badge, badge);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.status, status);
        QCOMPARE(row.token, appointment ? token : 0);
        QCOMPARE(row.appointmentId.has_value(), appointment);
        // The pill shows the status as it is sent ("CheckedIn").
        ReceptionListModel list;
        // The list model pairs appointments with patients by this id, so it has to equal the "p"
        // that patient() gives. ReceptionRow::of above is handed the pair directly and does not
        // depend on it.
        a.patientId = QStringLiteral("p");
        list.setLists({patient(mrn.toLatin1().constData(), phone.toLatin1().constData())},
                      appointment ? std::vector<HmsAppointmentDto>{a} : std::vector<HmsAppointmentDto>{});
        const QString shown = list.index(0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(shown.endsWith(appointment ? QStringLiteral(", CheckedIn") : QStringLiteral(", No Appointment")), qPrintable(shown));
    }

    void headerFollowsTheWidth()
    {
        ReceptionDashboardScreen screen(*hms, *service);
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(settleNetwork());
        QVERIFY(screen.headerIsWide());
        saveGrab(screen, QStringLiteral("reception-1280"));
        // 749 and 750 are the two sides of the limit: the header is narrow at 749 and wide from
        // 750 on.
        screen.resize(749, 720);
        settleEvents();
        QVERIFY(!screen.headerIsWide());
        saveGrab(screen, QStringLiteral("reception-749"));
        // Growing again by one pixel shows that the header also switches back, not only from wide
        // to narrow.
        screen.resize(750, 720);
        settleEvents();
        QVERIFY(screen.headerIsWide());
    }

    void registrationChecksTrimmedTextsAndTheDate()
    {
        ReceptionDashboardScreen screen(*hms, *service);
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(settleNetwork());
        auto* dialog = openRegistration(screen);
        QVERIFY(dialog);
        saveGrab(*dialog, QStringLiteral("registration"));

        // Three blanks must count as an empty name, so the check has to work on the trimmed text.
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationFirstName")), QStringLiteral("   "));
        QTest::keyClick(dialog, Qt::Key_Return);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("registrationFirstNameMessage"))->text(), QStringLiteral("Required"));

        // The three blanks are still in the field, which now holds "   Neha". The toast that reads
        // "Neha Joshi" at the end therefore also shows that the blanks were dropped.
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationFirstName")), QStringLiteral("Neha"));
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationLastName")), QStringLiteral("Joshi"));
        // A date written with slashes is refused. The other fields typed here are filled in so
        // that the date alone holds the form back.
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationDateOfBirth")), QStringLiteral("04/05/1990"));
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationPhone")), QStringLiteral("9000000002"));
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationEmergencyContact")), QStringLiteral("Vikram"));
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(toasts().contains(QStringLiteral("Invalid Date: Please enter a valid Date of Birth (YYYY-MM-DD)")));
        // A request sent by mistake would need time to reach the server; only after this wait does
        // a count of 0 mean that none was sent.
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/opd/patients"), QStringLiteral("POST")), 0);
        QVERIFY(dialog->isVisible());

        // The calendar opens on 1 January 25 years back and fills the field with the picked day.
        dialog->openDatePicker();
        // The picker lies over the registration and is now the active modal widget, so its
        // calendar is looked up from there and not from the dialog.
        auto* calendar = QApplication::activeModalWidget()->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(QDate::currentDate().year() - 25, 1, 1));
        QCOMPARE(calendar->minimumDate(), QDate(1900, 1, 1));
        calendar->setSelectedDate(QDate(1990, 5, 4));
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        // Once the picker has closed, the registration is the active modal widget again; only then
        // is its field read.
        QTRY_COMPARE(QApplication::activeModalWidget(), dialog);
        // The picked day replaces the refused "04/05/1990" and is not added to it.
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("registrationDateOfBirth"))->text(), QStringLiteral("1990-05-04"));

        const std::optional<json> registered = registerWithEnter(dialog);
        QVERIFY(registered);
        // Local midnight turned into UTC could fall on the day before: at five and a half hours
        // ahead of UTC, 4 May 00:00 is 3 May 18:30. The day therefore has to go out unconverted.
        const json& sent = *registered;
        // The calendar day itself, whatever the desk's time zone; no e-mail or blood group given, none sent.
        QCOMPARE(qs(sent["dateOfBirth"].get<std::string>()), QStringLiteral("1990-05-04T00:00:00.000Z"));
        QVERIFY(!sent.contains("email") && !sent.contains("bloodGroup"));
        // The test never touches the gender, so this is the form's preselected value.
        QCOMPARE(qs(sent["gender"].get<std::string>()), QStringLiteral("Male"));
        // The record number is not known beforehand, so the toast is compared only up to the "CW-"
        // it starts with.
        const QStringList shown = toasts();
        QVERIFY2(std::any_of(shown.begin(), shown.end(), [](const QString& t) {
                     return t.startsWith(QStringLiteral("Patient Registered: Neha Joshi successfully registered (MRN: CW-"));
                 }), qPrintable(shown.join(QLatin1Char('\n'))));
        // The lists are loaded again: the new patient is a row.
        QVERIFY(settleNetwork());
        bool listed = false;
        for (int r = 0; r < screen.model()->rowCount(); ++r)
            listed = listed || screen.model()->row(r).fullName == QStringLiteral("Neha Joshi");
        QVERIFY(listed);
    }

    // The phone is only required and the date of birth only has to read as a date: a phone with
    // letters and a birth day still to come are sent as typed.
    void registrationTakesThePhoneAndTheBirthDayAsTyped()
    {
        ReceptionDashboardScreen screen(*hms, *service);
        screen.show();
        QVERIFY(settleNetwork());
        auto* dialog = openRegistration(screen);
        QVERIFY(dialog);
        // Counted from today, so the day is still to come whenever the test runs.
        const QDate toCome = QDate::currentDate().addYears(5);
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationFirstName")), QStringLiteral("Ira"));
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationLastName")), QStringLiteral("Sen"));
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationEmergencyContact")), QStringLiteral("Mita"));
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationDateOfBirth")),
                 toCome.toString(QStringLiteral("yyyy-MM-dd")));
        // The blanks at both ends are trimmed and the letters stay: " 98AB " is sent as "98AB".
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("registrationPhone")), QStringLiteral(" 98AB "));
        const std::optional<json> registered = registerWithEnter(dialog);
        QVERIFY(registered);
        QCOMPARE(qs((*registered)["phoneNumber"].get<std::string>()), QStringLiteral("98AB"));
        QCOMPARE(qs((*registered)["dateOfBirth"].get<std::string>()),
                 toCome.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000Z"));
    }

    void bookingByKeyboardAnnouncesTheToken()
    {
        ReceptionDashboardScreen screen(*hms, *service);
        screen.show();
        QVERIFY(settleNetwork());
        screen.findChild<QPushButton*>(QStringLiteral("receptionBook"))->click();
        auto* dialog = openDialog<BookAppointmentDialog>(QStringLiteral("bookAppointmentDialog"));
        QVERIFY(dialog);
        // "Date & Time" names its field with the "&" shown.
        QCOMPARE(testing::mnemonicMarks(dialog), QStringList());
        // The dialog gets its doctors from the server after it opens, so they can be read only
        // once the network is quiet. The comparison with the first one below needs at least one
        // active doctor in the data.
        QVERIFY(settleNetwork());
        // Active doctors only, the first chosen.
        QVERIFY(std::none_of(dialog->doctors().begin(), dialog->doctors().end(), [](const HmsDoctorDto& d) { return !d.isActive; }));
        auto* doctorBox = dialog->findChild<QComboBox*>(QStringLiteral("bookingDoctor"));
        QCOMPARE(doctorBox->currentData().toString(), dialog->doctors().front().id);

        // Nothing chosen yet: the patient is asked for first.
        QTest::keyClick(dialog, Qt::Key_Return);
        // Enter names one missing thing at a time, the patient before the date; the second Enter,
        // with a patient chosen, asks for the date.
        QVERIFY(toasts().contains(QStringLiteral("Patient Required: Please select a patient for this appointment")));

        auto* patientEdit = dialog->findChild<QLineEdit*>(QStringLiteral("bookingPatient"));
        typeInto(patientEdit, QStringLiteral("kavya"));
        // The completer shows its list some time after the last key, so it is waited for. The keys
        // then go to the popup itself: Down marks the first match and Return takes it.
        QTRY_VERIFY(patientEdit->completer()->popup()->isVisible());
        QTest::keyClick(patientEdit->completer()->popup(), Qt::Key_Down);
        QTest::keyClick(patientEdit->completer()->popup(), Qt::Key_Return);
        QVERIFY(dialog->selectedPatient());
        QCOMPARE(dialog->selectedPatient()->fullName, QStringLiteral("Kavya Reddy"));

        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(toasts().contains(QStringLiteral("Date & Time Required: Please select an appointment date and time")));

        dialog->findChild<QPushButton*>(QStringLiteral("bookingDateTime"))->setFocus();
        QTest::keyClick(dialog->findChild<QPushButton*>(QStringLiteral("bookingDateTime")), Qt::Key_Space);
        auto* datePicker = QApplication::activeModalWidget();
        QCOMPARE(datePicker->objectName(), QStringLiteral("hmsDatePicker"));
        // Days before today cannot be picked.
        QCOMPARE(datePicker->findChild<QCalendarWidget*>()->minimumDate(), QDate::currentDate());
        // Enter accepts the day the picker opens on, which is today, as the check of the scheduled
        // date confirms.
        QTest::keyClick(datePicker, Qt::Key_Return);
        // The time picker follows the date picker by itself. Between the two the booking dialog is
        // still open and modal, so there is an active modal widget to ask for its name.
        QTRY_COMPARE(QApplication::activeModalWidget()->objectName(), QStringLiteral("hmsTimePicker"));
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::activeModalWidget(), dialog);
        QVERIFY(dialog->scheduledTime());
        QCOMPARE(dialog->scheduledTime()->date(), QDate::currentDate());

        const QPointer<BookAppointmentDialog> booking(dialog);
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(!booking || !booking->isVisible());
        // The list was loaded again after the dialog closed; the booking is in it.
        QVERIFY(settleNetwork());
        const auto& today = hms->state().todayAppointments;
        const auto found = std::find_if(today.begin(), today.end(), [](const HmsAppointmentDto& a) {
            return a.patient && a.patient->fullName == QStringLiteral("Kavya Reddy");
        });
        QVERIFY(found != today.end());
        // Copied out, because the iterator is good only until the notifier's list is loaded again.
        const HmsAppointmentDto booked = *found;
        // The server hands out the token, so the expected text is built from the booking found in
        // the list.
        QVERIFY(toasts().contains(QStringLiteral("Appointment Booked: Appointment booked successfully. Token Number: #%1").arg(booked.tokenNumber)));
    }

    // Every patient's sheet offers the statuses; for a patient without an appointment today the patient's
    // id goes to the status route and the stand-in opens that patient's visit of the day.
    void statusSheetForEveryPatient()
    {
        ReceptionDashboardScreen screen(*hms, *service);
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(settleNetwork());
        // -1 stands for not found. The loop keeps the first row of each kind, and the one with an
        // appointment must still be Scheduled, since the steps at the end move it on from there.
        int withAppointment = -1, without = -1;
        for (int r = 0; r < screen.model()->rowCount(); ++r) {
            const ReceptionRow row = screen.model()->row(r);
            if (row.appointmentId && row.status == AppointmentStatus::scheduled && withAppointment < 0)
                withAppointment = r;
            if (!row.appointmentId && without < 0)
                without = r;
        }
        QVERIFY(withAppointment >= 0 && without >= 0);

        // A copy, as the model's rows are replaced when the lists load again after the change,
        // while the id and name are needed afterwards.
        const ReceptionRow walkIn = screen.model()->row(without);
        QCOMPARE(walkIn.status, QStringLiteral("No Appointment"));
        server.clearRequestCounts();
        screen.openStatusSheet(without);
        QWidget* sheet = QApplication::activeModalWidget();
        QVERIFY(!sheet->findChild<QLabel*>(QStringLiteral("receptionStatusNone")));
        saveGrab(*sheet, QStringLiteral("reception-status-sheet"));
        // The options read as the pills do, not as the server's identifiers.
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("receptionStatusCheckedIn"))->text(), QStringLiteral("CheckedIn"));
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("receptionStatusInConsultation"))->text(), QStringLiteral("InConsultation"));
        sheet->findChild<QPushButton*>(QStringLiteral("receptionStatusCheckedIn"))->click();
        QVERIFY(settleNetwork());
        // With no appointment to name, the patient's id stands in the place of the appointment's
        // id in the path.
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/opd/appointments/%1/status").arg(walkIn.patientId), QStringLiteral("PUT")), 1);
        QVERIFY(toasts().contains(QStringLiteral("Status Updated: Appointment status updated to CheckedIn for %1").arg(walkIn.fullName)));
        // Reloaded: the patient now has today's appointment, checked in.
        int walkInRow = -1;
        // Looked up again by patient, since the reload may have put the row elsewhere.
        for (int r = 0; r < screen.model()->rowCount(); ++r)
            if (screen.model()->row(r).patientId == walkIn.patientId)
                walkInRow = r;
        QVERIFY(walkInRow >= 0);
        QVERIFY(screen.model()->row(walkInRow).appointmentId.has_value());
        QCOMPARE(screen.model()->row(walkInRow).status, QStringLiteral("CheckedIn"));
        // A status no visit can start with is refused for a patient without one, and nothing is made.
        int another = -1;
        for (int r = 0; r < screen.model()->rowCount(); ++r)
            if (!screen.model()->row(r).appointmentId && another < 0)
                another = r;
        // The first such patient has an appointment by now, so the data needs at least two who
        // start the day without one.
        QVERIFY(another >= 0);
        const ReceptionRow none = screen.model()->row(another);
        screen.openStatusSheet(another);
        QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("receptionStatusCompleted"))->click();
        QVERIFY(settleNetwork());
        // The refusal speaks of Scheduled although this patient has no visit: the server judges
        // the move as if a new visit began there.
        QVERIFY(toasts().contains(QStringLiteral("Update Failed: An appointment that is Scheduled cannot become Completed")));
        QVERIFY(!screen.model()->row(another).appointmentId);
        // Makes sure the row is still the same patient's; otherwise the missing appointment just
        // checked could be someone else's.
        QCOMPARE(screen.model()->row(another).patientId, none.patientId);

        // The row number was found before the lists were reloaded, so the row is read afresh here.
        // The id and name expected below then belong to whoever stands there now.
        const ReceptionRow row = screen.model()->row(withAppointment);
        server.clearRequestCounts();
        // This time the sheet is opened from the keyboard, with Enter on the current row, where
        // the steps above called openStatusSheet directly.
        screen.list()->setFocus();
        screen.list()->setCurrentIndex(screen.model()->index(withAppointment));
        QTest::keyClick(screen.list(), Qt::Key_Return);
        QTRY_VERIFY(QApplication::activeModalWidget() && QApplication::activeModalWidget()->objectName() == QStringLiteral("receptionStatusSheet"));
        QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("receptionStatusCheckedIn"))->click();
        QVERIFY(settleNetwork());
        // A patient with an appointment is updated by the appointment's own id, and once only.
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/opd/appointments/%1/status").arg(*row.appointmentId), QStringLiteral("PUT")), 1);
        QVERIFY(toasts().contains(QStringLiteral("Status Updated: Appointment status updated to CheckedIn for %1").arg(row.fullName)));

        // A move the server refuses shows its reason.
        screen.openStatusSheet(withAppointment);
        // Builds on the step before, which left this visit CheckedIn. The refusal names that
        // status, so the earlier toast about a Scheduled one cannot satisfy the check.
        QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("receptionStatusCompleted"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Update Failed: An appointment that is CheckedIn cannot become Completed")));
    }
};

QTEST_MAIN(TestReceptionDesk)
#include "tst_reception_desk.moc"
