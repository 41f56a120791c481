// The prescription screen over the stand-in server, by keyboard where a field has focus: 120
// prescriptions loaded 50, 100, 120 as the list is scrolled to its end; thumbnails fetched with the
// token from the server and without it from any other host; a missing image shown broken with no token
// refresh; the detail's zoom limits and notes without the counter tag; an upload for a customer found by
// "ra" on top at once with its four parts; the dialog's checks; a delete; the layout at 799 and 800 px.

#include "config/api_config_notifier.h"
#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/prescriptions/providers/prescription_provider.h"
#include "features/prescriptions/screens/prescription_screen.h"
#include "features/prescriptions/services/prescription_service.h"
#include "features/prescriptions/widgets/prescription_cards.h"
#include "features/prescriptions/widgets/prescription_detail_dialog.h"
#include "features/prescriptions/widgets/upload_prescription_dialog.h"
#include "providers/api_config_provider.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_images_view.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using json = nlohmann::ordered_json;

namespace {

// Encodes a plain 40 by 30 picture as PNG in memory. The size matters to pagesLoadWhileScrolling,
// which compares the first thumbnail with exactly 40 by 30, so change both together.
QByteArray pngBytes(const QColor& colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into the array that is returned, so nothing has to be copied out
    // after the save.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A second server on loopback that answers every request with an image and keeps the request's head.
class ImageHost : public QTcpServer {
public:
    // What each read from a socket gave, in order of arrival; imagesFromElsewhereGetNoToken
    // searches the first entry for an authorization header.
    QList<QByteArray> heads;
    ImageHost()
    {
        // With no port named, the system picks a free one; the test reads it back through
        // serverPort() to build the image's address.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // The socket is also the context of the connection, so the handler goes away with
                // it and can't run on a deleted socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    heads << head;
                    const QByteArray body = pngBytes(Qt::blue);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // The close waits until the bytes already written have gone out, so the
                    // picture arrives whole.
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

} // namespace

// All tests share one server and the 120 prescriptions seeded in initTestCase, and run in the
// order written here. Several rely on the seeded upload number 119 being the newest, so a test
// that uploads another prescription deletes it again before it ends. The list's provider is
// renewed for each test by init().
class TestPrescriptionScreen : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    QTemporaryDir dir;
    // Can only be built once the server has an address and a token. It is declared after the
    // server and the directory, so it is destroyed before them.
    std::unique_ptr<ProviderContainer> container;
    QString fileAnswer; // what the file question answers
    QString imagePath;
    QString customerId;

    // Returns a shown screen whose first page has been asked for and answered, so a test may count
    // rows at once. A fault meant for that first load has to be added before this call.
    std::unique_ptr<PrescriptionScreen> showScreen(int width)
    {
        auto screen = std::make_unique<PrescriptionScreen>(*container);
        // A null answer gives an empty list, as when the question is cancelled; any other answer,
        // even an empty one, gives a list of one path. The answer is read when the question is
        // asked, so a test can change it while the dialog is open.
        screen->setFilePicker([this](const FileQuestion&) { return fileAnswer.isNull() ? QStringList() : QStringList{fileAnswer}; });
        screen->resize(width, 800);
        // QVERIFY returns without a value when it fails, which a function returning a screen can't
        // do; the lambda gives it a void function to leave. The failure is recorded, but this
        // function still goes on to return the screen.
        [&] { QVERIFY(showActive(*screen)); }();
        [&] { QVERIFY(settleNetwork()); }();
        return screen;
    }

    int refreshRequests() { return server.requestCount(QStringLiteral("/api/auth/refresh")); }

private slots:
    // The steps depend on each other: the token needs a running server, the container needs the
    // token and the address, and each upload needs the customer's id and the picture on disk.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        // A local copy for the override below, which captures it by value because it may run after
        // this function has returned.
        const QString base = server.baseUrlText();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            httpClientOn(server, token),
            overrideProvider(apiConfigProvider,
                             [this, base](Ref&) {
                                 ApiConfig config;
                                 config.baseUrl = base;
                                 config.token = token;
                                 return std::make_unique<ApiConfigNotifier>(config);
                             }),
        });

        imagePath = dir.filePath(QStringLiteral("rx.png"));
        QFile file(imagePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(Qt::red));
        // Closing flushes the picture to disk before the uploads read it by its path.
        file.close();

        const auto customer = server.sendJson("POST", QStringLiteral("/api/customer"),
                                              json{{"name", "Ravi Kumar"}, {"phoneNumber", "9876500000"}}, token);
        QVERIFY2(customer.status < 300, customer.body.constData());
        customerId = QString::fromStdString(customer.json()["id"].get<std::string>());
        auto& service = container->read(prescriptionServiceProvider);
        // Each upload is awaited before the next starts, so they are stored in the order of i and
        // number 119 is the newest. The count of 120 is what makes the pages come out as 50, 100
        // and 120.
        for (int i = 0; i < 120; ++i) {
            // Every third upload, i = 0, 3, 6 up to 117, names a doctor, which makes 40 of the
            // 120; the others send an empty name. Only the last one has notes, with the tag that
            // detailZoomsAndStripsTheTag looks for.
            const auto sent = await(service.uploadPrescription(customerId, i % 3 ? QString() : QStringLiteral("Mehta"),
                                                               QStringLiteral("rx%1.png").arg(i), imagePath,
                                                               i == 119 ? QStringLiteral("[POS] after food") : QString()));
            QVERIFY(sent.isSuccess());
        }
    }

    // Requests still under way from the test before are let finish first, so that they don't reach
    // the server after its controls are reset. Invalidating the list then makes the next screen
    // load from the first page instead of showing rows that an earlier test added or scrolled in.
    void init()
    {
        QVERIFY(settleNetwork());
        QVERIFY(server.resetControls());
        container->invalidate(prescriptionListProvider);
    }

    void pagesLoadWhileScrolling()
    {
        auto screen = showScreen(1280);
        auto* list = screen->list();
        QCOMPARE(list->prescriptions()->count(), 50);
        // Going to the end of the scroll bar asks for the next page. The maximum is read anew each
        // time, since it grows with the rows: 50 + 50 = 100, then the 20 that are left make 120.
        for (int expected : {100, 120}) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            QVERIFY(settleNetwork());
            QCOMPARE(list->prescriptions()->count(), expected);
        }
        QVERIFY(!container->read(prescriptionListProvider).state().hasMore);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("prescriptionCount"))->text(),
                 QStringLiteral("120 prescriptions loaded"));
        // The thumbnails came from the server, which serves them only with the token.
        auto* model = list->prescriptions();
        QVERIFY(settleNetwork());
        QCOMPARE(model->thumb(0), PrescriptionListModel::Thumb::Shown);
        // The model keeps the picture at the size it was sent, not scaled to the card.
        QCOMPARE(model->thumbnail(0).size(), QSize(40, 30));
        saveGrab(screen.get(), QStringLiteral("prescriptions-1280"));
    }

    // Checks both sides of the limit on one live screen: 799 is the widest compact layout and 800
    // the narrowest wide one. Each layout shows its own upload button and hides the other's.
    void layoutSwitchesAt800()
    {
        auto screen = showScreen(799);
        QVERIFY(screen->isCompact());
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("prescriptionUploadFloating"))->isVisible());
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("prescriptionUpload"))->isVisible());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("prescriptionCount"))->text(), QStringLiteral("50 loaded"));
        saveGrab(screen.get(), QStringLiteral("prescriptions-799"));
        screen->resize(800, 800);
        settleEvents();
        QVERIFY(!screen->isCompact());
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("prescriptionUploadFloating"))->isVisible());
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("prescriptionUpload"))->isVisible());
        QCOMPARE(screen->findChild<QPushButton*>(QStringLiteral("prescriptionRefresh"))->text(), QStringLiteral("Refresh"));
        // At 800 the wide layout has the least room it will ever get, so a text that is cut off at
        // all in it would be cut off here.
        QVERIFY(clippedTexts(screen.get()).isEmpty());
    }

    void countsAndBodyStates()
    {
        // One prescription: the singular; a failed first load: the failure with Retry.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription"), 200,
                                                    R"([{"id":"a","customerName":null}])", QStringLiteral("GET"))));
        auto screen = showScreen(1280);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("prescriptionCount"))->text(),
                 QStringLiteral("1 prescription loaded"));
        // The answer above has a null customer name; the row must still show a text in its place.
        QCOMPARE(screen->list()->prescriptions()->data(screen->list()->prescriptions()->index(0), Qt::DisplayRole).toString(),
                 QStringLiteral("Unknown Customer"));
        // Each of these faults serves one load and is then used up: one row, then none, then the
        // 400. That is why the Retry at the end reaches the real data and gets 50 rows.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription"), 200, "[]", QStringLiteral("GET"))));
        screen->findChild<QPushButton*>(QStringLiteral("prescriptionRefresh"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("prescriptionCount"))->text(),
                 QStringLiteral("0 prescriptions loaded"));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("prescriptionsEmpty"))->isVisible());
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription"), 400, "{}", QStringLiteral("GET"))));
        QTest::keyClick(screen.get(), Qt::Key_F5);
        QVERIFY(settleNetwork());
        auto* error = screen->findChild<QLabel*>(QStringLiteral("prescriptionsError"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Failed to load prescriptions"));
        screen->findChild<QPushButton*>(QStringLiteral("prescriptionsRetry"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen->list()->prescriptions()->count(), 50);
    }

    void imagesFromElsewhereGetNoToken()
    {
        // Declared before the screen, so it outlives it and can still answer while the screen is
        // open.
        ImageHost other;
        auto screen = showScreen(1280);
        auto& list = container->read(prescriptionListProvider);
        PrescriptionResponse elsewhere;
        elsewhere.id = QStringLiteral("elsewhere");
        elsewhere.imageUrl = QStringLiteral("http://127.0.0.1:%1/scan.png").arg(other.serverPort());
        PrescriptionResponse missing;
        missing.id = QStringLiteral("missing");
        // Relative and without a leading slash, so it is resolved against the server's own
        // address; the server has no such prescription.
        missing.imageUrl = QStringLiteral("api/prescription/none/file");
        // A row added locally goes on top, so after both calls "missing" is row 0 and "elsewhere"
        // is row 1.
        list.addLocally(elsewhere);
        list.addLocally(missing);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(!other.heads.isEmpty());
        // Header names may come in either case, so the head is lowered before the search.
        QVERIFY(!other.heads.first().toLower().contains("authorization"));
        auto* model = screen->list()->prescriptions();
        QCOMPARE(model->item(1).id, QStringLiteral("elsewhere"));
        QTRY_COMPARE(model->thumb(1), PrescriptionListModel::Thumb::Shown);
        QCOMPARE(model->thumb(0), PrescriptionListModel::Thumb::Failed);
        QCOMPARE(refreshRequests(), 0);
        // A 401 is a broken image too, and no refresh is tried.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription/x401/file"), 401, R"({"message":"no"})")));
        PrescriptionResponse denied;
        denied.id = QStringLiteral("denied");
        denied.imageUrl = QStringLiteral("/api/prescription/x401/file");
        // Pushes the two earlier rows down by one, so row 0 is now "denied".
        list.addLocally(denied);
        QVERIFY(settleNetwork());
        QTRY_COMPARE(model->thumb(0), PrescriptionListModel::Thumb::Failed);
        QCOMPARE(refreshRequests(), 0);
    }

    // Every card and the detail fetch their image for themselves, all at once: nothing is kept between
    // views, and no fetch waits for another to end.
    void everyViewFetchesItsOwnImage()
    {
        auto screen = showScreen(1280);
        auto* model = screen->list()->prescriptions();
        QTRY_COMPARE(model->thumb(0), PrescriptionListModel::Thumb::Shown);
        // The stored address is resolved and cut to its path, because the server counts requests
        // by path.
        const QString path = QUrl(resolvePrescriptionImageUrl(server.baseUrlText(), model->item(0).imageUrl)).path();
        QCOMPARE(server.requestCount(path, QStringLiteral("GET")), 1);
        screen->list()->setFocus();
        screen->list()->setCurrentIndex(model->index(0));
        QTest::keyClick(screen->list(), Qt::Key_Return);
        auto* detail = shownTopLevel<PrescriptionDetailDialog>(QStringLiteral("prescriptionDetail"));
        QVERIFY(detail);
        QVERIFY(settleNetwork());
        QTRY_COMPARE(detail->bodyState(), QStringLiteral("image"));
        QCOMPARE(server.requestCount(path, QStringLiteral("GET")), 2); // the dialog's own fetch
        detail->close();
        settleEvents();

        // Six cards whose images the server is slow to answer: all six are asked for before any answer.
        ServerFault slow;
        // The start of all six paths, slow0 to slow5, so one fault delays them all and one count
        // below covers them.
        slow.path = QStringLiteral("/api/prescription/slow");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 4000;
        slow.count = -1;
        QVERIFY(server.addFault(slow));
        auto& list = container->read(prescriptionListProvider);
        for (int i = 0; i < 6; ++i) {
            PrescriptionResponse card;
            card.id = QStringLiteral("slow%1").arg(i);
            card.imageUrl = QStringLiteral("/api/prescription/slow%1/file").arg(i);
            list.addLocally(card);
        }
        // Six requests must come in although none has been answered; were they fetched one after
        // another, the count would stay at 1 until the first answer.
        QTRY_COMPARE(server.requestCount(QStringLiteral("/api/prescription/slow"), QStringLiteral("GET")), 6);
        // The count alone could also be reached once some answers were in. All six rows still
        // loading shows that none had come yet.
        for (int row = 0; row < 6; ++row)
            QCOMPARE(model->thumb(row), PrescriptionListModel::Thumb::Loading);
        QVERIFY(settleNetwork());
        for (int row = 0; row < 6; ++row)
            QTRY_COMPARE(model->thumb(row), PrescriptionListModel::Thumb::Failed); // no such prescriptions
    }

    void detailZoomsAndStripsTheTag()
    {
        auto screen = showScreen(1280);
        auto* model = screen->list()->prescriptions();
        // The newest upload carries the counter tag in its notes.
        QCOMPARE(model->item(0).notes, QStringLiteral("[POS] after food"));
        // Starts on row 1 so that the Up key has somewhere to go; the dialog is then opened by
        // keys alone.
        screen->list()->setFocus();
        screen->list()->setCurrentIndex(model->index(1));
        QTest::keyClick(screen->list(), Qt::Key_Up);
        QCOMPARE(screen->list()->currentIndex().row(), 0);
        QTest::keyClick(screen->list(), Qt::Key_Return);
        auto* detail = shownTopLevel<PrescriptionDetailDialog>(QStringLiteral("prescriptionDetail"));
        QVERIFY(detail);
        QVERIFY(settleNetwork());
        QTRY_COMPARE(detail->bodyState(), QStringLiteral("image"));
        // The tag is dropped only for display: the model's row still holds the full notes, as
        // checked above.
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("prescriptionDetailNotes"))->text(), QStringLiteral("after food"));
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("prescriptionDetailTitle"))->text(), QStringLiteral("Ravi Kumar"));
        settleEvents();
        // The scale that fits the picture to the dialog, read once the layout has settled; both
        // limits are measured against it. With a fitted scale of 2, the largest would be 8 and the
        // smallest 1.
        const double fitted = detail->imageView()->transform().scale();
        // More presses than the limit should need, so the test doesn't depend on the size of a
        // step: any step above about 5 percent gets to 4 times within 30.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(detail, Qt::Key_Plus);
        QVERIFY(qAbs(detail->imageView()->transform().scale() / fitted - 4.0) < 0.01);
        saveGrab(detail, QStringLiteral("prescription-detail-zoomed"));
        // The way down is longer, from 4 times to half, a factor of 8, hence 40 presses.
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(detail, Qt::Key_Minus);
        QVERIFY(qAbs(detail->imageView()->transform().scale() / fitted - 0.5) < 0.01);
        detail->close();
        settleEvents();
    }

    void detailOfPdfAndNoImage()
    {
        PrescriptionResponse pdf;
        // The ending is in capitals, so the check for a PDF must not depend on case.
        pdf.imageUrl = QStringLiteral("/f/scan.PDF");
        // The dialog is never shown: its body state and title are already set when it has been
        // built. The record has no customer name, so the title falls back to the general word.
        PrescriptionDetailDialog a(*container, pdf, QStringLiteral("http://x/f/scan.PDF"));
        QCOMPARE(a.bodyState(), QStringLiteral("pdf"));
        QCOMPARE(a.findChild<QLabel*>(QStringLiteral("prescriptionDetailTitle"))->text(), QStringLiteral("Prescription"));
        PrescriptionDetailDialog b(*container, PrescriptionResponse{}, QString());
        QCOMPARE(b.bodyState(), QStringLiteral("none"));

        // A PDF uploaded to the server: its address is the file's route, which names no type; the
        // record's file name tells it, in the list's card and in the detail.
        const QString pdfPath = dir.filePath(QStringLiteral("scan.pdf"));
        QFile file(pdfPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n");
        file.close();
        auto& service = container->read(prescriptionServiceProvider);
        const auto sent = await(service.uploadPrescription(customerId, QString(), QStringLiteral("scan.pdf"), pdfPath, QString()));
        QVERIFY(sent.isSuccess());
        QVERIFY(sent.data().imageUrl.endsWith(QLatin1String("/file")));
        QVERIFY(sent.data().isPdf());
        // Reads the record back through the list's route, since the answer to the upload alone
        // wouldn't prove that the list carries the file name too.
        const json listed = server.send("GET", QStringLiteral("/api/prescription?page=1&pageSize=5"), {}, token).json();
        QVERIFY(listed.is_array() && !listed.empty());
        const PrescriptionResponse newest = PrescriptionResponse::fromJson(listed[0]);
        QCOMPARE(newest.id, sent.data().id);
        QVERIFY(newest.isPdf());
        PrescriptionDetailDialog c(*container, newest, resolvePrescriptionImageUrl(server.baseUrlText(), newest.imageUrl));
        QCOMPARE(c.bodyState(), QStringLiteral("pdf"));
        // An image of the same server stays an image.
        QVERIFY(!PrescriptionResponse::fromJson(listed[1]).isPdf());
        // Leaves the server with the seeded prescriptions only, so the newest is again number 119.
        QVERIFY(await(service.deletePrescription(sent.data().id)).isSuccess());
    }

    void uploadByKeyboard()
    {
        auto screen = showScreen(1280);
        screen->findChild<QPushButton*>(QStringLiteral("prescriptionUpload"))->click();
        auto* dialog = shownTopLevel<UploadPrescriptionDialog>(QStringLiteral("uploadPrescriptionDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->searchField()->hasFocus());
        // Nothing chosen: the customer's error alone.
        QTest::keyClick(dialog->uploadButton(), Qt::Key_Space);
        auto* customerError = dialog->findChild<QLabel*>(QStringLiteral("customerError"));
        QCOMPARE(customerError->text(), QStringLiteral("Please select a customer"));
        QVERIFY(customerError->isVisible());

        // Blanks send no search.
        QVERIFY(server.clearRequestCounts());
        QTest::keyClicks(dialog->searchField(), QStringLiteral("  "));
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("GET")), 0);
        dialog->searchField()->clear();
        dialog->searchField()->setFocus();
        QTest::keyClicks(dialog->searchField(), QStringLiteral("ra"));
        QVERIFY(settleNetwork());
        QVERIFY(dialog->suggestions()->isVisible());
        // The row is looked up, not assumed, because "ra" may match other customers too.
        int ravi = -1;
        for (int row = 0; row < dialog->suggestions()->count(); ++row)
            if (dialog->suggestions()->item(row)->text() == QStringLiteral("Ravi Kumar\n9876500000"))
                ravi = row;
        QVERIFY(ravi >= 0);
        saveGrab(dialog, QStringLiteral("prescription-upload-suggestions"));
        // The first Down moves from the field into the list at its first row, and the loop goes on
        // from there. For a match in row 2, that is one Down in the field and two in the list.
        QTest::keyClick(dialog->searchField(), Qt::Key_Down);
        for (int row = 0; row < ravi; ++row)
            QTest::keyClick(dialog->suggestions(), Qt::Key_Down);
        QTest::keyClick(dialog->suggestions(), Qt::Key_Return);
        QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("customerChip"))->isVisible());
        QVERIFY(!customerError->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("customerChipName"))->text(), QStringLiteral("Ravi Kumar"));

        // No file yet.
        QTest::keyClick(dialog->uploadButton(), Qt::Key_Space);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Please select a file"));
        // A dialog turned down changes nothing; then a file.
        fileAnswer = QString();
        auto* box = dialog->findChild<QPushButton*>(QStringLiteral("fileBox"));
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileBoxText"))->text(), QStringLiteral("Click to select file"));
        fileAnswer = QStringLiteral(""); // a file reported without a path
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileBoxText"))->text(), QStringLiteral("Click to select file"));
        fileAnswer = imagePath;
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileBoxText"))->text(), QStringLiteral("rx.png"));
        auto* doctor = dialog->findChild<QLineEdit*>(QStringLiteral("doctorName"));
        doctor->setFocus();
        // The blanks around the name must be trimmed; the body sent is checked below for the bare
        // "Dr Rao" between line breaks.
        QTest::keyClicks(doctor, QStringLiteral("  Dr Rao  "));
        // Tab must lead from the doctor's name to the notes, as the next text goes to whatever has
        // the focus.
        QTest::keyClick(doctor, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("morning"));

        // A refusal keeps everything for another try.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription/upload"), 400, R"({"message":"Scan unreadable"})")));
        QTest::keyClick(dialog->uploadButton(), Qt::Key_Space);
        QVERIFY(settleNetwork());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Scan unreadable"));
        QVERIFY(dialog->isVisible());
        // Forgets the refused upload, so that the one body found below is that of the second try.
        QVERIFY(server.clearRequestCounts());
        // The dialog may be deleted once it closes. This pointer turns null then, whereas the
        // plain one must not be used after the upload succeeds.
        QPointer<UploadPrescriptionDialog> open(dialog);
        QTest::keyClick(dialog->uploadButton(), Qt::Key_Space);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(!open || !open->isVisible());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Prescription uploaded"));
        const auto bodies = server.requestBodies(QStringLiteral("/api/prescription/upload"));
        QVERIFY(bodies && bodies->size() == 1);
        for (const char* part : {"name=\"customerId\"", "name=\"file\"", "name=\"doctorName\"", "name=\"notes\""})
            QVERIFY2(bodies->first().contains(part), part);
        QVERIFY(bodies->first().contains("\r\n\r\nDr Rao\r\n"));
        // On top at once, before any reload.
        auto* model = screen->list()->prescriptions();
        QCOMPARE(model->item(0).doctorName, QStringLiteral("Dr Rao"));
        // The 50 rows of the first page and the new one; a reload would have given 50 again.
        QCOMPARE(model->count(), 51);

        // Deleted after the question.
        const QString id = model->item(0).id;
        // Must be set before the call, which asks the question and would otherwise wait for
        // someone to answer.
        ConfirmDialog::setNextAnswer(true);
        await(screen->confirmDelete(0));
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Prescription deleted"));
        QVERIFY(model->item(0).id != id);
        // Asks the server directly, since a row gone from the list doesn't prove that the
        // prescription was deleted there.
        QCOMPARE(server.send("GET", QStringLiteral("/api/prescription/") + id, {}, token).status, 404);
    }
};

// The generated file is included below because the class with Q_OBJECT is defined in this source
// file, not in a header.
QTEST_MAIN(TestPrescriptionScreen)
#include "tst_prescription_screen.moc"
