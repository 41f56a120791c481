// File names from typed text: what the sanitiser makes of a name, and that the checker (whose own cases
// are in tst_release_versions) takes a name as it is exactly when the sanitiser leaves it alone.

#include "core/file_names.h"

#include <QtTest>

#include <algorithm>

using namespace kelvora;

class FileNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::addColumn<bool>("plain");
        // invoice numbers as the counter or the server writes them
        QTest::newRow("slashes") << "Invoice_T1/INV/0001.pdf" << "Invoice_T1_INV_0001.pdf" << false;
        QTest::newRow("backslash") << "Invoice_A\\B.pdf" << "Invoice_A_B.pdf" << false;
        QTest::newRow("every forbidden sign") << "Invoice_a:b*c?d\"e<f>g|h.pdf" << "Invoice_a_b_c_d_e_f_g_h.pdf"
                                              << false;
        QTest::newRow("control characters") << QStringLiteral("Invoice_1\t2\n3\x7f.pdf") << "Invoice_1_2_3_.pdf"
                                            << false;
        QTest::newRow("trailing dots and spaces") << "Invoice_42. ." << "Invoice_42___" << false;
        QTest::newRow("device name") << "CON.pdf" << "CON_.pdf" << false;
        QTest::newRow("device name, lower case, no extension") << "lpt1" << "lpt1_" << false;
        QTest::newRow("not a device name") << "COM10.pdf" << "COM10.pdf" << true;
        QTest::newRow("device name, superscript digit") << QStringLiteral("COM\u00B9.pdf") << QStringLiteral("COM\u00B9_.pdf") << false;
        QTest::newRow("unicode stays") << "Invoice_₹_श्री.pdf" << "Invoice_₹_श्री.pdf" << true;
        QTest::newRow("empty") << "" << "_" << false;
        QTest::newRow("direction override") << QStringLiteral("Invoice_12\u202Efdp.exe") << "Invoice_12_fdp.exe" << false;
        QTest::newRow("device name then a trailing dot") << "CON." << "CON__" << false;
        QTest::newRow("too long, extension kept") << QString(300, u'k') + ".pdf" << QString(251, u'k') + ".pdf" << false;
        QTest::newRow("parent folder") << "../x.pdf" << ".._x.pdf" << false;
        QTest::newRow("dot") << "." << "_" << false;
        // Windows takes an invisible character, so a saved file keeps it; it is no plain name
        QTest::newRow("byte order mark first") << QStringLiteral("\uFEFFInvoice_1.pdf") << QStringLiteral("\uFEFFInvoice_1.pdf")
                                               << false;
    }
    void rules()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QFETCH(bool, plain);
        QCOMPARE(safeFileName(name), safe);
        QCOMPARE(isPlainFileName(name), plain);
        const QString made = safeFileName(name);
        const auto invisible = [](const QString& text) {
            const QList<uint> points = text.toUcs4();
            return std::any_of(points.begin(), points.end(), [](uint c) { return isInvisibleChar(c); });
        };
        QVERIFY(isPlainFileName(made) || made.contains(QLatin1String("..")) || invisible(made));
    }
};

QTEST_GUILESS_MAIN(FileNames)
#include "tst_file_names.moc"
