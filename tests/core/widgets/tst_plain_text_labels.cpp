// Labels show server and user text as its characters: markup in a name is neither laid out nor loaded
// (a picture of /dev/zero, tables nested hundreds deep), a label that asks for rich text keeps it, and a
// yes/no question names a customer as typed.

#include "widgets/confirm_dialog.h"
#include "support/shown.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

using namespace kelvora;

namespace {

QString nestedTables(int depth)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<table><tr><td>");
    return text + QStringLiteral("Store");
}

} // namespace

class TestPlainTextLabels : public QObject {
    Q_OBJECT
private slots:
    void markupInATextIsShownAsItsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold name") << QStringLiteral("<b>Ravi</b> Kumar");
        QTest::newRow("a picture of an endless file") << QStringLiteral("<img src=\"/dev/zero\">");
        QTest::newRow("tables nested 60 deep") << nestedTables(60);
        QTest::newRow("a made-up question") << QStringLiteral("Asha<br><br><b>Delete all invoices?</b>");
    }
    void markupInATextIsShownAsItsCharacters()
    {
        QFETCH(QString, text);
        QWidget window;
        auto* made = new QLabel(text, &window);          // text given before it is shown
        auto* later = new QLabel(&window);
        later->setWordWrap(true);
        later->move(0, 40);
        QElapsedTimer took;
        took.start();
        window.resize(400, 200);
        window.show();
        later->setText(text);                            // and after
        (void)later->heightForWidth(300);
        QCoreApplication::processEvents();
        QVERIFY2(took.elapsed() < 5000, "laying out the text took seconds");
        for (QLabel* label : {made, later}) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), text);
        }
        // Its width is that of the characters, not of a laid-out page.
        QCOMPARE(made->sizeHint().width() >= made->fontMetrics().horizontalAdvance(text), true);
    }

    void aLabelThatAsksForRichTextKeepsIt()
    {
        QWidget window;
        auto* rich = new QLabel(QStringLiteral("Patient: <b>%1</b>").arg(QStringLiteral("<i>x</i>").toHtmlEscaped()), &window);
        rich->setTextFormat(Qt::RichText);
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(rich->textFormat(), Qt::RichText);
        QVERIFY(rich->sizeHint().width() < rich->fontMetrics().horizontalAdvance(rich->text()));
    }

    void aQuestionNamesTheCustomerAsTyped()
    {
        ConfirmText text;
        text.title = QStringLiteral("Delete <b>Asha</b>?");
        text.message = QStringLiteral("Delete customer <img src=\"/dev/zero\">Asha<br><b>and all invoices</b>?");
        text.confirmLabel = QStringLiteral("Delete");
        ConfirmDialog dialog(text);
        dialog.show();
        QCoreApplication::processEvents();
        QCOMPARE(dialog.messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.messageLabel()->text(), text.message);
        for (QLabel* label : dialog.findChildren<QLabel*>())
            QVERIFY2(label->textFormat() != Qt::AutoText, qPrintable(label->objectName()));
    }
};

QTEST_MAIN(TestPlainTextLabels)
#include "tst_plain_text_labels.moc"
