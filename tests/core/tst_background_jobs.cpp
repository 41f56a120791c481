// Our background jobs run beside Qt's raster engine, never in its way: painting a large fill on the UI
// thread (which Qt splits across its global pool and waits for) goes through while every thread of
// the background pool is held by a job that blocks, as a print job waiting on the spooler does. A job's
// exception reaches the awaiting code as itself, with its message.

#include "core/background_jobs.h"
#include "support/await.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <stdexcept>

using namespace kelvora;

class BackgroundJobsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anExceptionKeepsItsMessage()
    {
        const auto caught = [](QCoro::Task<int> job) -> QCoro::Task<QString> {
            try {
                co_await std::move(job);
                co_return QStringLiteral("no exception");
            } catch (const std::runtime_error& e) {
                co_return QString::fromUtf8(e.what());
            } catch (...) {
                co_return QStringLiteral("another exception");
            }
        };
        QCoro::Task<int> failing = inBackground([]() -> int { throw std::runtime_error("the inventory page could not be read"); });
        QCOMPARE(testing::await(caught(std::move(failing))), QStringLiteral("the inventory page could not be read"));
    }

    void paintingGoesThroughWhileJobsBlock()
    {
        limitPaintThreads();
        QThreadPool& pool = backgroundPool();
        const int held = pool.maxThreadCount();
        QSemaphore started, release;
        std::atomic<bool> gaveUp{false};
        for (int i = 0; i < held; ++i) {
            pool.start([&] {
                started.release();
                // Held until the paint is done; a paint waiting for this thread would leave it here
                // until the guard below gives up.
                if (!release.tryAcquire(1, 20000))
                    gaveUp = true;
            });
        }
        QVERIFY(started.tryAcquire(held, 20000));

        QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            QRadialGradient glow(QPointF(640, 400), 600);
            glow.setColorAt(0, QColor(13, 148, 136, 22));
            glow.setColorAt(1, QColor(13, 148, 136, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QPointF(640, 400), 620, 390);
        }
        release.release(held);
        pool.waitForDone();
        QVERIFY(!gaveUp);
        QVERIFY(canvas.pixel(640, 400) != qRgb(255, 255, 255));
    }
};

QTEST_MAIN(BackgroundJobsTest)
#include "tst_background_jobs.moc"
