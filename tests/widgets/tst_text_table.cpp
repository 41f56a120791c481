// The shared text table's cell backgrounds: a shaded row keeps its shade through the model whether its
// rows are given, made when asked for or shown in another order, and the view paints it, except where
// the row is selected, which shows the selection colour as every other row does. Enter on a row takes
// its first action, but never a button that records something, which only a click chooses. Its tags and
// second lines are drawn in fonts derived from the view's, which is sized in pixels as every style is.
// Fitted columns show codes, dates, amounts and buttons whole at any width, the name giving way. Icon
// buttons are chosen by a click and by Enter as labelled ones are, are named by their tooltips and to a
// screen reader, and take a column no wider than their icons. A cell is painted once for its looks and
// then copied: every change of a cell's looks at the same size paints it anew. Its scroll bar, painted in
// strips, looks as Qt's own bar in every position, on the window and in a picture of it. The table paints
// its ground around the cells itself, as Qt would have painted it under them, and measures its columns as
// Qt does, keeping each row's widths with the row.

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/strip_painted_scroll_bar.h"
#include "widgets/text_table.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMap>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolTip>

using namespace kelvora;

namespace {

const QColor kShade(0xFA, 0xFA, 0xD2);

std::vector<TableRow> rowsWithTotals()
{
    return {{TableCell::plain(QStringLiteral("b")), TableCell::plain(QStringLiteral("2"))},
            {TableCell::plain(QStringLiteral("a")), TableCell::plain(QStringLiteral("1"))},
            shadeRow({TableCell::strong(QStringLiteral("TOTAL")), TableCell::strong(QStringLiteral("3"))}, kShade)};
}

// The background each shown row's cells carry, as the delegate reads them ("-" for none); one text a row.
QStringList grounds(const TextTableModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QString row = model.cell(r, 0).text + QLatin1Char(':');
        for (int c = 0; c < model.columnCount(); ++c) {
            const QColor ground = model.index(r, c).data(TextTableModel::cellRole).value<TableCell>().background;
            row += QLatin1Char(' ') + (ground.isValid() ? ground.name() : QStringLiteral("-"));
            if (model.index(r, c).data(Qt::BackgroundRole).value<QColor>() != ground)
                row += QStringLiteral("(role differs)");
        }
        out << row;
    }
    return out;
}

// Counts Qt's warnings of a font given a size of 0 or less while it lives (passing every message on).
class FontSizeWarnings {
public:
    FontSizeWarnings() { s_previous = qInstallMessageHandler(&FontSizeWarnings::handle); }
    ~FontSizeWarnings() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QLatin1String("Point size <= 0")) || message.contains(QLatin1String("Pixel size <= 0")))
            ++s_count;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline int s_count = 0;
};

} // namespace

class TextTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A column sized to its contents holds a row's buttons and a status tag whole (the last button was
    // cut to "De" beside a stretched name column).
    void columnsSizedToContentsHoldButtonsAndTags()
    {
        TextTableModel model({QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Actions")});
        model.setRows({{TableCell::plain(QStringLiteral("Complete Blood Count")), TableCell::tag(QStringLiteral("Active"), AppColors::success),
                        TableCell::buttons({QStringLiteral("Edit"), QStringLiteral("Deactivate")})}});
        TextTableView view;
        view.setModel(&model);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view.horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        view.resize(600, 200);
        QVERIFY(testing::showActive(view));
        const QRect buttonsCell = view.visualRect(model.index(0, 2));
        const std::vector<QRect> rects = TextTableView::actionRects(buttonsCell, view.font(), {QStringLiteral("Edit"), QStringLiteral("Deactivate")});
        QVERIFY2(rects.back().right() < buttonsCell.right(), qPrintable(QStringLiteral("%1 of %2").arg(rects.back().right()).arg(buttonsCell.right())));
        QFont bold = view.font();
        bold.setWeight(QFont::DemiBold);
        const QRect tagCell = view.visualRect(model.index(0, 1));
        QVERIFY(8 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Active")) + 20 <= tagCell.width());
    }

    // A list of invoices whose patient's name gives way: at each width every other column shows what it
    // holds whole and every header its label (the check paints the table and looks at every text: the
    // name's label takes two lines rather than being cut), and the name takes what is over; a table too
    // narrow for that scrolls sideways. A longer number in new rows widens its column.
    void fittedColumnsShowNumbersWholeAndTheNameGivesWay_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("roomy") << 1000 << false;
        QTest::newRow("narrow: the name is cut") << 620 << false;
        QTest::newRow("too narrow: scrolls") << 300 << true;
    }
    void fittedColumnsShowNumbersWholeAndTheNameGivesWay()
    {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        TextTableModel model({QStringLiteral("Invoice #"), QStringLiteral("Date"), QStringLiteral("Patient Full Name"), QStringLiteral("Amount"),
                              QStringLiteral("Actions")});
        const auto row = [](const QString& number) {
            return TableRow{TableCell::plain(number), TableCell::plain(QStringLiteral("2026-12-19")),
                            TableCell::strong(QStringLiteral("Venkatanarasimha Raghavendra Subramaniam Iyengar")),
                            TableCell::plain(QStringLiteral("₹12,41,500.00")), TableCell::buttons({QStringLiteral("View"), QStringLiteral("Print")})};
        };
        model.setRows({row(QStringLiteral("HINV-000001")), row(QStringLiteral("HINV-000002"))});
        TextTableView view;
        view.setObjectName(QStringLiteral("invoices"));
        view.setModel(&model);
        view.fitColumns({2});
        view.resize(width, 240);
        QVERIFY(testing::showActive(view));
        QHeaderView* header = view.horizontalHeader();
        const auto checkFit = [&] {
            const QStringList cut = testing::clippedTexts(&view);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            // The label on two lines where the name's column is narrower than its one line.
            const int spacing = QFontMetrics(header->font()).lineSpacing();
            QCOMPARE(header->height() > 2 * 8 + spacing * 3 / 2, header->sectionSize(2) < header->sectionSizeHint(2));
            QCOMPARE(header->length() > view.viewport()->width(), scrolls);
            if (!scrolls)
                QCOMPARE(header->length(), view.viewport()->width()); // the name takes what is over, to the edge
        };
        checkFit();
        const int numberWidth = header->sectionSize(0);
        model.setRows({row(QStringLiteral("HINV-M-2026-000001")), row(QStringLiteral("HINV-000002"))});
        QVERIFY(header->sectionSize(0) > numberWidth);
        checkFit();
    }

    void shadeStaysWithItsRow()
    {
        TextTableModel model({QStringLiteral("Name"), QStringLiteral("Amount")});
        const QStringList given{"b: - -", "a: - -", "TOTAL: #fafad2 #fafad2"};
        model.setRows(rowsWithTotals());
        QCOMPARE(grounds(model), given);
        model.setOrder({2, 1, 0});
        QCOMPARE(grounds(model), (QStringList{"TOTAL: #fafad2 #fafad2", "a: - -", "b: - -"}));
        const std::vector<TableRow> made = rowsWithTotals();
        model.setRowMaker(3, [made](int row) { return made[size_t(row)]; });
        QCOMPARE(grounds(model), given);
    }

    void selectionShowsOverTheShade()
    {
        TextTableModel model({QStringLiteral("Name"), QStringLiteral("Amount")});
        model.setRows(rowsWithTotals());
        TextTableView view;
        view.setModel(&model);
        view.resize(400, 300);
        QVERIFY(testing::showActive(view));
        // A point of the cell's padding, left of its text.
        const auto painted = [&](int row) {
            const QRect cell = view.visualRect(model.index(row, 1));
            return view.viewport()->grab().toImage().pixelColor(cell.left() + 3, cell.center().y());
        };
        QCOMPARE(painted(0), AppColors::white);
        QCOMPARE(painted(2), kShade);
        view.selectRow(2);
        QCOMPARE(painted(2), AppColors::highlight);
        view.selectRow(0);
        QCOMPARE(painted(0), AppColors::highlight);
        QCOMPARE(painted(2), kShade);
    }

    // A row changed in one of its looks, its cells keeping their sizes: the view shows the new look,
    // as painted afresh with nothing kept, and not the copy of the old one.
    void changedCellsArePaintedAnew_data()
    {
        QTest::addColumn<int>("change");
        const char* names[] = {"text", "colour", "bold", "tag", "tag colour", "background", "second line",
                               "right aligned", "button label", "icon colour", "selection", "second line struck"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void changedCellsArePaintedAnew()
    {
        QFETCH(int, change);
        const auto row = [change](int changed) {
            TableCell text = TableCell::plain(QStringLiteral("Paracetamol"));
            if (change == 11)
                text.detail = QStringLiteral("MRP: ₹12.50"); // the same lines, only struck through or not
            TableCell tag = TableCell::tag(QStringLiteral("Active"), AppColors::success);
            TableCell buttons = TableCell::buttons({QStringLiteral("View"), QStringLiteral("Edit")});
            TableCell icons = TableCell::iconButtons({{QStringLiteral("eye"), QStringLiteral("View"), {}}});
            switch (changed) {
            case 0: text.text = QStringLiteral("Paracetamal"); break;
            case 1: text.colour = AppColors::error; break;
            case 2: text.bold = true; break;
            case 3: tag.chip = false; break;
            case 4: tag.colour = AppColors::warning; break;
            case 5: text.background = kShade; break;
            case 6: text.detail = QStringLiteral("500 mg"); break;
            case 7: text.alignRight = true; break;
            case 8: buttons.actions = {QStringLiteral("Vuew"), QStringLiteral("Edit")}; break;
            case 9: icons.icons.front().colour = AppColors::error; break;
            case 11: text.detailStruck = true; break;
            default: break;
            }
            return TableRow{text, tag, buttons, icons};
        };
        TextTableModel model({QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Actions"), QStringLiteral("Open")});
        model.setRows({row(-1), row(-1)});
        TextTableView view;
        view.setModel(&model);
        view.resize(640, 200);
        for (int c = 0; c < 4; ++c)
            view.horizontalHeader()->resizeSection(c, 150);
        QVERIFY(testing::showActive(view));
        const QImage before = view.viewport()->grab().toImage();
        QCOMPARE(view.viewport()->grab().toImage(), before); // the copies, as first painted
        if (change == 10)
            view.selectRow(0);
        else
            model.setRows({row(change), row(-1)});
        const QImage after = view.viewport()->grab().toImage();
        QVERIFY(after != before);
        QPixmapCache::clear();
        QCOMPARE(after, view.viewport()->grab().toImage());
    }

    // The table paints its own ground, around the cells only: the same pixels as where Qt fills the
    // whole viewport first (a reference table whose ground is a pattern, which Qt paints itself), on
    // a picture of nothing but magenta, so that a pixel left unpainted shows.
    void groundAroundTheCellsAsQtPaintsIt_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("scrolledTo");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("otherDelegate");
        QTest::addColumn<QRect>("part");
        QTest::newRow("a few rows, room below and beside") << 3 << 0 << false << false << QRect();
        QTest::newRow("no rows") << 0 << 0 << false << false << QRect();
        QTest::newRow("scrolled into the room after the last row") << 40 << 38 << false << false << QRect();
        QTest::newRow("scrolled to between two rows") << 40 << 7 << false << false << QRect();
        QTest::newRow("right to left") << 3 << 0 << true << false << QRect();
        QTest::newRow("a column of another delegate") << 3 << 0 << false << true << QRect();
        QTest::newRow("a part repainted") << 3 << 0 << false << false << QRect(150, 20, 280, 200);
    }
    void groundAroundTheCellsAsQtPaintsIt()
    {
        QFETCH(int, rows);
        QFETCH(int, scrolledTo);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, otherDelegate);
        QFETCH(QRect, part);
        std::vector<TableRow> given;
        for (int r = 0; r < rows; ++r) {
            TableRow row{TableCell::plain(QStringLiteral("Row %1").arg(r)), TableCell::strong(QStringLiteral("12.50")),
                         TableCell::buttons({QStringLiteral("View")})};
            if (r == 1) // a see-through shade, over the table's ground
                row = shadeRow(std::move(row), QColor(255, 0, 0, 60));
            given.push_back(std::move(row));
        }
        TextTableModel model({QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Actions")});
        model.setRows(std::move(given));
        const auto picture = [&](bool patternedGround) {
            TextTableView view;
            view.setModel(&model);
            view.setEndSpace(90);
            view.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            if (otherDelegate)
                view.setItemDelegateForColumn(1, new QStyledItemDelegate(&view));
            if (patternedGround) {
                QPixmap white(8, 8);
                white.fill(AppColors::white);
                QPalette palette = view.viewport()->palette();
                palette.setBrush(QPalette::Base, QBrush(white));
                view.viewport()->setPalette(palette);
            }
            view.resize(520, 300);
            for (int c = 0; c < 3; ++c)
                view.horizontalHeader()->resizeSection(c, 120);
            if (!testing::showActive(view))
                return QImage();
            if (rows > 1)
                view.selectRow(2);
            view.verticalScrollBar()->setValue(scrolledTo * 40 + (scrolledTo == 7 ? 17 : 0));
            QImage shown;
            for (int round = 0; round < 2; ++round) { // the second as the ground is painted from then on
                QPixmap into(view.viewport()->size());
                into.fill(Qt::magenta);
                view.viewport()->render(&into, QPoint(), part.isNull() ? QRegion() : QRegion(part), QWidget::DrawChildren);
                shown = into.toImage();
            }
            // Painted around the cells here, or by Qt under all of the viewport for the pattern.
            return view.viewport()->testAttribute(Qt::WA_OpaquePaintEvent) != patternedGround ? shown : QImage();
        };
        const QImage shown = picture(false);
        const QImage reference = picture(true);
        QVERIFY(!shown.isNull() && !reference.isNull());
        QCOMPARE(shown, reference);
    }

    // The same bar as Qt paints it, pixel for pixel: tall enough for many strips or for one, a region of
    // it repainted, handle at either end or between, disabled, sideways.
    void scrollBarLooksAsQtPaintsIt_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QRect>("repainted");
        const QRect all;
        QTest::newRow("tall, at the top") << QSize(16, 765) << 400000 << 0 << true << all;
        QTest::newRow("tall, in the middle") << QSize(16, 765) << 400000 << 200000 << true << all;
        QTest::newRow("tall, at the end") << QSize(16, 765) << 400000 << 400000 << true << all;
        QTest::newRow("a long handle") << QSize(16, 765) << 40 << 17 << true << all;
        QTest::newRow("strips and a part strip") << QSize(14, 3 * StripPaintedScrollBar::kStripHeight + 5) << 900 << 450
                                                 << true << all;
        QTest::newRow("one strip") << QSize(16, StripPaintedScrollBar::kStripHeight) << 900 << 450 << true << all;
        QTest::newRow("disabled") << QSize(16, 500) << 900 << 300 << false << all;
        QTest::newRow("a region repainted") << QSize(16, 765) << 400000 << 123456 << true << QRect(0, 101, 16, 300);
        QTest::newRow("sideways") << QSize(900, 16) << 5000 << 1200 << true << all;
    }
    void scrollBarLooksAsQtPaintsIt()
    {
        QFETCH(QSize, size);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        QFETCH(QRect, repainted);
        const Qt::Orientation way = size.width() > size.height() ? Qt::Horizontal : Qt::Vertical;
        // Both bars away from the window's corner, where the pointer rests (a hovered button looks lit).
        QWidget window;
        const int margin = 20;
        window.resize(way == Qt::Vertical ? 2 * size.width() + 3 * margin : size.width() + 2 * margin,
                      way == Qt::Vertical ? size.height() + 2 * margin : 2 * size.height() + 3 * margin);
        QScrollBar plain(way, &window);
        StripPaintedScrollBar strips(way, &window);
        for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&strips)}) {
            bar->setRange(0, maximum);
            bar->setPageStep(std::max(1, maximum / 50));
            bar->setValue(value);
            bar->setEnabled(enabled);
            bar->resize(size);
        }
        plain.move(margin, margin);
        strips.move(way == Qt::Vertical ? QPoint(size.width() + 2 * margin, margin) : QPoint(margin, size.height() + 2 * margin));
        // In a picture of the bar.
        const QRect part = repainted.isNull() ? QRect(QPoint(), size) : repainted;
        const auto picture = [&part](QWidget& bar) {
            return bar.grab(part).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        QCOMPARE(picture(strips), picture(plain));
        // On the window, through its backing store.
        QVERIFY(testing::showActive(window));
        if (!repainted.isNull()) {
            plain.repaint(repainted);
            strips.repaint(repainted);
        }
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        const qreal ratio = shown.devicePixelRatio();
        const auto on = [&](const QWidget& bar) {
            return shown.copy(QRect((bar.pos() * ratio), size * ratio));
        };
        QCOMPARE(on(strips), on(plain));
    }

    void tagsAndSecondLinesInAPixelFont()
    {
        TextTableModel model({QStringLiteral("Name"), QStringLiteral("Status")});
        TableCell name = TableCell::plain(QStringLiteral("CBC"));
        name.detail = QStringLiteral("Haematology");
        model.setRows({{name, TableCell::tag(QStringLiteral("Active"), AppColors::success)}});
        TextTableView view;
        view.setFont(interFont(14, QFont::Normal));
        view.setModel(&model);
        view.resize(400, 200);
        const FontSizeWarnings warnings;
        QVERIFY(testing::showActive(view));
        view.viewport()->grab();
        QCOMPARE(warnings.count(), 0);
    }

    // A cell's grey lines: each on a line of its own under the text, in order and whole; struck
    // through when the cell says so.
    void greyLinesOneUnderTheOtherAndStruck()
    {
        TextTableModel model({QStringLiteral("Medicine"), QStringLiteral("Price")});
        TableCell name = TableCell::strong(QStringLiteral("Dolo 650"));
        name.detail = QStringLiteral("Micro Labs\nStock: 12.0");
        TableCell price = TableCell::plain(QStringLiteral("₹90.00"));
        price.detail = QStringLiteral("MRP: ₹100.00");
        model.setRows({{name, price}});
        TextTableView view;
        view.setFont(interFont(14, QFont::Normal));
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(60);
        view.resize(500, 200);
        QVERIFY(testing::showActive(view));
        QMap<QString, QPointF> at;
        for (const testing::PaintedText& run : testing::paintedTexts(view.viewport()))
            at.insert(run.text, run.start);
        QVERIFY2(at.contains(QStringLiteral("Micro Labs")) && at.contains(QStringLiteral("Stock: 12.0")),
                 qPrintable(QStringList(at.keys()).join(u'|')));
        QVERIFY(at.value(QStringLiteral("Dolo 650")).y() < at.value(QStringLiteral("Micro Labs")).y());
        QVERIFY(at.value(QStringLiteral("Micro Labs")).y() < at.value(QStringLiteral("Stock: 12.0")).y());
        QCOMPARE(at.value(QStringLiteral("Micro Labs")).x(), at.value(QStringLiteral("Stock: 12.0")).x());

        const QImage plain = view.viewport()->grab().toImage();
        price.detailStruck = true;
        model.setRows({{name, price}});
        const QImage struck = view.viewport()->grab().toImage();
        QVERIFY(plain != struck);
    }

    // A patient's row with "View Patient" and "Book Appointment" as icons: a click on each chooses it,
    // Enter the first, and a recording pair is left to a click; hovering names each button; a screen
    // reader reads both names; the column is sized to the icons (narrower than the two labels would
    // need), so a narrow table shows the name whole and does not scroll sideways.
    void iconButtonsAreChosenNamedAndSized()
    {
        TextTableModel model({QStringLiteral("Patient Name"), QStringLiteral("Actions")});
        const std::vector<TableIconButton> icons{{QStringLiteral("eye"), QStringLiteral("View Patient")},
                                                 {QStringLiteral("calendar"), QStringLiteral("Book Appointment")}};
        model.setRows({{TableCell::strong(QStringLiteral("Ramesh Kumar")), TableCell::iconButtons(icons)},
                       {TableCell::strong(QStringLiteral("Anita Rao")), TableCell::recordingIconButtons(icons)}});
        TextTableView view;
        view.setObjectName(QStringLiteral("patients"));
        view.setModel(&model);
        view.fitColumns({0});
        view.resize(260, 200);
        QVERIFY(testing::showActive(view));

        const QModelIndex buttons = model.index(0, 1);
        const QRect cell = view.visualRect(buttons);
        const std::vector<QRect> rects = TextTableView::actionRectsOf(cell, view.font(), model.cell(0, 1));
        QCOMPARE(rects.size(), size_t(2));
        QVERIFY(rects.back().right() < cell.right());
        const std::vector<QRect> labelled = TextTableView::actionRects(QRect(), view.font(), model.cell(0, 1).actions);
        QVERIFY2(cell.width() < labelled.back().right(), qPrintable(QStringLiteral("%1 px").arg(cell.width())));
        QCOMPARE(view.horizontalHeader()->length(), view.viewport()->width());
        const QStringList cut = testing::clippedTexts(&view);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        for (const testing::PaintedText& run : testing::paintedTexts(view.viewport())) {
            QVERIFY2(!run.text.contains(QChar(0x2026)), qPrintable(run.text));
            QVERIFY2(view.indexAt(run.start.toPoint() + QPoint(1, -2)).column() != 1, qPrintable(run.text)); // icons, no labels
        }
        // Each icon is drawn in the primary colour on the button's face: inside the border, pixels nearer
        // the primary colour than the face.
        const QImage shown = view.viewport()->grab().toImage();
        const auto apart = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        for (const QRect& r : rects) {
            int inked = 0;
            for (int x = r.left() + 4; x < r.right() - 3; ++x)
                for (int y = r.top() + 3; y < r.bottom() - 2; ++y) {
                    const QColor pixel = shown.pixelColor(x, y);
                    inked += apart(pixel, AppColors::primary) < apart(pixel, AppColors::primaryTint) ? 1 : 0;
                }
            QVERIFY2(inked > 10, qPrintable(QStringLiteral("%1 px of the icon").arg(inked)));
        }

        QSignalSpy chosen(&view, &TextTableView::actionChosen);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rects[1].center());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(rects[0].right() + 3, rects[0].center().y())); // between them
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rects[0].center());
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(0).at(0).toModelIndex(), buttons);
        QCOMPARE(chosen.at(0).at(1).toInt(), 1);
        QCOMPARE(chosen.at(1).at(1).toInt(), 0);
        chosen.clear();
        view.setFocus();
        view.setCurrentIndex(model.index(0, 0));
        QTest::keyClick(&view, Qt::Key_Return);
        view.setCurrentIndex(model.index(1, 0));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().at(0).toModelIndex(), buttons);
        QCOMPARE(chosen.first().at(1).toInt(), 0);

        for (size_t i = 0; i < rects.size(); ++i) {
            QHelpEvent help(QEvent::ToolTip, rects[i].center(), view.viewport()->mapToGlobal(rects[i].center()));
            QApplication::sendEvent(view.viewport(), &help);
            QTRY_COMPARE(QToolTip::text(), icons[i].name);
            QToolTip::hideText();
        }
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* read = table->tableInterface()->cellAt(0, 1);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("View Patient, Book Appointment"));
    }

    // A column is measured as QTableView measures it, the widths kept with the rows: the same figure for
    // the rows shown at the top, in the middle, at the end, through a model between that narrows the
    // rows (measured before, and not), after the rows, their order, the font or the hidden rows change.
    void columnsMeasuredAsQtMeasuresThem_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("shown");
        QTest::newRow("rows given, shown") << false << true;
        QTest::newRow("rows made when asked for, shown") << true << true;
        QTest::newRow("rows given, not shown") << false << false;
    }
    void columnsMeasuredAsQtMeasuresThem()
    {
        QFETCH(bool, made);
        QFETCH(bool, shown);
        class View : public TextTableView {
        public:
            int asQt(int column) const { return QTableView::sizeHintForColumn(column); }
            int asHere(int column) const { return sizeHintForColumn(column); }
        };
        const auto rowsOf = [](int count, int salt) {
            std::vector<TableRow> out;
            for (int r = 0; r < count; ++r) {
                TableCell name = r % 7 ? TableCell::plain(QString(QLatin1Char('n')).repeated(1 + (r * salt) % 23))
                                       : TableCell::strong(QStringLiteral("Name %1").arg(r));
                if (r % 11 == 0)
                    name.detail = QStringLiteral("a second line, longer %1").arg(r * salt % 97);
                TableCell status = TableCell::tag(r % 3 ? QStringLiteral("Active") : QStringLiteral("Discharged"), AppColors::success);
                TableCell actions = r % 5 ? TableCell::buttons({QStringLiteral("View")})
                                          : TableCell::buttons({QStringLiteral("View Patient"), QStringLiteral("Book Appointment")});
                TableCell icons = TableCell::iconButtons({{QStringLiteral("eye"), QStringLiteral("View"), {}}});
                out.push_back({TableCell::plain(QString::number(r * salt)), name, status, actions, icons});
            }
            return out;
        };
        TextTableModel model({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Actions"), QStringLiteral("Open")});
        const std::vector<TableRow> many = rowsOf(2600, 3);
        const auto give = [&](const std::vector<TableRow>& rows) {
            if (made)
                model.setRowMaker(int(rows.size()), [rows](int r) { return rows[size_t(r)]; });
            else
                model.setRows(rows);
        };
        give(many);
        QSortFilterProxyModel narrowed;
        narrowed.setSourceModel(&model);
        View view;
        view.setModel(&narrowed);
        view.resize(700, 400);
        if (shown)
            QVERIFY(testing::showActive(view));
        const auto same = [&](const char* when) {
            for (int c = 0; c < model.columnCount(); ++c) {
                const int qt = view.asQt(c);
                if (view.asHere(c) != qt || view.asHere(c) != qt) // measured, then from what was kept
                    return QStringLiteral("%1: column %2, %3 here, %4 as Qt").arg(QLatin1String(when)).arg(c).arg(view.asHere(c)).arg(qt);
            }
            return QString();
        };
        QCOMPARE(same("at the top"), QString());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        QCOMPARE(same("in the middle"), QString());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QCOMPARE(same("at the end"), QString());
        narrowed.setFilterRegularExpression(QStringLiteral("^1"));
        QCOMPARE(same("narrowed"), QString());
        narrowed.setFilterRegularExpression(QStringLiteral("7$"));
        QCOMPARE(same("narrowed otherwise"), QString());
        narrowed.setFilterRegularExpression(QString());
        view.verticalScrollBar()->setValue(0);
        QCOMPARE(same("all again"), QString());
        for (int r = 0; r < 40; r += 3)
            view.setRowHidden(r, true);
        QCOMPARE(same("rows hidden"), QString());
        QFont larger = view.font();
        larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() + 3 : 19);
        view.setFont(larger);
        QCOMPARE(same("in a larger font"), QString());
        give(rowsOf(1500, 5));
        QCOMPARE(same("other rows"), QString());
        if (!made) {
            std::vector<int> order(1500);
            for (int r = 0; r < 1500; ++r)
                order[size_t(r)] = 1499 - r;
            model.setOrder(std::move(order));
            QCOMPARE(same("in another order"), QString());
        }
        view.setItemDelegateForRow(2, new QStyledItemDelegate(&view));
        QCOMPARE(same("a row of another delegate"), QString());
        view.setItemDelegateForRow(2, nullptr);
        // Which rows about the ones shown are measured: one wide name at each row near the ends of the
        // rows measured, a few of them only, the table scrolled to between.
        view.horizontalHeader()->setResizeContentsPrecision(20);
        for (int r = 0; r < 40; ++r)
            view.setRowHidden(r, false);
        std::vector<TableRow> plain = rowsOf(200, 1);
        for (TableRow& row : plain)
            row[1] = TableCell::plain(QStringLiteral("n"));
        for (const int height : {400, 440}) { // an even count of rows shown, and an odd one
            view.resize(700, height);
            for (int wide = 60; wide < 120; ++wide) {
                std::vector<TableRow> rows = plain;
                rows[size_t(wide)][1] = TableCell::plain(QStringLiteral("a name wider than every other"));
                give(rows);
                view.verticalScrollBar()->setValue(88 * 40 + 13);
                const QString differs = same("one wide name");
                QVERIFY2(differs.isEmpty(), qPrintable(differs + QStringLiteral(" at row %1, %2 high").arg(wide).arg(height)));
            }
        }
    }

    void enterLeavesRecordingButtonsToAClick()
    {
        TextTableModel model({QStringLiteral("Name"), QStringLiteral("Actions")});
        model.setRows({{TableCell::plain(QStringLiteral("Invoice 7")), TableCell::buttons({QStringLiteral("View")})},
                       {TableCell::plain(QStringLiteral("Refrigerator")),
                        TableCell::recordingButtons({QStringLiteral("Depreciate"), QStringLiteral("Edit")})}});
        TextTableView view;
        view.setModel(&model);
        view.resize(500, 200);
        QVERIFY(testing::showActive(view));
        QSignalSpy chosen(&view, &TextTableView::actionChosen);
        const auto press = [&](int row, int column) {
            view.setCurrentIndex(model.index(row, column));
            QTest::keyClick(&view, Qt::Key_Return);
        };
        press(0, 0);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.takeFirst().at(0).toModelIndex(), model.index(0, 1));
        for (int column : {0, 1}) {
            press(1, column);
            press(1, column);
        }
        QCOMPARE(chosen.size(), 0);
        // A click on the button still records.
        const QModelIndex buttons = model.index(1, 1);
        const QRect first = TextTableView::actionRects(view.visualRect(buttons), view.font(),
                                                       model.cell(1, 1).actions).front();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().at(0).toModelIndex(), buttons);
        QCOMPARE(chosen.first().at(1).toInt(), 0);
    }
};

QTEST_MAIN(TextTableTest)
#include "tst_text_table.moc"
