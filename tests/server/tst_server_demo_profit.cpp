// The demo's profit and loss over the stand-in's demo sales and demo bills: every medicine the demo
// sales sell is one of the demo bills' medicines, so each has a cost of goods, below what it sold for.

#include "support/signed_in_server.h"

#include <QDate>
#include <QSet>
#include <QTest>

using kelvora::testing::SignedInServer;
using json = nlohmann::ordered_json;

class ServerDemoProfit : public QObject {
    Q_OBJECT

private:
    SignedInServer server;

    QSet<QString> boughtOnTheDemoBills()
    {
        QSet<QString> names;
        const json list = server.send("GET", "/api/purchase?page=1&pageSize=50").json();
        for (const json& row : list.value("items", json::array())) {
            const json bill = server.send("GET", "/api/purchase/" + QString::fromStdString(row.value("id", ""))).json();
            for (const json& line : bill.value("items", json::array()))
                names.insert(QString::fromStdString(line.value("itemName", "")));
        }
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        QCOMPARE(server->send("POST", "/__test/invoice/demo?tenant=greenlife").status, 200);
    }

    void everySoldMedicineHasACost()
    {
        const QDate today = QDate::currentDate();
        const auto reply = server.send("GET", QStringLiteral("/api/reports/profit-loss?from=%1&to=%2")
                                                  .arg(today.addDays(-60).toString(Qt::ISODate), today.toString(Qt::ISODate)));
        QCOMPARE(reply.status, 200);
        const json report = reply.json();
        const double revenue = report.value("totalRevenue", 0.0), cogs = report.value("totalCogs", 0.0);
        QVERIFY2(cogs > 0 && cogs < revenue, qPrintable(QStringLiteral("revenue %1, cost %2").arg(revenue).arg(cogs)));

        // Few enough medicines to be all among the ten most profitable, each with its cost.
        QSet<QString> sold;
        for (const json& medicine : report.value("topProfitable", json::array())) {
            const QString name = QString::fromStdString(medicine.value("medicineName", ""));
            const double lineRevenue = medicine.value("revenue", 0.0), lineCost = medicine.value("cogs", 0.0);
            QVERIFY2(lineCost > 0 && lineCost < lineRevenue,
                     qPrintable(QStringLiteral("%1: revenue %2, cost %3").arg(name).arg(lineRevenue).arg(lineCost)));
            sold.insert(name);
        }
        QVERIFY(!sold.isEmpty());
        const QSet<QString> bought = boughtOnTheDemoBills();
        QVERIFY2(bought.contains(sold), qPrintable(QStringList(sold.begin(), sold.end()).join(", ")));
    }
};

QTEST_GUILESS_MAIN(ServerDemoProfit)
#include "tst_server_demo_profit.moc"
