// The hospital's time picker (the booking dialog's "Select Time"): digits typed into it set the field as
// typed, whatever time it opened at, "A" or "P" then sets the half of the day, and what is read on
// "OK" is what the field shows.

#include "features/hms/widgets/hms_pickers.h"

#include <QTest>
#include <QTimeEdit>
#include <QWidget>

using namespace kelvora;

class TestHmsTimePicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedDigitsSetTheTime_data()
    {
        QTest::addColumn<QTime>("opened");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("picked");
        for (const QTime opened : {QTime(19, 5), QTime(9, 5), QTime(0, 0), QTime(12, 0), QTime(23, 59)}) {
            const QString at = opened.toString(QStringLiteral("HH:mm"));
            QTest::newRow(qPrintable(at + QStringLiteral(" 10 30 A"))) << opened << QStringLiteral("1030A") << QTime(10, 30);
            QTest::newRow(qPrintable(at + QStringLiteral(" 10 30 P"))) << opened << QStringLiteral("1030P") << QTime(22, 30);
            QTest::newRow(qPrintable(at + QStringLiteral(" 12 00 A"))) << opened << QStringLiteral("1200A") << QTime(0, 0);
            QTest::newRow(qPrintable(at + QStringLiteral(" 12 15 P"))) << opened << QStringLiteral("1215P") << QTime(12, 15);
            QTest::newRow(qPrintable(at + QStringLiteral(" 09 45 P"))) << opened << QStringLiteral("0945P") << QTime(21, 45);
            QTest::newRow(qPrintable(at + QStringLiteral(" 01 05 A"))) << opened << QStringLiteral("0105A") << QTime(1, 5);
            QTest::newRow(qPrintable(at + QStringLiteral(" 10 30 a"))) << opened << QStringLiteral("1030a") << QTime(10, 30);
            // A lone digit is the hour the field shows, in the half of the day it shows.
            QTest::newRow(qPrintable(at + QStringLiteral(" 1"))) << opened << QStringLiteral("1")
                                                                 << QTime(opened.hour() >= 12 ? 13 : 1, opened.minute());
        }
    }

    void typedDigitsSetTheTime()
    {
        QFETCH(QTime, opened);
        QFETCH(QString, typed);
        QFETCH(QTime, picked);
        QWidget parent;
        parent.show();
        HmsTimePicker picker(opened, &parent);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTimeEdit* edit = picker.timeEdit();
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, typed);
        QCOMPARE(picker.pickedTime(), picked);
    }
};

QTEST_MAIN(TestHmsTimePicker)
#include "tst_hms_time_picker.moc"
