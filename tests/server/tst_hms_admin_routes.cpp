// The stand-in hospital's masters and reports as the administration screens rely on them: refusals come
// as 4xx with a message, deleting a department or a tariff keeps it as inactive, and the reports are
// computed from what is stored, a range taking its last day whole.

#include "support/signed_in_server.h"

#include <QDateTime>
#include <QTest>
#include <QUrl>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

namespace {

QString local(const QDateTime& m) { return m.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

QString range(const QString& path, const QDateTime& from, const QDateTime& to)
{
    return path + QStringLiteral("?from=") + QString::fromLatin1(QUrl::toPercentEncoding(local(from)))
           + QStringLiteral("&to=") + QString::fromLatin1(QUrl::toPercentEncoding(local(to)));
}

const json* byId(const json& list, const std::string& id)
{
    for (const json& item : list)
        if (item.value("id", "") == id)
            return &item;
    return nullptr;
}

} // namespace

class HmsAdminRoutes : public QObject {
    Q_OBJECT

    SignedInServer server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start({}, TestServer::kHospitalAdminEmail), qPrintable(server.problem()));
    }

    void demoMastersCarryTheirLinks()
    {
        const json doctors = server.send("GET", "/api/hms/staff/doctors").json();
        const json departments = server.send("GET", "/api/hms/departments").json();
        QCOMPARE(doctors.size(), size_t(12));
        QCOMPARE(departments.size(), size_t(6));
        QCOMPARE(server.send("GET", "/api/hms/service-charges").json().size(), size_t(25));
        // A doctor carries the department's code; a department its head's name.
        QCOMPARE(byId(doctors, "doc-2")->value("departmentCode", ""), std::string("CAR-01"));
        QCOMPARE(byId(departments, "dep-card")->value("headDoctorName", ""), std::string("Rajesh Iyer"));
    }

    // Refusals answer 4xx with {message}; nothing changes.
    void refusalsCarryAMessage()
    {
        auto reply = server.send("PUT", "/api/hms/staff/doctors/doc-2/deactivate");
        QCOMPARE(reply.status, 409);
        QVERIFY(reply.json().value("message", "").find("Rajesh Iyer is head of") == 0);
        const json doctors = server.send("GET", "/api/hms/staff/doctors").json();
        QVERIFY(byId(doctors, "doc-2")->value("isActive", false));

        reply = server.sendJson("POST", "/api/hms/staff/doctors", json{{"firstName", "Neg"}, {"standardConsultationFee", -5}});
        QCOMPARE(reply.status, 400);
        reply = server.sendJson("POST", "/api/hms/departments", json{{"name", "Second Cardiology"}, {"code", "CAR-01"}});
        QCOMPARE(reply.status, 409);
        reply = server.sendJson("POST", "/api/hms/service-charges", json{{"serviceName", " "}, {"basePrice", 10}});
        QCOMPARE(reply.status, 400);
        QCOMPARE(server.send("PUT", "/api/hms/service-charges/none/toggle-status").status, 404);
    }

    // DELETE keeps the record as inactive; toggle flips it and answers the record.
    void deleteDeactivatesAndToggleFlips()
    {
        for (const char* path : {"/api/hms/departments", "/api/hms/service-charges"}) {
            const QString base = QString::fromLatin1(path);
            const json body = QString(path).contains("departments") ? json{{"name", "Temp Unit"}} : json{{"serviceName", "Temp"}, {"basePrice", 1}};
            const json created = server.sendJson("POST", base, body).json();
            const QString id = QString::fromStdString(created.value("id", ""));
            QVERIFY(!id.isEmpty());
            QCOMPARE(server.send("DELETE", base + QLatin1Char('/') + id).status, 204);
            const json list = server.send("GET", base).json();
            const json* kept = byId(list, id.toStdString());
            QVERIFY2(kept, path);
            QCOMPARE(kept->value("isActive", true), false);
            const auto toggled = server.send("PUT", base + QLatin1Char('/') + id + QStringLiteral("/toggle-status"));
            QCOMPARE(toggled.status, 200);
            QCOMPARE(toggled.json().value("isActive", false), true);
        }
    }

    void censusAndBedFiguresAgree()
    {
        const json census = server.send("GET", "/api/hms/reports/census").json();
        qint64 occupied = 0;
        for (const json& ward : census["wardWise"])
            occupied += ward["occupied"].get<qint64>();
        QVERIFY(!census["wardWise"].empty());
        QCOMPARE(census["totalInpatients"].get<qint64>(), occupied);

        const json beds = server.send("GET", "/api/hms/reports/bed-occupancy").json();
        QVERIFY(beds["averageLengthOfStay"].get<double>() > 0);
        QVERIFY(!beds["longStayPatients"].empty());
        for (const json& patient : beds["longStayPatients"])
            QVERIFY(patient["days"].get<double>() > 7);
    }

    // A period ending at the end of today holds today's payments; one ending at today's first moment
    // holds none of them, as the daily book of today shows them.
    void rangeTakesItsLastMomentWhole()
    {
        const QDate today = QDate::currentDate();
        const json mis = server.send("GET", QStringLiteral("/api/hms/reports/daily-mis?date=") + local(QDateTime(today, QTime(0, 0)))).json();
        const double todays = mis["revenue"]["total"].get<double>();
        QVERIFY(todays > 0);
        const QDateTime from(today.addDays(-1), QTime(0, 0));
        const double wholeDay = server.send("GET", range("/api/hms/reports/revenue", from, QDateTime(today, QTime(23, 59, 59, 999)))).json()["totalRevenue"].get<double>();
        const double cutShort = server.send("GET", range("/api/hms/reports/revenue", from, QDateTime(today, QTime(0, 0)))).json()["totalRevenue"].get<double>();
        QVERIFY(qAbs(wholeDay - cutShort - todays) < 0.001);

        const json doctors = server.send("GET", range("/api/hms/reports/doctor-performance", QDateTime(today, QTime(0, 0)),
                                                      QDateTime(today, QTime(23, 59, 59, 999)))).json();
        QCOMPARE(doctors.size(), size_t(12));
        const json& first = doctors[0]; // doc-1: two of today's appointments, one completed, one patient each
        QCOMPARE(first["appointmentsCount"].get<qint64>(), qint64(2));
        QCOMPARE(first["patientsCount"].get<qint64>(), qint64(2));
        QCOMPARE(first["revenue"].get<double>(), 500.0);

        QCOMPARE(server.send("GET", "/api/hms/reports/revenue?from=yesterday").status, 400);
    }
};

QTEST_GUILESS_MAIN(HmsAdminRoutes)
#include "tst_hms_admin_routes.moc"
