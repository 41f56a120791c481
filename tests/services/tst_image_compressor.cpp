// Prescription photos shrunk before upload: which files are left alone, where the copy goes and what it
// is called, when a copy is reused, and that every problem ends in the original file.

#include "services/image_compressor.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;

namespace {

QMutex g_logMutex;
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// The compression runs on a pool thread, so its lines arrive from there.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&g_logMutex);
        if (message.startsWith(QLatin1String("ImageCompressor")))
            g_log << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

QStringList takeLog()
{
    QMutexLocker lock(&g_logMutex);
    return std::exchange(g_log, {});
}

QString compressAwaited(const QString& path, const QString& key = {})
{
    QString result;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<void> {
        result = co_await ImageCompressor::compress(path, key);
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    return result;
}

// A smooth picture, which JPEG shrinks well. Saved as BMP: 1000 x 1000 pixels make 3,000,054 bytes.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// Black and white noise: a small one-bit PNG that JPEG can only make larger.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    QRandomGenerator r(7);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int i = 0; i < image.bytesPerLine(); ++i)
            line[i] = uchar(r.bounded(256));
    }
    return image;
}

void writeBytes(const QString& path, qint64 size, char fill = 'x')
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, fill));
}

} // namespace

class ImageCompressorTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_files; // the picked files
    std::unique_ptr<QTemporaryDir> m_temp;  // the platform's temporary folder for the test
    QByteArray m_oldTmp;
    QString m_realTemp;

    QString file(const QString& name) const { return m_files->filePath(name); }
    QString copiesFolder() const { return QDir(m_temp->path()).filePath(QStringLiteral("rx_compressed")); }
    QString copyNamed(const QString& base) const
    {
        return QDir(copiesFolder()).filePath(base + QStringLiteral("_compressed.jpg"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(captureLog);
        m_oldTmp = qgetenv("TMPDIR");
        m_realTemp = QDir::tempPath();
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previous);
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        m_files.reset();
        m_temp.reset();
    }
    void init()
    {
        m_files.reset();
        m_temp.reset();
        m_files = std::make_unique<QTemporaryDir>(m_realTemp + QStringLiteral("/rx-files-XXXXXX"));
        m_temp = std::make_unique<QTemporaryDir>(m_realTemp + QStringLiteral("/rx-temp-XXXXXX"));
        QVERIFY(m_files->isValid() && m_temp->isValid());
        qputenv("TMPDIR", m_temp->path().toUtf8());
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_temp->path()).canonicalPath());
        takeLog();
    }

    void sizesForTheLog_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("below a KB") << qint64(1023) << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << "1.0 KB";
        QTest::newRow("just below a MB") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("one MB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("photo") << qint64(3000000) << "2.9 MB";
        QTest::newRow("copy") << qint64(600000) << "585.9 KB";
    }
    void sizesForTheLog()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ImageCompressor::formatBytes(bytes), text);
    }

    // Files that are uploaded as they are, before any folder is made or any picture read.
    void leftAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size"); // -1: no such file
        QTest::newRow("small photo") << "small.jpg" << qint64(400000);
        QTest::newRow("exactly the limit") << "limit.jpg" << qint64(512000);
        QTest::newRow("PDF in capitals") << "SCAN.PDF" << qint64(3000000);
        QTest::newRow("missing file") << "gone.jpg" << qint64(-1);
    }
    void leftAlone()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        if (size >= 0)
            writeBytes(file(name), size);
        QCOMPARE(ImageCompressor::compressNow(file(name)), file(name));
        QVERIFY(!QFileInfo::exists(copiesFolder()));
        QCOMPARE(takeLog(), QStringList{});
    }

    // A large photo gives a smaller JPEG copy named after it; a second call within a day gives the same
    // copy without compressing again, a copy older than a day is made again.
    void largePhotoGivesSmallerCopyOnce()
    {
        const QString photo = file(QStringLiteral("rx photo.bmp"));
        QVERIFY(gradient(1000, 1000).save(photo, "BMP"));
        QCOMPARE(QFileInfo(photo).size(), qint64(3000054));

        const QString copy = copyNamed(QStringLiteral("rx_photo"));
        QCOMPARE(compressAwaited(photo), copy);
        QImageReader reader(copy);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(1000, 1000));
        const qint64 size = QFileInfo(copy).size();
        QVERIFY(size < 3000054);
        const long reduction = std::lround((1.0 - double(size) / 3000054.0) * 100.0);
        QCOMPARE(takeLog(), QStringList{QStringLiteral("ImageCompressor: 2.9 MB → %1 (%2% reduction)")
                                            .arg(ImageCompressor::formatBytes(size))
                                            .arg(reduction)});

        QFile(copy).remove();
        QVERIFY(QFile::copy(photo, copy)); // stands for a copy made earlier: reused as it is
        QCOMPARE(compressAwaited(photo), copy);
        QCOMPARE(QFileInfo(copy).size(), qint64(3000054));
        QCOMPARE(takeLog(), QStringList{});

        QFile stale(copy);
        QVERIFY(stale.open(QIODevice::ReadWrite));
        QVERIFY(stale.setFileTime(QDateTime::currentDateTime().addSecs(-25 * 3600), QFileDevice::FileModificationTime));
        stale.close();
        QCOMPARE(compressAwaited(photo), copy);
        QCOMPARE(QFileInfo(copy).size(), size);
        QCOMPARE(takeLog().size(), 1);
    }

    void largePictureIsScaledDown()
    {
        const QString photo = file(QStringLiteral("wide.bmp"));
        QVERIFY(gradient(4000, 1000).save(photo, "BMP"));
        const QString copy = ImageCompressor::compressNow(photo);
        QCOMPARE(copy, copyNamed(QStringLiteral("wide")));
        QCOMPARE(QImageReader(copy).size(), QSize(2048, 512));
    }

    // The copy is named by the key (the queue id) when one is given, so two files of the same name never
    // share a copy; the key cannot lead the copy out of its folder.
    void copyKeyNamesTheCopy()
    {
        QVERIFY(QDir(m_files->path()).mkpath(QStringLiteral("a")));
        QVERIFY(QDir(m_files->path()).mkpath(QStringLiteral("b")));
        const QString first = file(QStringLiteral("a/IMG_001.bmp"));
        const QString second = file(QStringLiteral("b/IMG_001.bmp"));
        QVERIFY(gradient(1000, 1000).save(first, "BMP"));
        QVERIFY(gradient(1000, 800).save(second, "BMP"));

        const QString copyOfFirst = ImageCompressor::compressNow(first, QStringLiteral("rx-1"));
        const QString copyOfSecond = ImageCompressor::compressNow(second, QStringLiteral("rx-2"));
        QCOMPARE(copyOfFirst, copyNamed(QStringLiteral("rx-1")));
        QCOMPARE(copyOfSecond, copyNamed(QStringLiteral("rx-2")));
        QCOMPARE(QImageReader(copyOfFirst).size(), QSize(1000, 1000));
        QCOMPARE(QImageReader(copyOfSecond).size(), QSize(1000, 800));

        const QString outside = ImageCompressor::compressNow(first, QStringLiteral("../x/y z"));
        QCOMPARE(QFileInfo(outside).absolutePath(), QFileInfo(copiesFolder()).absoluteFilePath());
        QVERIFY(QFileInfo::exists(outside));
    }

    // Whatever goes wrong, the original is uploaded and no copy is left behind.
    void failuresGiveTheOriginal()
    {
        const QString garbage = file(QStringLiteral("broken.jpg"));
        writeBytes(garbage, 600000);
        QCOMPARE(ImageCompressor::compressNow(garbage), garbage);
        QCOMPARE(takeLog(), QStringList{QStringLiteral("ImageCompressor: compression returned null, using original")});
        QVERIFY(!QFileInfo::exists(copyNamed(QStringLiteral("broken"))));

        const QString busy = file(QStringLiteral("noise.png"));
        QVERIFY(noise(2048).save(busy, "PNG"));
        QVERIFY(QFileInfo(busy).size() > ImageCompressor::kSmallEnough);
        QCOMPARE(ImageCompressor::compressNow(busy), busy);
        const QStringList log = takeLog();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().endsWith(QLatin1String("% reduction)")) && log.first().contains(QLatin1String("(-")),
                 qPrintable(log.first()));
        QVERIFY(!QFileInfo::exists(copyNamed(QStringLiteral("noise"))));

        QVERIFY(QDir(m_temp->path()).rmdir(QStringLiteral("rx_compressed")));
        writeBytes(copiesFolder(), 10); // a file where the folder should be
        const QString photo = file(QStringLiteral("photo.bmp"));
        QVERIFY(gradient(1000, 1000).save(photo, "BMP"));
        QCOMPARE(compressAwaited(photo), photo);
        const QStringList failed = takeLog();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith(QLatin1String("ImageCompressor: compression failed (")), qPrintable(failed.first()));
        QVERIFY(failed.first().endsWith(QLatin1String("), using original")));
    }
};

QTEST_GUILESS_MAIN(ImageCompressorTest)
#include "tst_image_compressor.moc"
