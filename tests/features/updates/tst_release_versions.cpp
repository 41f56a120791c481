/*
 * Checks three functions that turn text into a decision: whether one version is newer than
 * another, which version an XML text names, and whether a file name is plain enough to be used.
 * Each test reads its cases from the "_data" slot of the same name, which fills a table row by
 * row. QFETCH finds a column by its variable's name, so a column and its variable have to be
 * renamed together. The tests share no state and need neither network nor files.
 */
#include <QTest>

#include "features/updates/services/release_versions.h"

using namespace kelvora::updates;
using kelvora::isPlainFileName; // one set of file-name rules, in core

class ReleaseVersions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Up to three numeric parts are compared from left to right, and absent ones count as 0. So
    // 1.5.10 beats 1.5.9 because 10 > 9, although as text "1" sorts before "9", and "2" is read as
    // 2.0.0.
    void newerVersion_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("numbers, not text") << "1.5.10" << "1.5.9" << true;
        QTest::newRow("older by number") << "1.5.9" << "1.5.10" << false;
        QTest::newRow("same") << "1.5.9" << "1.5.9" << false;
        QTest::newRow("fourth part ignored") << "1.5.9.1" << "1.5.9" << false;
        QTest::newRow("fourth part ignored, other way") << "1.5.9" << "1.5.9.1" << false;
        QTest::newRow("one part counts as x.0.0") << "2" << "1.9.9" << true;
        QTest::newRow("two parts padded") << "1.6" << "1.5.99" << true;
        QTest::newRow("first difference decides") << "2.0.0" << "1.99.99" << true;
        QTest::newRow("minor smaller, patch larger") << "1.4.99" << "1.5.0" << false;
        // From here on one side cannot be read as plain numbers, and the answer is then false
        // whichever side it is. Even 1.6.0 is not newer than "1.5.9-dev", so a malformed version
        // never leads to an offer.
        QTest::newRow("pre-release suffix") << "1.6.0-beta.1" << "1.5.9" << false;
        QTest::newRow("installed with suffix") << "1.6.0" << "1.5.9-dev" << false;
        QTest::newRow("empty part") << "1..9" << "1.0.0" << false;
        QTest::newRow("empty text") << "" << "1.5.9" << false;
        QTest::newRow("signed part") << "+2.0.0" << "1.5.9" << false;
        QTest::newRow("blank inside") << "1.6. 0" << "1.5.9" << false;
    }
    void newerVersion()
    {
        QFETCH(QString, latest);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(latest, installed), newer);
    }

    void versionFromXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("version");  // "-" for none
        QTest::newRow("trimmed") << "<package><version>\n 1.5.9 \n</version></package>" << "1.5.9";
        // Two top-level elements are not a well-formed XML document, yet the first version is
        // still found: the function looks for the element and does not validate the document.
        QTest::newRow("first of two") << "<version>1.5.9</version><version>2.0.0</version>" << "1.5.9";
        QTest::newRow("case matters") << "<Version>1.5.9</Version>" << "-";
        QTest::newRow("empty element") << "<version></version>" << "-";
        QTest::newRow("no element") << "not xml at all" << "-";
    }
    void versionFromXml()
    {
        QFETCH(QString, xml);
        QFETCH(QString, version);
        const auto parsed = parseVersionFromXml(xml);
        // A text column cannot hold "no value", so "-" stands for it. In the other branch the
        // fallback "(none)" makes an absent result show up as a readable mismatch.
        if (version == QLatin1String("-"))
            QVERIFY(!parsed.has_value());
        else
            QCOMPARE(parsed.value_or(QStringLiteral("(none)")), version);
    }

    void plainFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("package") << "kelvora-1.6.0-full.nupkg" << true;
        // The percent sign is taken literally; "%20" is not decoded before the name is judged.
        QTest::newRow("blank and percent") << "kelvora 1.6%20full.nupkg" << true;
        QTest::newRow("parent folder") << "../x.nupkg" << false;
        QTest::newRow("parent folder, backslash") << "..\\x.nupkg" << false;
        // Two dots in a row are refused anywhere in the name, not only as a folder of their own.
        QTest::newRow("two dots inside") << "x..nupkg" << false;
        QTest::newRow("sub-folder") << "sub/x.nupkg" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("drive") << "C:x.nupkg" << false;
        QTest::newRow("control character") << "x\n.nupkg" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("C1 next line") << QStringLiteral("x\u0085.nupkg") << false;
        QTest::newRow("C1 control sequence introducer") << QStringLiteral("x\u009B.nupkg") << false;
        QTest::newRow("DEL") << QStringLiteral("x\u007F.nupkg") << false;
        // The override makes the text after it display backwards: "gkpun.exe" would show as
        // "exe.nupkg", so a program would look like a package.
        QTest::newRow("right-to-left override") << QStringLiteral("kelvora\u202Egkpun.exe") << false;
        QTest::newRow("left-to-right embedding") << QStringLiteral("x\u202A.nupkg") << false;
        QTest::newRow("first strong isolate") << QStringLiteral("x\u2068.nupkg") << false;
        QTest::newRow("right-to-left mark") << QStringLiteral("x\u200F.nupkg") << false;
        // Windows reserves these names for devices, whatever the letter case or extension. What
        // counts is the part before the first dot, less trailing blanks: "aux.tar.gz" gives "aux"
        // and "nul .txt" gives "nul".
        QTest::newRow("device NUL") << "NUL" << false;
        QTest::newRow("device with an extension") << "CON.nupkg" << false;
        QTest::newRow("device in small letters, two extensions") << "aux.tar.gz" << false;
        QTest::newRow("device then blank") << "nul .txt" << false;
        QTest::newRow("serial port") << "COM1" << false;
        QTest::newRow("serial port, superscript digit") << QStringLiteral("COM\u00B9.nupkg") << false;
        QTest::newRow("printer port") << "LPT9.nupkg" << false;
        // The whole first part has to match, so a longer word that begins with a device name is
        // accepted.
        QTest::newRow("device name inside a longer name") << "CONSOLE.nupkg" << true;
        QTest::newRow("device name after the dot") << "kelvora.con" << true;
        QTest::newRow("COM without a digit") << "COMX.nupkg" << true;
        QTest::newRow("trailing dot") << "kelvora.nupkg." << false;
        QTest::newRow("trailing blank") << "kelvora.nupkg " << false;
        QTest::newRow("characters Windows refuses") << "kelvora?.nupkg" << false;
        QTest::newRow("pipe") << "a|b.nupkg" << false;
        // ".nupkg" has 6 characters, so 249 + 6 = 255 is the longest name accepted and 250 + 6 =
        // 256 is the first one refused.
        QTest::newRow("255 characters") << QString(249, u'k') + ".nupkg" << true;
        QTest::newRow("256 characters") << QString(250, u'k') + ".nupkg" << false;
        QTest::newRow("300 characters") << QString(294, u'k') + ".nupkg" << false;
        QTest::newRow("Devanagari") << QStringLiteral("\u0915\u0947\u0932.nupkg") << true;
        // Invisible characters: the name looks like another, and a leading U+FEFF is dropped as a byte
        // order mark when the name is read back out of the download address.
        QTest::newRow("two byte order marks, as the bytes come") << QString::fromUtf8("\xEF\xBB\xBF\xEF\xBB\xBF") << false;
        QTest::newRow("byte order mark first") << QStringLiteral("\uFEFFkelvora.nupkg") << false;
        QTest::newRow("zero-width space") << QStringLiteral("kel\u200Bvora.nupkg") << false;
        // This joiner has a proper use in Devanagari, but it is invisible and therefore refused,
        // while the visible Devanagari letters above are accepted.
        QTest::newRow("zero-width joiner") << QStringLiteral("\u0915\u094D\u200D.nupkg") << false;
        QTest::newRow("soft hyphen") << QStringLiteral("kel\u00ADvora.nupkg") << false;
        QTest::newRow("word joiner") << QStringLiteral("kelvora\u2060.nupkg") << false;
        QTest::newRow("variation selector") << QStringLiteral("k\uFE0Felvora.nupkg") << false;
        QTest::newRow("Hangul filler") << QStringLiteral("\u3164.nupkg") << false;
        // This character lies beyond U+FFFF and takes two QChars in a QString, so a check that
        // looks at single QChars would not recognise it.
        QTest::newRow("tag character") << QStringLiteral("kelvora\U000E0041.nupkg") << false;
    }
    void plainFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainFileName(name), plain);
    }
};

QTEST_GUILESS_MAIN(ReleaseVersions)
#include "tst_release_versions.moc"
