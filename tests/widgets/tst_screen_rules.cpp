// Rules every screen keeps so that none can end the program, checked on the client's sources:
// - No loop of its own under a window that can go: a dialog, menu or event loop run with exec() (or a
//   static dialog function that runs one) lets everything else happen meanwhile, a save's answer, a
//   sign-out, and when that deletes the loop's owner the program ends. Dialogs and menus are opened
//   instead (open(), popup(), askDialog). The print dialog, once such a loop, is shown going with its
//   parent.
// - A part drawn anew is not deleted at once: the widget whose signal asked for it may be inside
//   (clearLater, replaceLater).
// - An icon is a line icon (src/widgets/icons), not a pictograph in a text: the desktop's colour font
//   draws those as coloured pictures of a width of its own.
// A new instance of any fails here.

#include "services/pdf/page_writer.h"
#include "services/pdf/pdf_error.h"
#include "services/pdf_pages.h"
#include "support/await.h"

#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace kelvora;
using kelvora::testing::await;

namespace {

// The system print dialog over parent (Qt Print Support is the PDF module's, not the tests').
QDialog* printDialogOver(QWidget* parent)
{
    for (QDialog* dialog : parent->findChildren<QDialog*>())
        if (dialog->inherits("QPrintDialog"))
            return dialog;
    return nullptr;
}

// Source lines that run a loop of their own: exec() on a dialog, menu, drag or event loop, an event
// loop or processEvents, and the static dialog functions that exec() inside.
const QRegularExpression kLoop(QStringLiteral(
    R"((\.|->)exec\s*\(|\bQEventLoop\b|processEvents\s*\(|QFileDialog::get\w+\s*\(|)"
    R"(QMessageBox::(information|warning|critical|question|about)\s*\(|QInputDialog::get\w+\s*\(|)"
    R"(QColorDialog::getColor|QFontDialog::getFont)"));

// The places allowed one, with the number of such lines, and why nothing can delete the owner there.
const QMap<QString, int>& allowedLoops()
{
    static const QMap<QString, int> allowed{
        // The application's own loop.
        {QStringLiteral("app/startup.cpp"), 1},
        // The credential store is read before the first window and written out after the last.
        {QStringLiteral("modules/keychain/keychain_secret_store.cpp"), 5},
        // The system's open dialog: Qt deletes it with its parent and then answers no file, on which
        // every caller stops.
        {QStringLiteral("widgets/file_picker.cpp"), 2},
        {QStringLiteral("features/settings/widgets/logo_signature_cards.cpp"), 1},
        {QStringLiteral("features/billing/screens/billing_screen.cpp"), 1},
        {QStringLiteral("features/billing/widgets/mobile_customer_block.cpp"), 1},
    };
    return allowed;
}

QString withoutComment(const QString& line)
{
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    return comment < 0 ? line : line.left(comment);
}

// The client's source lines matching `pattern`, counted per file (paths under src/), and where they are.
struct Found {
    QMap<QString, int> perFile;
    QStringList lines;
};

Found sourceLines(const QRegularExpression& pattern)
{
    const QString root = QStringLiteral(KELVORA_TEST_SOURCE_DIR "/../src/");
    Found found;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size());
        // SQLite statements are run with a Connection's exec, not a loop.
        if (relative.startsWith(QLatin1String("services/local_db/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            ++number;
            if (line.trimmed().startsWith(QLatin1String("#include")))
                continue;
            if (pattern.match(withoutComment(line)).hasMatch()) {
                ++found.perFile[relative];
                found.lines << QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(line.trimmed());
            }
        }
    }
    return found;
}

// Pictographs and symbols a colour font may draw as pictures: technical symbols, miscellaneous symbols,
// dingbats, arrows and the pictograph planes.
bool isPictograph(char32_t c)
{
    return (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF)
        || (c >= 0x1F000 && c <= 0x1FAFF);
}

// The string literals of a source line (comment left out), their escapes (\uXXXX, \n, \t) read.
QStringList literalsOf(const QString& line)
{
    QStringList out;
    const QString code = withoutComment(line);
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] != u'"' || (i > 0 && code[i - 1] == u'\''))
            continue;
        QString text;
        qsizetype j = i + 1;
        for (; j < code.size() && code[j] != u'"'; ++j) {
            if (code[j] == u'\\' && j + 1 < code.size()) {
                if (code[j + 1] == u'u' && j + 5 < code.size()) {
                    text += QChar(code.mid(j + 2, 4).toUShort(nullptr, 16));
                    j += 5;
                } else {
                    const QChar escaped = code[++j];
                    text += escaped == u'n' ? QChar(u'\n') : escaped == u't' ? QChar(u'\t') : escaped;
                }
                continue;
            }
            text += code[j];
        }
        out << text;
        i = j;
    }
    return out;
}

bool holdsPictograph(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (isPictograph(c))
            return true;
    return false;
}

// Lines that write to the log, which no one sees on a screen.
const QRegularExpression kLogLine(QStringLiteral(R"(\bq(Debug|Info|Warning|Critical)\s*\(|\blog\s*\()"));

PagedDocument onePageDocument()
{
    return {PageFormat::a5Landscape(10), QStringLiteral("Receipt"), [](PdfPageWriter& writer) {
                writer.beginPage().drawText(100, 100, QStringLiteral("Receipt"));
            }};
}

} // namespace

class TestScreenRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noLoopOutsideTheAllowedPlaces()
    {
        const Found found = sourceLines(kLoop);
        QVERIFY2(found.perFile.contains(QStringLiteral("app/startup.cpp")), "the sources were not found");
        // A new one: open the dialog or menu instead (open(), popup(), co_await askDialog); a place that
        // no longer has one leaves the table.
        QVERIFY2(found.perFile == allowedLoops(), qPrintable(found.lines.join(u'\n')));
    }

    // Widgets taken out of a layout or a scroll area that is drawn anew are deleted later, never at once.
    void noPartDeletedAtOnceWhenDrawnAnew()
    {
        const Found found = sourceLines(QRegularExpression(
            QStringLiteral(R"(delete\s+[\w>.\-]*(->|\.)widget\(\)|delete\s+[\w>.\-]*takeWidget\(\))")));
        QVERIFY2(found.lines.isEmpty(), qPrintable(QStringLiteral("use clearLater or replaceLater:\n") + found.lines.join(u'\n')));
    }

    // A screen's buttons look disabled the theme's way (AppTheme::disabledButtonRules and
    // disabledUnfilledButtonRules): a disabled rule of a screen's own drew filled buttons in a lighter teal
    // that read as pressable. The few left draw something other than a plain button.
    void disabledButtonsTakeTheThemesRule()
    {
        const Found found = sourceLines(QRegularExpression(QStringLiteral(R"(QPushButton[#\w]*:disabled)")));
        const QMap<QString, int> allowed{
            {QStringLiteral("core/theme/app_theme.cpp"), 2},
            // A cart line's -/+ steppers: the stepper's own grey.
            {QStringLiteral("features/billing/widgets/billing_cart_item_widget.cpp"), 1},
            // Outlined in white on the teal bar of the bulk edit page.
            {QStringLiteral("features/inventory/screens/bulk_edit_screen.cpp"), 1},
            // The purchase header's date buttons are drawn as fields, greyed as a disabled field is.
            {QStringLiteral("features/purchase/widgets/purchase_header_card.cpp"), 1},
            // The sign-in button is disabled only while its spinner turns, and keeps its teal meanwhile.
            {QStringLiteral("screens/auth/auth_form_parts.cpp"), 1},
        };
        QVERIFY2(found.perFile == allowed, qPrintable(found.lines.join(u'\n')));
    }

    // Colours in style sheets and painters are named from the theme (AppColors, css_colors.h), not written
    // out again on a screen, as "#RRGGBB" or as QColor(0x.., 0x.., 0x..) (a constant of its own too). A
    // painter takes the AppColors constant, not QColor(CSS_...) read from the text when it runs.
    void coloursComeFromTheTheme()
    {
        const Found found = sourceLines(QRegularExpression(
            QStringLiteral(R"(#[0-9A-Fa-f]{6}(?![0-9A-Za-z_])|\bQColor\b[\s&]*\w*\s*[({]\s*0x)")));
        QStringList outside;
        for (const QString& line : found.lines)
            if (!line.startsWith(QLatin1String("core/theme/")))
                outside << line;
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));

        QFile palette(QStringLiteral(KELVORA_TEST_SOURCE_DIR "/../src/core/theme/app_colors.h"));
        QVERIFY(palette.open(QIODevice::ReadOnly));
        QSet<QString> named; // the texts AppColors has a constant of
        const QRegularExpression constant(QStringLiteral(R"(fromText\((CSS_\w+)\))"));
        for (auto it = constant.globalMatch(QString::fromUtf8(palette.readAll())); it.hasNext();)
            named << it.next().captured(1);
        QVERIFY2(named.contains(QStringLiteral("CSS_PRIMARY")), "the palette was not read");
        const QRegularExpression read(QStringLiteral(R"(\bQColor\s*\(\s*(CSS_\w+)\s*\))"));
        QStringList unnamed;
        for (const QString& line : sourceLines(read).lines)
            if (!line.startsWith(QLatin1String("core/theme/")))
                for (auto it = read.globalMatch(line); it.hasNext();)
                    if (named.contains(it.next().captured(1))) {
                        unnamed << line;
                        break;
                    }
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("use the AppColors constant:\n") + unnamed.join(u'\n')));
    }

    // Icons are drawn from the line icon sets, never put in a text as a pictograph. The texts below carry
    // theirs as part of the message, word for word, and stay as they are.
    void iconsAreLineIconsNotPictographs()
    {
        const QMap<QString, QStringList> allowed{
            // Messages of the invoice list's sync, with their signs.
            {QStringLiteral("features/invoices/widgets/sync_details_dialog.cpp"), {QStringLiteral("💡 Options to resolve:\n")}},
            {QStringLiteral("features/invoices/widgets/invoice_sync_actions.cpp"),
             {QStringLiteral("✅ Invoice "), QStringLiteral("🔄 Syncing inventory and refreshing..."),
              QStringLiteral("🔄 Syncing %1 offline invoice(s) and inventory..."), QStringLiteral("⚠️ Partial Sync: %1 invoice(s) still pending."),
              QStringLiteral("✅ Sync Complete: All data is up to date."), QStringLiteral("❌ Error: "),
              QStringLiteral("✅ Cloud invoices downloaded successfully!")}},
            // The updater's status line and the window title while an update waits; the title is read
            // back by the tick in the status.
            {QStringLiteral("features/updates/providers/velopack_update_provider.cpp"), {QStringLiteral("Up to date ✓")}},
            {QStringLiteral("features/updates/widgets/update_window_hooks.cpp"),
             {QStringLiteral("Kelvora — ⬆ Update ready, restart to apply"), QStringLiteral("✓")}},
            // The counters' message once a prescription is stored.
            {QStringLiteral("features/billing/widgets/mobile_customer_block.cpp"), {QStringLiteral("Prescription attached ✓")}},
            {QStringLiteral("features/billing/widgets/billing_customer_area.cpp"), {QStringLiteral("Prescription attached ✓")}},
            // The statements' balance lines.
            {QStringLiteral("features/accounting/screens/trial_balance_screen.cpp"),
             {QStringLiteral("✅ Trial Balance is Balanced"), QStringLiteral("❌ Trial Balance is Unbalanced")}},
            {QStringLiteral("features/accounting/screens/balance_sheet_screen.cpp"), {QStringLiteral("✅ Balanced"), QStringLiteral("❌ Unbalanced")}},
            // A challan's scan stages and reconciliation: the stage texts, the status signs before a
            // status's name, and the closing message.
            {QStringLiteral("features/challans/providers/bulk_reconcile_scan.cpp"),
             {QStringLiteral(": Done ✓"), QStringLiteral("✅ Extracted %1 items from %2 bills (%3% avg confidence)")}},
            {QStringLiteral("features/challans/providers/reconcile_provider.cpp"), {QStringLiteral("✅ Extracted %1 items (%2% confidence)")}},
            {QStringLiteral("features/challans/screens/bulk_reconcile_screen.cpp"), {QStringLiteral("✅ All %1 challans reconciled successfully!")}},
            {QStringLiteral("features/challans/screens/incoming_challan_list_screen.cpp"), {QStringLiteral("✅"), QStringLiteral("⚠️")}},
            {QStringLiteral("features/challans/widgets/reconcile_parts.cpp"),
             {QStringLiteral("✅"), QStringLiteral("⚠️"), QStringLiteral("❌"), QStringLiteral("🆕")}},
            // The return's warning before it is confirmed.
            {QStringLiteral("features/returns/widgets/return_confirm_dialog.cpp"),
             {QStringLiteral("⚠️ This action will reverse stock and create a credit note.")}},
            // A bill read with low confidence.
            {QStringLiteral("features/purchase/providers/purchase_scan_steps.cpp"),
             {QStringLiteral("⚠ Low confidence (%1%) — extracted %2 items via %3. Please review ALL fields carefully before saving.")}},
            // The reports' card titles and the settled credit line.
            {QStringLiteral("features/reports/screens/reports_overview.cpp"), {QStringLiteral("🔥 Top Selling Medicines"), QStringLiteral("all settled ✓")}},
            {QStringLiteral("features/reports/screens/reports_pnl.cpp"), {QStringLiteral("🏆 Top Profitable"), QStringLiteral("⚠️ Least Profitable")}},
            // Not yet an icon: the completed consultations' tick, a tag of the shared table (its tags are
            // texts).
            {QStringLiteral("features/hms/screens/doctor_desk_hub_screen.cpp"), {QStringLiteral("✓")}},
        };
        const QString root = QStringLiteral(KELVORA_TEST_SOURCE_DIR "/../src/");
        QMap<QString, QStringList> found;
        QMap<QString, QStringList> where; // per file, the lines
        QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            int number = 0;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                ++number;
                if (kLogLine.match(line).hasMatch())
                    continue;
                for (const QString& literal : literalsOf(line)) {
                    if (!holdsPictograph(literal))
                        continue;
                    found[path.mid(root.size())] << literal;
                    where[path.mid(root.size())] << QStringLiteral("%1:%2: %3").arg(path.mid(root.size())).arg(number).arg(line.trimmed());
                }
            }
        }
        QVERIFY2(found.contains(QStringLiteral("features/challans/widgets/reconcile_parts.cpp")), "the sources were not found");
        // A new one: draw its icon (shellIcon on the button, shellIconPixmap on a label); a text that is
        // gone leaves the table.
        QStringList differing;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (allowed.value(it.key()) != it.value())
                differing << where.value(it.key());
        for (auto it = allowed.cbegin(); it != allowed.cend(); ++it)
            if (!found.contains(it.key()))
                differing << it.key() + QStringLiteral(": listed, no longer found");
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(u'\n')));
    }

    // The print dialog is opened over its parent and awaited; the parent closing under it (a sign-out)
    // takes the dialog with it, and the wait ends as turned down.
    void printDialogGoesWithItsParent()
    {
        auto* parent = new QWidget;
        parent->resize(400, 300);
        parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(parent));
        QCoro::Task<Result<SystemPrint>> printing = printWithDialog(parent, onePageDocument(), QStringLiteral("Receipt 1"));
        QTRY_VERIFY(printDialogOver(parent));
        const QPointer<QDialog> dialog = printDialogOver(parent);
        QTRY_VERIFY(dialog->isVisible());
        delete parent;
        QVERIFY(!dialog);
        const Result<SystemPrint> printed = await(std::move(printing));
        QVERIFY(printed.isSuccess());
        QCOMPARE(printed.data(), SystemPrint::TurnedDown);
    }

    void printDialogTurnedDown()
    {
        QWidget parent;
        parent.show();
        QCoro::Task<Result<SystemPrint>> printing = printWithDialog(&parent, onePageDocument(), QStringLiteral("Receipt 2"));
        QTRY_VERIFY(printDialogOver(&parent));
        QDialog* dialog = printDialogOver(&parent);
        dialog->reject();
        const Result<SystemPrint> printed = await(std::move(printing));
        QVERIFY(printed.isSuccess());
        QCOMPARE(printed.data(), SystemPrint::TurnedDown);
        QTRY_VERIFY(!printDialogOver(&parent)); // deleted once closed
    }

    void unreadableDocumentFails()
    {
        QWidget parent;
        const PagedDocument broken{PageFormat::a5Landscape(10), QStringLiteral("Receipt"),
                                   [](PdfPageWriter&) { throw PdfError(QStringLiteral("The value of \"total\" is not a number")); }};
        const Result<SystemPrint> printed = await(printWithDialog(&parent, broken, QStringLiteral("Receipt 3")));
        QVERIFY(printed.isFailure());
        QCOMPARE(printed.failure().message, QStringLiteral("The value of \"total\" is not a number"));
        QVERIFY(!printDialogOver(&parent));
    }
};

QTEST_MAIN(TestScreenRules)
#include "tst_screen_rules.moc"
