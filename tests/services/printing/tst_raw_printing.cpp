/*
 * Checks that raw bytes reach a Windows spooler or a CUPS scheduler unchanged and in the expected
 * call order, and that failures come back as the expected text. Two fakes stand behind the spooler
 * interfaces; each logs the calls of a job, keeps the bytes it accepts and can be told to fail at
 * a named step. A test sets those failure fields, runs one job, then compares the returned
 * optional error with the log and the bytes. The remaining tests run real libcups against a closed
 * port and feed the PowerShell printer list with canned output and small shell scripts.
 */
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

#include "services/printing/cups_raw_printer.h"
#include "services/printing/printer_list_service.h"
#include "services/printing/spooler_error.h"
#include "services/printing/winspool_job.h"
#include "support/await.h"

#include <cups/cups.h>

using namespace kelvora;
using kelvora::testing::await;

namespace {

// A null pointer becomes a null QString, so a missing name shows up in a comparison instead of
// being read as text.
QString fromWide(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// Records the spooler calls of one job; `failAt` makes one call fail with `errorCode`.
class FakeWinspool : public WinspoolCalls {
public:
    // Holds a name that step() is given, such as "startPage". The empty default matches no step,
    // so every call then succeeds.
    QString failAt;
    // Handed out by lastError() whether or not a call has failed.
    quint32 errorCode = 0;
    quint32 maxWrite = 0xFFFFFFFF; // the most one write takes
    bool stall = false;            // writes succeed but take nothing

    // In call order, the failing call included, because step() logs before it decides the result.
    QStringList calls;
    QString printer, documentName, dataType;
    QByteArray received;

    // The handle is filled in even when the open fails. The job therefore has to go by the return
    // value: the expected log of a failed open holds no "close".
    int openPrinter(const char16_t* name, Handle* handle) override
    {
        printer = fromWide(name);
        *handle = 42;
        return step(QStringLiteral("open"));
    }
    // A wrong handle returns 0 before step() runs, so it shows as a missing "startDoc" in the log
    // as well as a failed job. On success the job number is 7; zero means failure.
    quint32 startDocPrinter(Handle h, const char16_t* doc, const char16_t* type) override
    {
        if (h != 42)
            return 0;
        documentName = fromWide(doc);
        dataType = fromWide(type);
        return step(QStringLiteral("startDoc")) ? 7 : 0;
    }
    int startPagePrinter(Handle) override { return step(QStringLiteral("startPage")); }
    // A failed write leaves both `written` and the received bytes untouched. A successful one
    // takes the smaller of size and maxWrite, so 10 bytes offered with a maxWrite of 4 leave 6 for
    // the caller to send again.
    int writePrinter(Handle, const void* data, quint32 size, quint32* written) override
    {
        if (!step(QStringLiteral("write")))
            return 0;
        const quint32 taken = stall ? 0 : std::min(size, maxWrite);
        received.append(static_cast<const char*>(data), taken);
        *written = taken;
        return 1;
    }
    int endPagePrinter(Handle) override { return step(QStringLiteral("endPage")); }
    int endDocPrinter(Handle) override { return step(QStringLiteral("endDoc")); }
    int closePrinter(Handle) override { return step(QStringLiteral("close")); }
    quint32 lastError() override { return errorCode; }

private:
    // Returns 1 or 0 as an int, which most of the fake's methods pass straight on as their success
    // flag.
    int step(const QString& name)
    {
        calls << name;
        return name == failAt ? 0 : 1;
    }
};

// A CUPS scheduler stand-in that keeps what it is sent.
class FakeCups : public CupsSpooler {
public:
    // createJob() refuses a name outside this list with a not-found status, whatever failAt says.
    QStringList printers = {QStringLiteral("Epson LX-310")};
    // Takes a step name, or "second write", which no step carries and writeRequestData() checks
    // for itself.
    QString failAt;
    int failStatus = IPP_STATUS_ERROR_INTERNAL;
    QString failMessage;

    QStringList calls;
    QString documentName;
    QByteArray received;
    // The thread that called createJob(). It is compared with the test's own thread and never
    // dereferenced.
    QThread* thread = nullptr;
    int largestWrite = 0;

    // Logs "create" itself because an unknown printer returns before step() is reached; step() in
    // turn skips that name, so the log has it once. The comma expression records the error first
    // and then yields 0 as the job id.
    int createJob(const QByteArray& printer, const QByteArray& title) override
    {
        thread = QThread::currentThread();
        calls << QStringLiteral("create");
        if (!printers.contains(QString::fromUtf8(printer)))
            return fail(IPP_STATUS_ERROR_NOT_FOUND, QStringLiteral("The printer or class does not exist.")), 0;
        return step(QStringLiteral("create")) ? 12 : 0;
    }
    // An id other than the 12 given by createJob() is refused without a log entry and without an
    // error being recorded.
    bool startDocument(const QByteArray&, int jobId, const QByteArray& name) override
    {
        if (jobId != 12)
            return false;
        documentName = QString::fromUtf8(name);
        return step(QStringLiteral("start"));
    }
    // For "second write" the step itself passes, and the non-empty buffer shows that an earlier
    // chunk has been accepted. The refused chunk is logged but not appended, so `received` holds
    // just what was accepted.
    bool writeRequestData(const char* data, size_t size) override
    {
        largestWrite = std::max(largestWrite, int(size));
        if (!step(QStringLiteral("write")) || (failAt == QLatin1String("second write") && !received.isEmpty()))
            return fail(failStatus, failMessage), false;
        received.append(data, qsizetype(size));
        return true;
    }
    bool finishDocument(const QByteArray&) override { return step(QStringLiteral("finish")); }
    // The id goes into the log entry, so "cancel 12" proves that the job just created is the one
    // cancelled.
    void cancelJob(const QByteArray&, int jobId) override { calls << QStringLiteral("cancel %1").arg(jobId); }
    // Keeps the last recorded failure; a later successful call does not clear it.
    Error lastError() override { return {lastStatus, lastMessage}; }
    // Counted apart from `calls`, so the expected logs hold no entry for it and a test can ask for
    // exactly one close.
    void close() override { ++closed; }
    int closed = 0;

private:
    // Logs, then either succeeds or records failStatus and failMessage for lastError(). "create"
    // is left out of the log here because createJob() has already added it.
    bool step(const QString& name)
    {
        if (name != QLatin1String("create"))
            calls << name;
        if (name != failAt)
            return true;
        fail(failStatus, failMessage);
        return false;
    }
    void fail(int status, const QString& message)
    {
        lastStatus = status;
        lastMessage = message;
    }
    int lastStatus = 0;
    QString lastMessage;
};

// A file that cannot be opened gives an empty array, so the caller must check for that before it
// compares anything.
QByteArray goldenBytes(const QString& name)
{
    QFile file(QStringLiteral(KELVORA_TEST_SOURCE_DIR "/services/printing/golden/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data, so a
// new case is usually just a new row.
class RawPrintingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Codes 1 and 4294967295 have no text of their own and fall back to the number. The larger one
    // is the highest 32-bit value and would print as -1 if it were treated as signed.
    void errorTexts_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0u << "Step: Printer not responding";
        QTest::newRow("2") << 2u << "Step: File/Port Not Found";
        QTest::newRow("5") << 5u << "Step: Access Denied";
        QTest::newRow("87") << 87u << "Step: Invalid Parameter";
        QTest::newRow("1722") << 1722u << "Step: Print Spooler Service is offline";
        QTest::newRow("1801") << 1801u << "Step: Invalid Printer Name (Printer not installed or offline)";
        QTest::newRow("1") << 1u << "Step: Windows Error Code 1";
        QTest::newRow("4294967295") << 4294967295u << "Step: Windows Error Code 4294967295";
    }
    void errorTexts()
    {
        QFETCH(quint32, code);
        QFETCH(QString, text);
        QCOMPARE(spoolerErrorMessage(code, QStringLiteral("Step")), text);
    }

    // The logs fix the clean-up rules: whatever was opened is closed, a started document is ended
    // even when its page or write fails, and endPage follows only a successful write. A failed
    // open leaves nothing to undo.
    void winspoolJob_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("success") << "" << 0u << ""
                                 << QStringList{"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"};
        QTest::newRow("printer not installed")
            << "open" << 1801u << "Printer not found or access denied: Invalid Printer Name (Printer not installed or offline)"
            << QStringList{"open"};
        QTest::newRow("job refused") << "startDoc" << 5u << "Failed to start print job: Access Denied"
                                     << QStringList{"open", "startDoc", "close"};
        QTest::newRow("page refused") << "startPage" << 1u << "Failed to start page: Windows Error Code 1"
                                      << QStringList{"open", "startDoc", "startPage", "endDoc", "close"};
        // Code 0 checks that a failed call still yields an error text when the spooler gives no
        // reason.
        QTest::newRow("write failed") << "write" << 0u << "Failed to write data to printer: Printer not responding"
                                      << QStringList{"open", "startDoc", "startPage", "write", "endDoc", "close"};
    }
    void winspoolJob()
    {
        QFETCH(QString, failAt);
        QFETCH(quint32, code);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        FakeWinspool spooler;
        spooler.failAt = failAt;
        spooler.errorCode = code;
        // Two printed pages are still one spooler page.
        const QByteArray bytes = QByteArray("page one\x0C", 9) + "page two";
        const auto result = runWinspoolJob(spooler, QStringLiteral("Epson LX-310"), bytes, QStringLiteral("Invoice_INV-7"));
        // No value means success. It becomes a null QString, which compares equal to the empty
        // error text of the success row.
        QCOMPARE(result.value_or(QString()), error);
        QCOMPARE(spooler.calls, calls);
        QCOMPARE(spooler.printer, QStringLiteral("Epson LX-310"));
        // A failed job can stop before the document is opened or before bytes arrive, so these are
        // compared on success alone.
        if (error.isEmpty()) {
            QCOMPARE(spooler.received, bytes);
            QCOMPARE(spooler.documentName, QStringLiteral("Invoice_INV-7"));
            QCOMPARE(spooler.dataType, QStringLiteral("RAW"));
        }
    }

    // With at most 4 bytes per write the 10 bytes go out as 4, 4 and 2, hence three writes. They
    // must all fall inside one page, or the printer would see several.
    void winspoolShortWritesAreCompleted()
    {
        FakeWinspool spooler;
        spooler.maxWrite = 4;
        QVERIFY(!runWinspoolJob(spooler, "P", "0123456789", "J"));
        QCOMPARE(spooler.received, QByteArray("0123456789"));
        QCOMPARE(spooler.calls.count("write"), 3);
        QCOMPARE(spooler.calls.count("startPage"), 1);
    }

    // A write that succeeds but takes nothing must end the job after one attempt; retrying it
    // would loop forever. The message gives the byte count because there is no error code to
    // explain the failure.
    void winspoolWriteWithoutProgressFails()
    {
        FakeWinspool spooler;
        spooler.stall = true;
        const auto result = runWinspoolJob(spooler, "P", "0123456789", "J");
        QCOMPARE(result.value_or(QString()), QStringLiteral("Failed to write data to printer: only 0 of 10 bytes were written"));
        QCOMPARE(spooler.calls, (QStringList{"open", "startDoc", "startPage", "write", "endDoc", "close"}));
    }

    void cupsJobSendsTheGoldenBytesOffTheUiThread()
    {
        const QByteArray golden = goldenBytes(QStringLiteral("layout_gst.escp"));
        // Without this check a missing golden file would turn the byte comparison into one between
        // empty arrays.
        QVERIFY(!golden.isEmpty());
        // The unique_ptr handed over below takes ownership, so this plain pointer is for
        // inspection and must not be deleted or used after the printer is gone.
        auto* fake = new FakeCups;
        CupsRawPrinter printer{std::unique_ptr<CupsSpooler>(fake)};
        const auto result = await(printer.printRaw("Epson LX-310", golden, "Invoice_INV-7"));
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QCOMPARE(fake->received, golden);
        QCOMPARE(fake->documentName, QStringLiteral("Invoice_INV-7"));
        // A single write is expected, so the golden file has to fit into one WriteChunk.
        QCOMPARE(fake->calls, (QStringList{"create", "start", "write", "finish"}));
        // The fake's create call must have run, and on another thread than the one waiting for the
        // result.
        QVERIFY(fake->thread && fake->thread != QThread::currentThread());
    }

    // Three full chunks and 5 spare bytes make four writes, the last one of 5 bytes. The largest
    // write must be exactly one chunk.
    void cupsLargeStreamIsWrittenInChunks()
    {
        QByteArray bytes(3 * CupsRawPrinter::WriteChunk + 5, 'x');
        // Multiplying by 7 and cutting to a char runs through all 256 byte values, zero included,
        // so a stream treated as a C string would be cut short.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        auto* fake = new FakeCups;
        CupsRawPrinter printer{std::unique_ptr<CupsSpooler>(fake)};
        QVERIFY(!printer.printRawBlocking("Epson LX-310", bytes, "J"));
        QCOMPARE(fake->received, bytes);
        QCOMPARE(fake->calls.count("write"), 4);
        QCOMPARE(fake->largestWrite, int(CupsRawPrinter::WriteChunk));
    }

    // No job exists while "create" fails, so those rows cancel nothing. Once id 12 has been given
    // out, each failure must end with "cancel 12", or a partial job would stay in the queue.
    void cupsFailures_data()
    {
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("unknown printer")
            << "No Such Printer" << "" << 0 << ""
            << "Printer not found or access denied: Invalid Printer Name (Printer not installed or offline)"
            << QStringList{"create"};
        // The status decides both halves of the text: this one has a wording of its own, which
        // replaces the scheduler's message.
        QTest::newRow("scheduler down") << "Epson LX-310" << "create" << int(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
                                        << "Connection refused"
                                        << "Printer not found or access denied: Print Spooler Service is offline"
                                        << QStringList{"create"};
        QTest::newRow("job refused") << "Epson LX-310" << "create" << int(IPP_STATUS_ERROR_FORBIDDEN) << "Forbidden"
                                     << "Failed to start print job: Access Denied" << QStringList{"create"};
        // A status without its own wording passes the scheduler's message on to the user.
        QTest::newRow("printer paused") << "Epson LX-310" << "create" << int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
                                        << "The printer is not accepting jobs."
                                        << "Failed to start print job: The printer is not accepting jobs."
                                        << QStringList{"create"};
        // With an empty message the text falls back to "Printer not responding", so the error
        // never ends in a bare colon.
        QTest::newRow("document refused") << "Epson LX-310" << "start" << int(IPP_STATUS_ERROR_INTERNAL) << ""
                                          << "Failed to start page: Printer not responding"
                                          << QStringList{"create", "start", "cancel 12"};
        // The payload is two chunks, 131072 bytes. The first 65536 are accepted and the second
        // write is refused, which gives the counts in the text. The request is still finished
        // before the job is cancelled.
        QTest::newRow("write broken off") << "Epson LX-310" << "second write" << int(IPP_STATUS_ERROR_INTERNAL)
                                          << "Broken pipe"
                                          << "Failed to write data to printer: Broken pipe (65536 of 131072 bytes sent)"
                                          << QStringList{"create", "start", "write", "write", "finish", "cancel 12"};
        // Both writes succeed here, so the text carries no byte count although the failure is
        // reported as a write error.
        QTest::newRow("job not accepted at the end")
            << "Epson LX-310" << "finish" << int(IPP_STATUS_ERROR_INTERNAL) << "Internal error"
            << "Failed to write data to printer: Internal error"
            << QStringList{"create", "start", "write", "write", "finish", "cancel 12"};
    }
    void cupsFailures()
    {
        QFETCH(QString, printerName);
        QFETCH(QString, failAt);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        auto* fake = new FakeCups;
        fake->failAt = failAt;
        fake->failStatus = status;
        fake->failMessage = message;
        CupsRawPrinter printer{std::unique_ptr<CupsSpooler>(fake)};
        const auto result = printer.printRawBlocking(printerName, QByteArray(2 * CupsRawPrinter::WriteChunk, 'x'), "J");
        QCOMPARE(result.value_or(QString()), error);
        QCOMPARE(fake->calls, calls);
        // The connection must be closed exactly once on every failure path, also when no job was
        // created.
        QCOMPARE(fake->closed, 1);
    }

    // The real libcups path against a scheduler address where nothing listens.
    void libcupsWithoutSchedulerReportsTheSpoolerOffline()
    {
        // Listening and closing again yields a port number that was free a moment ago, so a
        // connection to it should be refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const QByteArray previous = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));

        CupsRawPrinter printer; // libcups, on a worker thread that reads CUPS_SERVER afresh
        const auto result = await(printer.printRaw("Kelvora-Test-No-Such-Printer", "bytes", "J"));
        // The temporary service lives until the end of the whole expression, so it is still there
        // while await() waits for its task.
        const auto names = await(CupsPrinterListService().getInstalledPrinters());

        // Restored before the comparisons, because a failing QCOMPARE returns from the test at
        // once and would leave the changed address to later tests. A null value means the variable
        // was not set, so it is removed and not left empty.
        if (previous.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", previous);
        QCOMPARE(result.value_or(QString()),
                 QStringLiteral("Printer not found or access denied: Print Spooler Service is offline"));
        // The list service has no error channel here: an unreachable scheduler gives an empty
        // list.
        QVERIFY(names.isEmpty());
    }

    void powerShellOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("CR LF lines, virtual and blank dropped")
            << "HP LaserJet\r\nMicrosoft Print to PDF\r\n\r\nEpson LX-310\r\n" << 0 << QStringList{"HP LaserJet", "Epson LX-310"};
        // "Telefax 2" has the word in the middle and "Office FAX" in capitals, so the filter must
        // search the whole name without regard to case.
        QTest::newRow("fax anywhere, any case")
            << "Office FAX\nfaxmachine\nTelefax 2\nSharp MX\n" << 0 << QStringList{"Sharp MX"};
        QTest::newRow("the other virtual printers")
            << "Microsoft XPS Document Writer\nSend To OneNote 2016\nOneNote for Windows 10\nOneNote (Desktop)\n" << 0
            << QStringList{};
        // Surrounding blanks are trimmed, but the names are neither sorted nor made unique.
        QTest::newRow("case, order and duplicates kept")
            << "  zebra  \nEpson\nEpson\n" << 0 << QStringList{"zebra", "Epson", "Epson"};
        // A non-zero exit code discards the output, even lines that look like valid names.
        QTest::newRow("failed command") << "HP LaserJet\r\n" << 1 << QStringList{};
    }
    void powerShellOutput()
    {
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QStringList, names);
        QCOMPARE(parsePowerShellPrinterList(output, exitCode), names);
    }

    // Puts shell scripts in the place of the PowerShell program, so it needs a system that can run
    // /bin/sh.
    void powerShellService()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file is closed before it is run, since Linux refuses to execute a file still open
        // for writing. A failing QVERIFY in here records the failure but returns from the lambda
        // alone.
        const auto script = [&](const QString& name, const QByteArray& body) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(body);
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        };
        // The script exits with 3 unless the third argument holds the entire pipeline as one
        // string, so a wrongly split command line shows up as an empty list. The doubled
        // backslashes leave the CR LF escapes for the shell's printf.
        script("ok", "#!/bin/sh\n[ \"$1 $2 $3\" = '-NoProfile -Command Get-Printer | Select-Object -ExpandProperty Name' ] || exit 3\n"
                     "printf 'HP LaserJet\\r\\nFax\\r\\nEpson LX-310\\r\\n'\n");
        script("fails", "#!/bin/sh\necho 'HP LaserJet'\nexit 1\n");

        QCOMPARE(await(PowerShellPrinterListService(dir.filePath("ok")).getInstalledPrinters()),
                 (QStringList{"HP LaserJet", "Epson LX-310"}));
        QCOMPARE(await(PowerShellPrinterListService(dir.filePath("fails")).getInstalledPrinters()), QStringList{});
        // A program that cannot be started gives an empty list, the same as one that fails.
        QCOMPARE(await(PowerShellPrinterListService(dir.filePath("missing")).getInstalledPrinters()), QStringList{});
    }
};

QTEST_GUILESS_MAIN(RawPrintingTest)
#include "tst_raw_printing.moc"
