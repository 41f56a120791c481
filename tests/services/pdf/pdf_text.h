#pragma once

// Reading generated PDF documents back in tests: the text of each page through poppler's pdftotext.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace kelvora::testing {

// The text of every page, in reading order with the physical layout kept (-layout).
inline QStringList pdfPages(const QByteArray& pdf, bool layout = true)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess process;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << path << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The page's text with every run of white space made one space, for phrases that may be spread over
// table cells.
inline QString flat(const QString& text)
{
    return text.simplified();
}

// Saves a document for a look by eye when KELVORA_KEEP_PDF names a folder.
inline void keepPdf(const QByteArray& pdf, const QString& name)
{
    const QByteArray dir = qgetenv("KELVORA_KEEP_PDF");
    if (dir.isEmpty())
        return;
    QFile file(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".pdf")));
    if (file.open(QIODevice::WriteOnly))
        file.write(pdf);
}

} // namespace kelvora::testing
