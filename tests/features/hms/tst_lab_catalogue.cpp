// The lab catalogue's rules: the category list, the mean price and a panel's saving, the ordered set of
// a panel's tests and its search, typed amounts, and the request bodies in their key order.

#include "core/number_text.h"
#include "features/hms/logic/amount_text.h"
#include "features/hms/logic/lab_catalogue.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::hms;

namespace {

// Plain functions are called on small hand-made records, with no server, window or clock, so each
// test stands alone and the slots can run in any order. The expected values are worked out by hand
// from the inputs beside them. Request bodies are compared as dumped text, because comparing
// parsed values would not pin how they are written.
LabTestMasterDto test(const QString& id, const QString& code, const QString& name, double price)
{
    LabTestMasterDto t;
    t.id = id;
    t.testCode = code;
    t.testName = name;
    t.price = price;
    return t;
}

// The ids are joined in the order the selection gives them, so a comparison checks the order as
// well as the content.
QString idsOf(const PanelSelection& s)
{
    QStringList out;
    for (const QString& id : s.ids())
        out << id;
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestLabCatalogue : public QObject {
    Q_OBJECT

private slots:
    void categories()
    {
        QCOMPARE(labCategories({}), (QStringList{"Biochemistry", "Clinical Pathology", "Endocrinology", "Hematology",
                                                 "Histopathology", "Immunology", "Microbiology", "Serology"}));
        // "Hematology" is already among the eight fixed categories and the empty one is left out,
        // so only "Cardiac Markers" is added: 8 + 1 = 9.
        const QStringList nine = labCategories({QStringLiteral("Hematology"), QStringLiteral("Cardiac Markers"), QString()});
        QCOMPARE(nine.size(), 9);
        QCOMPARE(nine.first(), QStringLiteral("Biochemistry"));
        QCOMPARE(nine[1], QStringLiteral("Cardiac Markers"));
        // Character-code order: capitals before small letters.
        QCOMPARE(labCategories({QStringLiteral("allergy")}).last(), QStringLiteral("allergy"));
    }

    void figures()
    {
        // With no tests the mean is 0, not the result of dividing by zero.
        QCOMPARE(formatRupeesWhole(meanPrice({})), QStringLiteral("₹0"));
        // (100 + 251) / 2 = 175.5: the mean keeps its fraction, and rounding is left to the
        // formatting.
        QCOMPARE(meanPrice({test("a", "A", "A", 100), test("b", "B", "B", 251)}), 175.5);
        LabPanelDto panel;
        panel.price = 500;
        panel.tests = {test("a", "A", "A", 300), test("b", "B", "B", 200)};
        QCOMPARE(panelSaving(panel), 0.0); // equal: no saving shown
        panel.price = 449.6;
        // The tests cost 300 + 200 = 500 on their own, so the saving is 500 - 449.6 = 50.4, shown
        // as ₹50.
        QCOMPARE(formatRupeesWhole(panelSaving(panel)), QStringLiteral("₹50"));
    }

    void panelSelection()
    {
        PanelSelection s;
        for (const char* id : {"A", "B", "C"})
            s.set(QString::fromLatin1(id), true);
        s.set(QStringLiteral("B"), false);
        s.set(QStringLiteral("B"), true);
        s.set(QStringLiteral("A"), true); // held once
        // "B" was taken out and put back, so it moves to the end, while setting "A" again leaves
        // it where it was.
        QCOMPARE(idsOf(s), QStringLiteral("A C B"));
        // An id of a test outside the list counts among the ids but adds nothing to the sum.
        s.set(QStringLiteral("elsewhere"), true);
        // "C" is not in this list either, so only 300 + 200 count.
        QCOMPARE(s.sum({test("A", "X", "X", 300), test("B", "Y", "Y", 200)}), 500.0);
        QCOMPARE(int(s.ids().size()), 4);

        const std::vector<LabTestMasterDto> tests{test("1", "CBC-01", "Complete Blood Count", 350),
                                                  test("2", "LFT", "Liver Function", 650)};
        // "cbc" is found only in the code "CBC-01", and "FUNCTION" only in a name, so both fields
        // are searched without regard to case. An empty search keeps every test.
        QCOMPARE(int(panelCandidates(tests, QStringLiteral("cbc")).size()), 1);
        QCOMPARE(int(panelCandidates(tests, QStringLiteral("FUNCTION")).size()), 1);
        QCOMPARE(int(panelCandidates(tests, QString()).size()), 2);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("amount");
        QTest::newRow("whole") << " 350 " << true << 350.0;
        QTest::newRow("paise") << "349.6" << true << 349.6;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("negative") << "-5" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "  " << false << 0.0;
        // Qt's own number parsing accepts "inf" and "nan", so these have to be turned away
        // separately.
        QTest::newRow("infinite") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
    }

    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(double, amount);
        const std::optional<double> read = readAmount(typed);
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, amount);
    }

    void exactEditText()
    {
        // The edit field keeps the paise. Whole-rupee text would show 350, and saving an untouched
        // form would then change the price.
        QCOMPARE(amountField(349.6), QStringLiteral("349.6"));
        QCOMPARE(amountField(350), QStringLiteral("350"));
        QCOMPARE(*readAmount(amountField(1500.75)), 1500.75);
    }

    void bodiesInKeyOrder()
    {
        const auto testBody = labTestBody({QStringLiteral(" CBC-01 "), QStringLiteral(" Complete Blood Count "), QStringLiteral(" Hematology"),
                                           QStringLiteral("349.6"), QString(), QStringLiteral("  ")});
        QVERIFY(testBody);
        // The code and name lose their outer blanks and a unit of blanks becomes empty, but the
        // category is sent exactly as given, leading blank included.
        QCOMPARE(QString::fromStdString(testBody->dump()),
                 QStringLiteral(R"({"testCode":"CBC-01","testName":"Complete Blood Count","category":" Hematology","price":349.6,"normalRange":"","unit":""})"));
        // A price that cannot be read as an amount gives no body at all, so there is nothing to
        // send.
        QVERIFY(!labTestBody({QStringLiteral("X"), QStringLiteral("Y"), QString(), QStringLiteral("-1"), {}, {}}));
        const auto panelBody = labPanelBody({QStringLiteral("LFT"), QStringLiteral(" Liver "), QStringLiteral("300"),
                                             {QStringLiteral("b"), QStringLiteral("a")}});
        // The test ids keep the order they were chosen in, "b" before "a", and are not sorted.
        QCOMPARE(QString::fromStdString(panelBody->dump()),
                 QStringLiteral(R"({"panelCode":"LFT","panelName":"Liver","price":300.0,"testIds":["b","a"]})"));
    }
};

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLabCatalogue)
#include "tst_lab_catalogue.moc"
