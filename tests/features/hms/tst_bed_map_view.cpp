// What the bed map makes of the wards: counts over every bed whatever the filters, occupancy and its
// colour limits, statuses in any letter case, and which beds pass the ward type, status and search
// filters, grouped by ward and in one list.

#include "features/hms/logic/bed_map_view.h"

#include <cmath>
#include <QTest>

#include <ctime>

using namespace kelvora;
using namespace kelvora::hms;

namespace {

// The id is the number with "id-" in front, which is how the transfer test names its patient's
// bed, "id-CC-1". Patient and doctor are set only when given, so a bed without them keeps the
// fields as BedDto starts them.
BedDto bed(const QString& number, const QString& status, const QString& patient = {}, const QString& doctor = {})
{
    BedDto b;
    b.id = QStringLiteral("id-") + number;
    b.bedNumber = number;
    b.status = status;
    if (!patient.isEmpty())
        b.patientName = patient;
    if (!doctor.isEmpty())
        b.doctorName = doctor;
    return b;
}

// The name doubles as the id, so wards of one list need different names to have different ids.
WardDto ward(const QString& name, const QString& type, std::vector<BedDto> beds)
{
    WardDto w;
    w.id = name;
    w.name = name;
    w.type = type;
    w.beds = std::move(beds);
    return w;
}

// "G-1 G-3": the numbers of the beds of a view's flat list.
QString numbers(const BedMapView& view)
{
    QStringList out;
    for (BedRef ref : view.flat())
        out << view.bed(ref).bedNumber;
    return out.join(QLatin1Char(' '));
}

// Seven beds in five wards, mixed so that each filter has something to take and something to
// leave: statuses in several cases, "Icu" in the name of a General ward, the type "icu" in lower
// case, the type "Burns", and a ward without beds. The expected counts and lists below are worked
// out from this data, so a bed changed here changes them too.
std::vector<WardDto> hospital()
{
    return {ward(QStringLiteral("General Ward"), QStringLiteral("General"),
                 {bed(QStringLiteral("G-1"), QStringLiteral("Available")),
                  bed(QStringLiteral("G-2"), QStringLiteral("OCCUPIED"), QStringLiteral("Ramesh Kumar"), QStringLiteral("Priya Sharma")),
                  bed(QStringLiteral("G-3"), QStringLiteral("Maintenance"))}),
            ward(QStringLiteral("Cardiac Icu"), QStringLiteral("General"),
                 {bed(QStringLiteral("C-1"), QStringLiteral("cleaning"))}),
            ward(QStringLiteral("Critical Care"), QStringLiteral("icu"),
                 {bed(QStringLiteral("CC-1"), QStringLiteral("Occupied"), QStringLiteral("Lakshmi Menon"), QStringLiteral("Rajesh Iyer")),
                  bed(QStringLiteral("CC-2"), QStringLiteral("Available"))}),
            ward(QStringLiteral("Annexe"), QStringLiteral("Burns"), {bed(QStringLiteral("A-1"), QStringLiteral("Available"))}),
            ward(QStringLiteral("Empty"), QStringLiteral("VIP"), {})};
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot with a partner ending in _data
// runs once for each row of it.
class TestBedMapView : public QObject {
    Q_OBJECT

private slots:
    void countsIgnoreTheFilters()
    {
        BedMapView view;
        view.setWards(hospital());
        // No bed matches "zzz", so counts taken after filtering would all be 0.
        view.setFilters({QStringLiteral("ICU"), QStringLiteral("Occupied"), QStringLiteral("zzz")});
        const BedCounts c = view.counts();
        QCOMPARE(c.total, 7);
        QCOMPARE(c.available, 3);
        QCOMPARE(c.occupied, 2); // "OCCUPIED" as well as "Occupied"
        QCOMPARE(c.cleaning, 1); // "Maintenance" only in the total
        // 2 / 7 is 28.571 %, times ten 285.71, which rounds to 286. A value already rounded to 29
        // % would give 290.
        QCOMPARE(qRound(c.occupancyPercent() * 10), 286); // 2 of 7 beds, not rounded to a whole percent
    }

    void occupancy_data()
    {
        QTest::addColumn<int>("occupied");
        QTest::addColumn<int>("beds");
        QTest::addColumn<QString>("shown"); // to the nearest whole percent, as the bed map writes it
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("text");
        const QColor red(0xEF, 0x44, 0x44), amber(0xD9, 0x77, 0x06), green(0x10, 0xB9, 0x81), grey(0x37, 0x41, 0x51);
        // With no beds there is nothing to divide by, and the answer is 0 % rather than an invalid
        // number.
        QTest::newRow("no beds") << 0 << 0 << QStringLiteral("0%") << green << grey;
        QTest::newRow("1 of 3") << 1 << 3 << QStringLiteral("33%") << green << grey;
        QTest::newRow("half is not above half") << 2 << 4 << QStringLiteral("50%") << green << grey;
        QTest::newRow("2 of 3") << 2 << 3 << QStringLiteral("67%") << amber << grey;
        QTest::newRow("85 % is not above 85 %") << 17 << 20 << QStringLiteral("85%") << amber << grey;
        // 12.5 % lies exactly between two whole percents and goes up to 13.
        QTest::newRow("1 of 8") << 1 << 8 << QStringLiteral("13%") << green << grey;
        // Above 85 % the text turns red along with the bar; in the rows below that limit it stays
        // grey.
        QTest::newRow("18 of 20") << 18 << 20 << QStringLiteral("90%") << red << red;
    }

    void occupancy()
    {
        QFETCH(int, occupied);
        QFETCH(int, beds);
        std::vector<BedDto> list;
        // The first beds are occupied and the rest are being cleaned, so 17 of 20 fills indexes 0
        // to 16. The cleaning beds count towards the total but not as occupied.
        for (int i = 0; i < beds; ++i)
            list.push_back(bed(QString::number(i), i < occupied ? QStringLiteral("occupied") : QStringLiteral("Cleaning")));
        const std::vector<WardDto> wards{ward(QStringLiteral("W"), QStringLiteral("General"), list)};
        QFETCH(QString, shown);
        QFETCH(QColor, bar);
        QFETCH(QColor, text);
        const WardOccupancy o = wardOccupancy(wards[0]);
        QCOMPARE(wholeOccupancyText(o.percent()), shown);
        QCOMPARE(o.barColour(), bar);
        QCOMPARE(o.textColour(), text);
        // One ward taken as the whole hospital must give the same percentage as the ward by
        // itself.
        QCOMPARE(countBeds(wards).occupancyPercent(), o.percent());
    }

    void filters_data()
    {
        // Qt Test turns the plain literals in the rows into QString, so they fit these columns.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("beds");
        QTest::newRow("all") << "All" << "All" << "" << "G-1 G-2 G-3 C-1 CC-1 CC-2 A-1";
        QTest::newRow("blanks are no search") << "All" << "All" << "   " << "G-1 G-2 G-3 C-1 CC-1 CC-2 A-1";
        // The blanks around the word are dropped and the case is ignored, so it finds "Cardiac
        // Icu". Critical Care is of type "icu", but that word is not in its name, so its beds stay
        // out.
        QTest::newRow("a ward name, not a type") << "All" << "All" << " ICU " << "C-1";
        QTest::newRow("patient") << "All" << "All" << "menon" << "CC-1";
        QTest::newRow("doctor") << "All" << "All" << "PRIYA" << "G-2";
        QTest::newRow("bed number") << "All" << "All" << "cc-" << "CC-1 CC-2";
        QTest::newRow("lower-case type under its chip") << "ICU" << "All" << "" << "CC-1 CC-2";
        // C-1 is listed because its ward's type is General, whatever its name says; A-1, of type
        // Burns, is not.
        QTest::newRow("an unknown type only under All") << "General" << "All" << "" << "G-1 G-2 G-3 C-1";
        QTest::newRow("occupied in any case") << "All" << "Occupied" << "" << "G-2 CC-1";
        QTest::newRow("other statuses are not available") << "All" << "Available" << "" << "G-1 CC-2 A-1";
        // A bed has to pass all three: ICU leaves CC-1 and CC-2, Available leaves CC-2, and "cc"
        // is in its number.
        QTest::newRow("every filter at once") << "ICU" << "Available" << "cc" << "CC-2";
        QTest::newRow("nothing passes") << "Maternity" << "All" << "" << "";
    }

    void filters()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QString, search);
        QFETCH(QString, beds);
        BedMapView view;
        view.setWards(hospital());
        view.setFilters({type, status, search});
        QCOMPARE(numbers(view), beds);
        // The groups hold the same beds in the same order, and only wards with a bed that passes.
        QStringList grouped;
        for (const WardGroup& g : view.groups()) {
            QVERIFY(!g.beds.empty());
            // These are indexes into the ward's own beds, not into the flat list, so each is
            // looked up through its group's ward.
            for (int b : g.beds)
                grouped << view.ward(g.ward).beds[size_t(b)].bedNumber;
        }
        QCOMPARE(grouped.join(QLatin1Char(' ')), numbers(view));
    }

    void worksAgainOnlyForAChange()
    {
        BedMapView view;
        view.setWards(hospital());
        // Only the difference from this count is checked, so it does not matter how many passes
        // the first load took.
        const int first = view.passes();
        // Default filters equal the ones the view starts with, so setting them must not cost a
        // pass.
        view.setFilters({});
        QCOMPARE(view.passes(), first);
        view.setFilters({QStringLiteral("All"), QStringLiteral("Available"), {}});
        QCOMPARE(view.passes(), first + 1);
        // A reload brings new beds under the same filters.
        std::vector<WardDto> reloaded = hospital();
        // This is G-2. Freed, it joins the Available list, and CC-1 is the one occupied bed left.
        reloaded[0].beds[1].status = QStringLiteral("Available");
        view.setWards(reloaded);
        QCOMPARE(numbers(view), QStringLiteral("G-1 G-2 CC-2 A-1"));
        QCOMPARE(view.counts().occupied, 1);
    }

    void transferCandidatesAreOtherFreeBeds()
    {
        std::vector<WardDto> wards = hospital();
        // Made available, CC-1 can be left out only because of its id; as an occupied bed its
        // status would have ruled it out already.
        wards[2].beds[0].status = QStringLiteral("AVAILABLE"); // the patient's own bed, in any case
        QStringList found;
        for (BedRef ref : transferCandidates(wards, QStringLiteral("id-CC-1")))
            found << wards[size_t(ref.ward)].beds[size_t(ref.bed)].bedNumber;
        QCOMPARE(found, (QStringList{"G-1", "CC-2", "A-1"}));
        // A ward whose single bed is being cleaned offers nothing, and an id that matches no bed
        // is no error.
        QVERIFY(transferCandidates({ward(QStringLiteral("W"), QStringLiteral("ICU"), {bed(QStringLiteral("1"), QStringLiteral("Cleaning"))})},
                                   QStringLiteral("x"))
                    .empty());
    }

    void admissionDayIsTheLocalDate()
    {
        // tzset() makes the C library read TZ again. The zone then holds for the whole process, so
        // a test added after this one would run in it as well.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        // A QDateTime built without a zone is local time, so this stays on the 5th. The UTC time
        // below is moved by 5:30 to 01:30 on the 5th.
        QCOMPARE(admissionDay(QDateTime(QDate(2026, 3, 5), QTime(10, 0))), QStringLiteral("05/03/2026"));
        // 20:00 UTC is already the next day in India.
        QCOMPARE(admissionDay(QDateTime(QDate(2026, 3, 4), QTime(20, 0), Qt::UTC)), QStringLiteral("05/03/2026"));
    }
};

// QColor is used here as a plain value, so the tests need no GUI application and no display.
QTEST_GUILESS_MAIN(TestBedMapView)
#include "tst_bed_map_view.moc"
