#include "support/await.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace kelvora::testing::detail {

namespace {

// Thrown after the failure is recorded: QtTest reports it and ends the run rather than letting the
// test go on with a value it never got.
struct AwaitFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

QString exceptionText(const std::exception_ptr& thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception that is not a std::exception");
    }
}

void Waiting::finish()
{
    done = true;
    if (loop)
        loop->quit();
}

bool spinUntil(Waiting& waiting, std::chrono::milliseconds limit)
{
    if (waiting.done)
        return true;
    QEventLoop loop;
    QTimer limitTimer; // the real clock: a test's MockClock does not stop the limit
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    limitTimer.start(limit);
    waiting.loop = &loop;
    loop.exec();
    waiting.loop = nullptr;
    return waiting.done;
}

void failAwait(const QString& why, const std::source_location& where)
{
    QTest::qFail(qPrintable(why), where.file_name(), int(where.line()));
    throw AwaitFailed(why.toStdString());
}

} // namespace kelvora::testing::detail
