// The patient list's filter keeps exactly the patients whose own fields hold the query (first name,
// last name, record number, phone; lower-cased), in the list's order, and only those the registration
// filter lets through: checked against the per-patient rule on a list with the awkward cases (a query
// across two fields, at a field's end, outside ASCII, no phone, a query holding a NUL), once with a
// name holding a letter beyond Latin-1 and once with every field in Latin-1 (kept in one byte a letter),
// each as a short list and a long one.

#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/widgets/patient_filter.h"
#include "widgets/text_table.h"

#include <QTest>

using namespace kelvora;

namespace {

HmsPatientDto patient(const char* first, const char* last, const char* mrn, std::optional<QString> phone,
                      QDateTime createdAt)
{
    HmsPatientDto p;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    p.mrn = QString::fromUtf8(mrn);
    p.phoneNumber = std::move(phone);
    p.createdAt = std::move(createdAt);
    return p;
}

// The seven patients, `copies` times over: a long list puts its places at every offset of the scan's steps.
std::vector<HmsPatientDto> patients(bool latin1, int copies)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime old = now.addDays(-40);
    const std::vector<HmsPatientDto> seven{patient("Ravi", "Kumar", "CW-2026-000101", QStringLiteral("9876501234"), now),
            patient("Anita", "Rao", "CW-2026-000102", std::nullopt, old),
            latin1 ? patient("Élise", "ÖZTÜRK", "CW-2026-000103", QStringLiteral("+91 98450 00001"), now)
                   : patient("İlker", "ÖZTÜRK", "CW-2026-000103", QStringLiteral("+91 98450 00001"), now),
            patient("Kumar", "", "CW-2026-000104", QStringLiteral(""), old),
            patient("", "Ravikumar", "cw-2026-000105", QStringLiteral("98450"), now),
            patient("Rio", "Rao", "CW-2026-000106", QStringLiteral("1234"), old),
            patient("Meena", "Iyer", "CW-2026-000107", std::nullopt, now)};
    std::vector<HmsPatientDto> out;
    for (int n = 0; n < copies; ++n)
        out.insert(out.end(), seven.begin(), seven.end());
    return out;
}

} // namespace

class TestPatientFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsThePatientsTheirFieldsHold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("registered");
        QTest::addColumn<bool>("latin1");
        QTest::addColumn<int>("copies");
        for (const auto& [latin1, copies] : {std::pair{false, 1}, {true, 1}, {false, 37}, {true, 37}}) {
            for (const QString& filter : {hms::filterAll, hms::filterThisWeek}) {
                const QString list = (latin1 ? QStringLiteral(", Latin-1") : QString())
                                     + (copies > 1 ? QStringLiteral(", %1 copies").arg(copies) : QString());
                const auto row = [&](const char* name, const QString& typed) {
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2%3").arg(QString::fromUtf8(name), filter, list)))
                        << typed << filter << latin1 << copies;
                };
                row("nothing typed", QString());
                row("one letter", QStringLiteral("r"));
                row("first name", QStringLiteral("Ravi"));
                row("last name in capitals", QStringLiteral("RAO"));
                row("across first and last name", QStringLiteral("ravikumar"));
                row("across last name and record", QStringLiteral("kumarcw"));
                row("end of one record, start of the phone", QStringLiteral("1019876"));
                row("the whole record", QStringLiteral("cw-2026-000105"));
                row("part of a phone", QStringLiteral("98450"));
                row("blank inside a phone", QStringLiteral("98450 0"));
                row("outside ASCII", QStringLiteral("öz"));
                row("dotted capital I", QStringLiteral("İL"));
                row("accented capital", QStringLiteral("ÉLI"));
                row("beyond Latin-1", QStringLiteral("ś"));
                row("the last patient's", QStringLiteral("iyer"));
                row("leading blank", QStringLiteral(" rav"));
                row("no one", QStringLiteral("zzz"));
                row("a NUL typed", QStringLiteral("ra") + QChar(u'\0'));
                row("a NUL alone", QString(QChar(u'\0')));
            }
        }
    }
    void keepsThePatientsTheirFieldsHold()
    {
        QFETCH(QString, typed);
        QFETCH(QString, registered);
        QFETCH(bool, latin1);
        QFETCH(int, copies);
        const std::vector<HmsPatientDto> list = patients(latin1, copies);
        TextTableModel model({"MRN", "Patient Name"});
        std::vector<TableRow> rows;
        for (const HmsPatientDto& p : list)
            rows.push_back({TableCell::plain(p.mrn), TableCell::plain(p.firstName + QLatin1Char(' ') + p.lastName)});
        model.setRows(std::move(rows));
        PatientFilter filter;
        filter.setSourceModel(&model);
        filter.setPatients(list);
        filter.setRegistered(registered);
        filter.setQuery(typed);
        QList<int> expected;
        const QDateTime now = QDateTime::currentDateTime();
        for (int r = 0; r < int(list.size()); ++r) {
            const hms::PatientSearchKey key = hms::PatientSearchKey::of(list[size_t(r)]);
            if (hms::matchesQuery(key, typed.toLower()) && hms::registeredWithin(key.createdAt, registered, now))
                expected << r;
        }
        QList<int> kept;
        for (int row = 0; row < filter.rowCount(); ++row)
            kept << filter.sourceRow(row);
        QCOMPARE(kept, expected);
    }
};

QTEST_MAIN(TestPatientFilter)
#include "tst_patient_filter.moc"
