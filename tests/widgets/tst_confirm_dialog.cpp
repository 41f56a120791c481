/*
 * Tests a yes/no question dialog through its two entries, the awaited ask() and the callback form
 * launch(), with clicks and keys and with answers set ahead. The tests all ask the same question,
 * and its objectName is how they find the dialog under its parent and, with a suffix, its buttons.
 * An answer given on a shown dialog arrives later through the event loop, so those checks poll
 * instead of reading the result at once.
 */
#include "widgets/confirm_dialog.h"
#include "support/await.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kelvora;
using kelvora::testing::await;

namespace {

ConfirmText deleteQuestion()
{
    ConfirmText text;
    text.title = QStringLiteral("Delete Staff");
    text.message = QStringLiteral("Delete \"Asha\"? This cannot be undone.");
    text.confirmLabel = QStringLiteral("Delete");
    text.objectName = QStringLiteral("deleteStaffConfirm");
    return text;
}

// Null also for a dialog that exists but is hidden. Where a test needs the dialog destroyed, it
// uses a plain findChild() instead.
ConfirmDialog* openQuestion(QWidget* parent)
{
    auto* dialog = parent->findChild<ConfirmDialog*>(QStringLiteral("deleteStaffConfirm"));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

} // namespace

class TestConfirmDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void askReturnsTheButtonThatClosedIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << QStringLiteral("confirm") << true;
        QTest::newRow("cancel") << QStringLiteral("cancel") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
        // Return pressed without choosing a button must not confirm a deletion.
        QTest::newRow("enter keeps things") << QStringLiteral("enter") << false;
    }

    void askReturnsTheButtonThatClosedIt()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        QWidget parent;
        parent.show();
        std::optional<bool> answer;
        // The coroutine reaches its captures through the lambda object when it resumes, so the
        // lambda has to be a named local that outlives the wait, not a temporary.
        auto run = [&]() -> QCoro::Task<void> { answer = co_await ConfirmDialog::ask(deleteQuestion(), &parent); };
        QCoro::Task<void> task = run();
        QTRY_VERIFY(openQuestion(&parent));
        ConfirmDialog* dialog = openQuestion(&parent);
        QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("Delete \"Asha\"? This cannot be undone."));
        // deleteQuestion() sets no text for this button, so the label is the dialog's default.
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("deleteStaffConfirmCancel"))->text(),
                 QStringLiteral("Cancel"));
        if (how == QLatin1String("confirm"))
            dialog->findChild<QPushButton*>(QStringLiteral("deleteStaffConfirmConfirm"))->click();
        else if (how == QLatin1String("cancel"))
            dialog->findChild<QPushButton*>(QStringLiteral("deleteStaffConfirmCancel"))->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::keyClick(dialog, Qt::Key_Return);
        // The answer arrives after the dialog has gone, never inside its closing.
        QVERIFY(!answer);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, expected);
        QTRY_VERIFY(!parent.findChild<ConfirmDialog*>());
    }

    void aQuestionClosedWithItsPageIsANo()
    {
        // On the heap, so that the test can destroy the page, and the dialog with it, while the
        // coroutine is still waiting.
        auto parent = std::make_unique<QWidget>();
        parent->show();
        std::optional<bool> answer;
        auto run = [&]() -> QCoro::Task<void> {
            answer = co_await ConfirmDialog::ask(deleteQuestion(), parent.get());
        };
        QCoro::Task<void> task = run();
        QTRY_VERIFY(openQuestion(parent.get()));
        parent.reset();
        // The optional tells "answered no" from "never answered": a caller left waiting would keep
        // it empty and time out here.
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, false);
    }

    void launchRunsTheActionOnlyWhenConfirmed()
    {
        QWidget parent;
        parent.show();
        int runs = 0;
        bool dialogHiddenWhenRun = false;
        for (const char* button : {"deleteStaffConfirmCancel", "deleteStaffConfirmConfirm"}) {
            ConfirmDialog* dialog = ConfirmDialog::launch(
                deleteQuestion(),
                [&] {
                    ++runs;
                    // Read inside the action, because after the loop's wait the dialog is gone in
                    // either case.
                    dialogHiddenWhenRun = !openQuestion(&parent);
                },
                &parent);
            QVERIFY(dialog);
            QTRY_VERIFY(openQuestion(&parent));
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            // Both rounds use the same object name, so the first dialog must be deleted before the
            // next lookup.
            QTRY_VERIFY(!parent.findChild<ConfirmDialog*>());
        }
        QCOMPARE(runs, 1);
        QVERIFY(dialogHiddenWhenRun);
    }

    void testsCanAnswerAhead()
    {
        QWidget parent;
        ConfirmDialog::setNextAnswer(true);
        QCOMPARE(await(ConfirmDialog::ask(deleteQuestion(), &parent)), true);
        ConfirmDialog::setNextAnswer(false);
        int runs = 0;
        // With an answer waiting there is no dialog to return, and a confirmed action has run by
        // the time launch() returns: runs is compared with no event loop in between.
        QCOMPARE(ConfirmDialog::launch(deleteQuestion(), [&] { ++runs; }, &parent), nullptr);
        QCOMPARE(runs, 0);
        ConfirmDialog::setNextAnswer(true);
        QCOMPARE(ConfirmDialog::launch(deleteQuestion(), [&] { ++runs; }, &parent), nullptr);
        QCOMPARE(runs, 1);
        // One answer answers one question: the next one opens a dialog.
        QVERIFY(ConfirmDialog::launch(deleteQuestion(), {}, &parent));
        QVERIFY(parent.findChild<ConfirmDialog*>());
    }
};

QTEST_MAIN(TestConfirmDialog)
#include "tst_confirm_dialog.moc"
