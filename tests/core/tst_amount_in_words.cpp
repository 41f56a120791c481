/*
 * Checks the spelling of whole amounts in words with Indian grouping (thousand, lakh, crore) in
 * two styles. Each row gives one number and both expected texts, and words() runs both styles on
 * it. The styles differ in the "and" before the last two digits and in how some counts of crore
 * are read.
 */
#include <QTest>

#include "core/amount_in_words.h"

using kelvora::AmountWordsStyle;

class AmountInWordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("dotMatrix");
        QTest::newRow("0") << qint64(0) << "Zero" << "Zero";
        QTest::newRow("40") << qint64(40) << "Forty" << "Forty";
        QTest::newRow("100") << qint64(100) << "One Hundred" << "One Hundred";
        QTest::newRow("115") << qint64(115) << "One Hundred and Fifteen" << "One Hundred Fifteen";
        QTest::newRow("1235") << qint64(1235) << "One Thousand Two Hundred and Thirty Five"
                              << "One Thousand Two Hundred Thirty Five";
        // 1234567 splits into 12 lakh, 34 thousand, 5 hundred and 67: two digits per group above
        // the hundreds.
        QTest::newRow("1,234,567") << qint64(1234567) << "Twelve Lakh Thirty Four Thousand Five Hundred and Sixty Seven"
                                   << "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven";
        // Empty groups are left out: 1 crore, 0 lakh, 5 thousand, nothing below.
        QTest::newRow("10,005,000") << qint64(10005000) << "One Crore Five Thousand" << "One Crore Five Thousand";
        QTest::newRow("100,000") << qint64(100000) << "One Lakh" << "One Lakh";
        QTest::newRow("99 crore") << qint64(999999999) << "Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred and Ninety Nine"
                                  << "Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine";
        QTest::newRow("120 crore") << qint64(1200000000) << "One Hundred and Twenty Crore" << "One Hundred Twenty Crore";
        // 1500 crore is counted in hundreds by one style and in thousands by the other; the 2000
        // of the next row reads the same in both.
        QTest::newRow("1,500 crore") << qint64(15000000000) << "Fifteen Hundred Crore" << "One Thousand Five Hundred Crore";
        QTest::newRow("2,000 crore") << qint64(20000000000) << "Two Thousand Crore" << "Two Thousand Crore";
        QTest::newRow("-3") << qint64(-3) << "Minus Three" << "Minus Three";
        QTest::newRow("-1,00,115") << qint64(-100115) << "Minus One Lakh One Hundred and Fifteen"
                                   << "Minus One Lakh One Hundred Fifteen";
    }

    void words()
    {
        QFETCH(qint64, n);
        QFETCH(QString, document);
        QFETCH(QString, dotMatrix);
        QCOMPARE(kelvora::amountInWords(n, AmountWordsStyle::Document), document);
        QCOMPARE(kelvora::amountInWords(n, AmountWordsStyle::DotMatrix), dotMatrix);
    }

    void extremesDoNotOverflow()
    {
        // The smallest qint64, -9223372036854775808, has no positive counterpart in the same type,
        // so a plain negation would overflow. Its first digit is 9 and its last is 8.
        const QString words = kelvora::amountInWords(std::numeric_limits<qint64>::min(), AmountWordsStyle::DotMatrix);
        QVERIFY(words.startsWith(QStringLiteral("Minus Nine")));
        QVERIFY(words.endsWith(QStringLiteral("Eight")));
    }
};

QTEST_GUILESS_MAIN(AmountInWordsTest)
#include "tst_amount_in_words.moc"
