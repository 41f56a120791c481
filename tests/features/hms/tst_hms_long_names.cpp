// A patient whose first name is 300 letters without a space, against the stand-in server: the
// appointment queue's Waiting column keeps every card within the column, each card's time, "Call Next &
// Start" and "Cancel" in sight; the Admit Patient and the billing patient drop-downs keep their width, their
// chosen entry cut with "…" and their pop-ups within their room, the whole name in the tooltip. With
// KELVORA_GRAB_DIR set, pictures of the three are saved there.

#include "core/theme/app_theme.h"
#include "features/hms/providers/hms_provider.h"
#include "features/hms/screens/appointment_queue_screen.h"
#include "features/hms/screens/bed_dialogs.h"
#include "features/hms/screens/bed_map_screen.h"
#include "features/hms/screens/hms_billing_checkout_screen.h"
#include "hms_rig.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/shown.h"
#include "widgets/elided_label.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

const QString kLongFirst = QString(300, QLatin1Char('A'));

// Whether `inner` lies whole inside `outer`, and is shown.
bool within(QWidget* inner, QWidget* outer)
{
    if (!inner || !inner->isVisibleTo(outer))
        return false;
    const QRect r(inner->mapTo(outer, QPoint(0, 0)), inner->size());
    return outer->rect().contains(r);
}

int comboRow(QComboBox* box, const QString& starting)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(starting))
            return i;
    return -1;
}

} // namespace

class TestHmsLongNames : public QObject {
    Q_OBJECT

    HospitalRig rig;
    HmsPatientDto longPatient;

    HmsService& service() { return rig.container->read(hmsServiceProvider); }
    HmsNotifier& hms() { return rig.container->read(hmsProvider); }

    QString bookToday(const QString& patientId)
    {
        CreateAppointmentRequest req;
        req.patientId = patientId;
        req.doctorId = QStringLiteral("doc-1");
        req.scheduledTime = QDateTime::currentDateTime();
        const auto booked = await(service().createAppointment(req));
        return booked.isSuccess() ? booked.data().id : QString();
    }

    // The drop-down keeps its width with the long name in it and chosen: its box fits its window, it asks
    // for no more room than a short name would, the chosen entry and the pop-up stay within their room.
    void checkNamesBox(QComboBox* box, QWidget* window)
    {
        const int row = comboRow(box, kLongFirst);
        QVERIFY2(row >= 0, "the long name is offered");
        box->setCurrentIndex(row);
        settleEvents();
        QVERIFY2(box->sizeHint().width() < 400, qPrintable(QString::number(box->sizeHint().width())));
        QVERIFY2(box->minimumSizeHint().width() < 400, qPrintable(QString::number(box->minimumSizeHint().width())));
        QVERIFY2(within(box, window), qPrintable(QStringLiteral("box %1 wide in a window %2 wide").arg(box->width()).arg(window->width())));
        QCOMPARE(box->toolTip(), box->itemText(row));
        QCOMPARE(box->itemData(row, Qt::ToolTipRole).toString(), box->itemText(row));
        box->showPopup();
        settleEvents();
        QWidget* popup = box->view()->window();
        QVERIFY(popup->isVisible());
        QVERIFY2(popup->width() <= std::max(box->width(), 360), qPrintable(QString::number(popup->width())));
        // Narrowed, the pop-up still opens under its box, not at the screen's left edge.
        const int boxLeft = box->mapToGlobal(QPoint(0, 0)).x();
        QVERIFY2(qAbs(popup->geometry().left() - boxLeft) <= 2,
                 qPrintable(QStringLiteral("pop-up at x %1, its box at x %2").arg(popup->geometry().left()).arg(boxLeft)));
        box->hidePopup();
        settleEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        AppTheme::registerScreenFonts();
        AppTheme::apply(*qApp);
        CreatePatientRequest request;
        request.firstName = kLongFirst;
        request.lastName = QStringLiteral("Long");
        request.dateOfBirth = QDateTime(QDate(1990, 5, 4), QTime(0, 0), Qt::UTC);
        request.phoneNumber = QStringLiteral("98450 12345");
        request.emergencyContactName = QStringLiteral("Mita");
        const auto registered = await(service().registerPatient(request));
        QVERIFY2(registered.isSuccess(), qPrintable(registered.isFailure() ? registered.failure().message : QString()));
        longPatient = registered.data();
        QVERIFY(longPatient.fullName.startsWith(kLongFirst));
    }

    void theQueuesCardsKeepTheColumn()
    {
        const QString longId = bookToday(longPatient.id);
        const QString shortId = bookToday(QStringLiteral("pat-2"));
        QVERIFY(!longId.isEmpty() && !shortId.isEmpty());
        AppointmentQueueScreen queue(hms(), service(), 30s);
        for (const QSize size : {QSize(1280, 800), QSize(1024, 700)}) {
            queue.resize(size);
            QVERIFY(showActive(queue));
            QVERIFY(settleNetwork());
            settleEvents();
            QWidget* longCard = queue.findChild<QWidget*>(QStringLiteral("queueCard_") + longId);
            QWidget* shortCard = queue.findChild<QWidget*>(QStringLiteral("queueCard_") + shortId);
            QVERIFY(longCard && shortCard);
            // The long card is no wider than its neighbour, and every card of the column shows its time
            // and its two buttons.
            QCOMPARE(longCard->width(), shortCard->width());
            QWidget* column = longCard->parentWidget();
            const auto cards = column->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^queueCard_")), Qt::FindDirectChildrenOnly);
            QVERIFY(cards.size() >= 2);
            auto* scroll = qobject_cast<QScrollArea*>(column->parentWidget() ? column->parentWidget()->parentWidget() : nullptr);
            for (QWidget* card : cards) {
                const QString id = card->objectName().mid(QStringLiteral("queueCard_").size());
                if (scroll)
                    QVERIFY2(card->width() <= scroll->viewport()->width(), qPrintable(id));
                QVERIFY2(within(card->findChild<QLabel*>(QStringLiteral("queueCardTime")), card), qPrintable(id));
                for (const QString& button : {QStringLiteral("queueStart_"), QStringLiteral("queueCancel_")}) {
                    auto* b = card->findChild<QPushButton*>(button + id);
                    QVERIFY2(within(b, card), qPrintable(button + id));
                    QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(button + id));
                }
            }
            // The name is cut, its whole text in the tooltip.
            bool cutShown = false;
            for (auto* label : longCard->findChildren<ElidedLabel*>())
                cutShown = cutShown || (label->text().contains(kLongFirst) && label->isCut(label->contentsRect().width()));
            QVERIFY(cutShown);
            saveGrab(queue, QStringLiteral("hms_long_name_queue_%1").arg(size.width()));
        }
    }

    void theAdmissionsPatientListKeepsItsWidth()
    {
        BedMapScreen screen(hms(), service());
        screen.resize(1280, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        std::optional<hms::BedRef> free;
        for (const hms::BedRef& ref : screen.view().flat())
            if (!free && screen.view().state(ref) == hms::BedState::Available)
                free = ref;
        QVERIFY(free);
        screen.act(*free, hms::BedAction::Admit);
        auto* admit = shownTopLevel<AdmitPatientDialog>(QStringLiteral("admitDialog"));
        QVERIFY(admit);
        QVERIFY(settleNetwork());
        settleEvents();
        QVERIFY2(admit->width() <= 1280, qPrintable(QString::number(admit->width())));
        checkNamesBox(admit->patientList(), admit);
        saveGrab(*admit, QStringLiteral("hms_long_name_admit"));
        QVERIFY2(admit->width() <= 1280, qPrintable(QString::number(admit->width())));
        admit->reject();
        settleEvents();
    }

    void theBillingPatientListKeepsItsWidth()
    {
        HmsBillingCheckoutScreen screen(service(), QStringLiteral("CareWell Hospital"),
                                        [](QWidget*, PagedDocument, QString) -> QCoro::Task<Result<SystemPrint>> {
                                            co_return Success{SystemPrint::TurnedDown};
                                        });
        screen.resize(1024, 700);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        auto* box = screen.findChild<QComboBox*>(QStringLiteral("checkoutPatient"));
        QVERIFY(box);
        checkNamesBox(box, &screen);
        saveGrab(screen, QStringLiteral("hms_long_name_checkout"));
        QVERIFY2(screen.minimumSizeHint().width() <= 1024, qPrintable(QString::number(screen.minimumSizeHint().width())));
    }
};

QTEST_MAIN(TestHmsLongNames)
#include "tst_hms_long_names.moc"
