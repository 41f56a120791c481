// The GST compliance screen's reckonings: the filing banner of a month at a moment, the usage groups,
// the operations' shown names and colours, and the trend's months.

#include "features/gst_compliance/logic/gst_compliance_rules.h"

#include "core/theme/app_colors.h"

#include <QtTest>

using namespace kelvora;
using namespace kelvora::gst;

// Plain functions, with no server, widget or clock: the banner is given its moment and the trend
// its date as arguments, so the results do not depend on the day the tests run. The tables sit at
// the edges where a tone, a count of days or a colour changes.
class TestGstComplianceRules : public QObject {
    Q_OBJECT
private slots:
    // The days left are the full 24-hour days until the 11th at 00:00, cut towards zero. On 1
    // April that is 10 at midnight but 9 at 01:00, with 9 days and 23 hours to go. Six or more
    // days are green, five down to zero amber, and below zero red.
    void banner_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("badge");
        const auto at = [](int m, int d, int h) { return QDateTime(QDate(2026, m, d), QTime(h, 0)); };
        QTest::newRow("5 days, amber") << 3 << 2026 << at(4, 5, 10) << int(Tone::Amber)
                                       << "GSTR-1 Filing — March 2026" << "Due by 11 Apr 2026 (5 days left)" << "Pending";
        // 18 hours past the start of the 11th is less than a full day, so it is cut to 0 and the
        // due day stays amber to its end.
        QTest::newRow("due day evening") << 3 << 2026 << at(4, 11, 18) << int(Tone::Amber)
                                         << "GSTR-1 Filing — March 2026" << "Due by 11 Apr 2026 (0 days left)" << "Pending";
        // Exactly 24 hours past the start of the due day gives -1, the first moment that counts as
        // late.
        QTest::newRow("a day late") << 3 << 2026 << at(4, 12, 0) << int(Tone::Red)
                                    << "Filing deadline has passed for March 2026"
                                    << "Deadline was 11 Apr 2026. File with late fee." << "Overdue";
        // December's return is due in January of the following year, so the year has to move along
        // with the month.
        QTest::newRow("December") << 12 << 2025 << at(1, 1, 9) << int(Tone::Green)
                                  << "GSTR-1 Filing — December 2025" << "Due by 11 Jan 2026 (9 days left)" << "Pending";
        QTest::newRow("1 Apr midnight") << 3 << 2026 << at(4, 1, 0) << int(Tone::Green)
                                        << "GSTR-1 Filing — March 2026" << "Due by 11 Apr 2026 (10 days left)" << "Pending";
        QTest::newRow("1 Apr later") << 3 << 2026 << at(4, 1, 1) << int(Tone::Green)
                                     << "GSTR-1 Filing — March 2026" << "Due by 11 Apr 2026 (9 days left)" << "Pending";
        QTest::newRow("6 days, green") << 3 << 2026 << at(4, 4, 23) << int(Tone::Green)
                                       << "GSTR-1 Filing — March 2026" << "Due by 11 Apr 2026 (6 days left)" << "Pending";
    }

    void banner()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QDateTime, now);
        QFETCH(int, tone);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QFETCH(QString, badge);
        const FilingBanner b = filingBanner(month, year, now);
        // The tone travels as an int, which Qt Test can store and print without further
        // declarations.
        QCOMPARE(int(b.tone), tone);
        QCOMPARE(b.title, title);
        QCOMPARE(b.line, line);
        QCOMPARE(b.badge, badge);
    }

    // An operation belongs to a group when its name contains the group's key, whatever the case:
    // "einvoice_generate" with 5 and "EInvoice.Cancel" with 2 make 7. An empty usage counts as 0.
    void usageGroupsAndOperations()
    {
        const Usage usage{{"einvoice_generate", 5}, {"EInvoice.Cancel", 2}, {"ewaybill_generate", 3},
                          {"gstr1_preview", 4}, {"auth_token", 1}};
        QList<qint64> counts;
        for (const UsageGroup& g : usageGroups())
            counts << usageCount(usage, QString::fromLatin1(g.key));
        QCOMPARE(counts, (QList<qint64>{7, 3, 4, 1}));
        // A name with two keys counts in both groups.
        QCOMPARE(usageCount({{"ewaybill_auth", 2}}, QStringLiteral("ewaybill")), 2);
        QCOMPARE(usageCount({{"ewaybill_auth", 2}}, QStringLiteral("auth")), 2);
        QCOMPARE(usageCount({}, QStringLiteral("auth")), 0);

        // Underscores and hyphens become spaces one for one, so "a--b" keeps two, and a dot is
        // left alone. Just the first letter of a word is raised; the rest stays as written. When a
        // name fits several colours the order decides: cancelling wins over e-invoice and the
        // e-way bill over auth. A name that fits none is slate.
        const std::pair<const char*, std::pair<const char*, QColor>> names[] = {
            {"einvoice_generate", {"Einvoice Generate", AppColors::indigo500}},
            {"EInvoice.Cancel", {"EInvoice.Cancel", AppColors::error}},
            {"ewaybill_generate", {"Ewaybill Generate", AppColors::success}},
            {"gstr1-preview", {"Gstr1 Preview", AppColors::cyan500}},
            {"irn_pdf", {"Irn Pdf", AppColors::orange500}},
            {"a--b", {"A  B", AppColors::slate500}},
            {"ewaybill_auth", {"Ewaybill Auth", AppColors::success}},
            {"auth_token", {"Auth Token", AppColors::violet500}},
        };
        for (const auto& [name, expected] : names) {
            QCOMPARE(operationName(QString::fromLatin1(name)), QString::fromLatin1(expected.first));
            QCOMPARE(operationColour(QString::fromLatin1(name)), expected.second);
        }
    }

    // Six months, oldest first, ending with the month of the given day; February 2026 reaches back
    // over the new year to September 2025.
    void trendMonthsEndWithToday()
    {
        QStringList shown;
        for (const QDate& m : trendMonths(QDate(2026, 2, 17)))
            shown << QLocale::c().toString(m, QStringLiteral("MMM yyyy"));
        QCOMPARE(shown, (QStringList{"Sep 2025", "Oct 2025", "Nov 2025", "Dec 2025", "Jan 2026", "Feb 2026"}));
    }
};

// No application object is made, which is enough here as nothing needs an event loop or a window.
QTEST_APPLESS_MAIN(TestGstComplianceRules)
#include "tst_gst_compliance_rules.moc"
