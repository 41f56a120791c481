#include "support/widget_fit.h"

#include "support/settle.h"

#include "core/theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/text_table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEngine>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <vector>

namespace kelvora::testing {

namespace {

QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 %2 \"%3\" at %4x%5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->width())
        .arg(w->height());
}

// Whether w is shown whole inside each widget that holds it, up to root; the viewport of a scroll area
// scrolls, so what lies beyond it is reachable.
bool insideItsHolders(const QWidget* w, const QWidget* root)
{
    QRect box = w->rect();
    const QWidget* child = w;
    for (const QWidget* holder = w->parentWidget(); holder; holder = holder->parentWidget()) {
        box.translate(child->pos());
        if (qobject_cast<const QAbstractScrollArea*>(holder->parentWidget()) &&
            holder == static_cast<const QAbstractScrollArea*>(holder->parentWidget())->viewport())
            return true;
        if (!holder->rect().contains(box))
            return false;
        if (holder == root)
            return true;
        child = holder;
    }
    return true;
}

bool cutsItsOwnText(const QLabel* label)
{
    // A label that draws its own text cut with "…": the eliding label given a line count.
    const auto* elided = qobject_cast<const ElidedLabel*>(label);
    return elided && elided->maxLines() > 0;
}

// The room a drop-down gives the text of its chosen entry: its edit field as the style lays it out (the
// label is drawn clipped there, not cut with "…").
int comboTextRoom(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return field.width();
}

int comboTextWidth(const QComboBox* combo, int row)
{
    const int icon = combo->itemIcon(row).isNull() ? 0 : combo->iconSize().width() + 4;
    return combo->fontMetrics().horizontalAdvance(combo->itemText(row)) + icon;
}

// A drop-down that does not show its entries whole: the chosen one (or any other, once chosen) wider than
// the box, or an entry of the open list wider than the list.
QStringList comboFaults(QComboBox* combo)
{
    QStringList out;
    if (combo->isEditable() || combo->count() == 0)
        return out; // an editable one scrolls its text in its line field
    // A drop-down of names from data cuts the chosen one with "…" (the theme draws it so): only its list counts.
    const bool elides = combo->property(kElidesChosenText).toBool();
    const int room = comboTextRoom(combo);
    for (int row = 0; row < combo->count() && !elides; ++row) {
        if (const int needed = comboTextWidth(combo, row); needed > room)
            out << describe(combo, combo->itemText(row)) +
                       (row == combo->currentIndex() ? QStringLiteral(" (chosen entry wider than the box: %1 of %2 px)")
                                                     : QStringLiteral(" (entry wider than the box once chosen: %1 of %2 px)"))
                           .arg(needed)
                           .arg(room);
    }
    // The open list: each entry's text and what the list's delegate puts beside it (its margins, the
    // check column of a menu-like list), against the list's width. The delegate's own size of an entry
    // says little (it has a least width of its own): its margins are measured on a long text.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    if (list->isVisible() && list->itemDelegate()) {
        const QString probe(60, QLatin1Char('M'));
        QStandardItemModel probeModel;
        probeModel.appendRow(new QStandardItem(probe));
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = combo->font();
        const int margins = list->itemDelegate()->sizeHint(option, probeModel.index(0, 0)).width() -
                            combo->fontMetrics().horizontalAdvance(probe);
        const int width = list->viewport()->width();
        for (int row = 0; row < combo->count(); ++row) {
            if (const int needed = comboTextWidth(combo, row) + margins; needed > width)
                out << describe(combo, combo->itemText(row)) +
                           QStringLiteral(" (entry wider than the open list: %1 of %2 px)").arg(needed).arg(width);
        }
    }
    combo->hidePopup();
    return out;
}

// A paint engine that draws nothing and keeps every text drawn through it.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<PaintedText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        texts.push_back({m_transform.map(at), m_transform.map(at + QPointF(item.width(), 0)).x(), item.text()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

private:
    QTransform m_transform;
};

// A surface of a widget's size that records the texts painted on it.
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget* like) : m_size(like->size()), m_dpiX(like->logicalDpiX()), m_dpiY(like->logicalDpiY()) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<PaintedText>& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return int(m_size.width() * 25.4 / m_dpiX);
        case PdmHeightMM: return int(m_size.height() * 25.4 / m_dpiY);
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_dpiY;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    mutable TextRecordingEngine m_engine;
};

bool carriesCutMark(const QString& text) { return text.contains(QChar(0x2026)) || text.contains(QLatin1String("...")); }

// Whether a painted run is cut in the span it was painted in (up to `right`): shortened with "…" where
// the text it stands for was not, or running past the span's right edge (clipped there).
bool cutIn(const PaintedText& run, int right, const QString& whole)
{
    return (carriesCutMark(run.text) && !carriesCutMark(whole)) || run.end > right + 1.5;
}

// A table whose cells or headers are not shown whole. The columns that give way to the others (those of
// the shared table's fitColumns; in another table, those set to stretch) may cut their data with "…" (a
// name takes what the numbers leave); every other column shows its data whole, and every header shows
// its label whole. Where every column stretches no column was chosen to give way, and none may cut. Only
// what is painted is looked at: a row or column scrolled out of sight shows whole once scrolled to.
QStringList tableFaults(QTableView* table)
{
    QStringList out;
    QHeaderView* header = table->horizontalHeader();
    QAbstractItemModel* model = table->model();
    if (!model)
        return out;
    bool everyColumnStretches = true;
    for (int c = 0; c < model->columnCount(); ++c)
        everyColumnStretches = everyColumnStretches && (table->isColumnHidden(c) || header->sectionResizeMode(c) == QHeaderView::Stretch);
    const auto* shared = qobject_cast<const TextTableView*>(table);
    const auto givesWay = [&](int column) {
        if (shared && !shared->columnsGivingWay().empty())
            return std::find(shared->columnsGivingWay().begin(), shared->columnsGivingWay().end(), column) != shared->columnsGivingWay().end();
        return !everyColumnStretches && header->sectionResizeMode(column) == QHeaderView::Stretch;
    };
    const QString name = table->objectName();
    for (const PaintedText& run : paintedTexts(table->viewport())) {
        const QModelIndex index = table->indexAt((run.start + QPointF(1, -2)).toPoint());
        if (!index.isValid() || givesWay(index.column()))
            continue;
        const QRect cell = table->visualRect(index);
        const QString whole = index.data(Qt::DisplayRole).toString();
        if (cutIn(run, cell.right(), whole))
            out << QStringLiteral("%1 %2 cell (%3, %4) \"%5\" shown as \"%6\" in %7 px (cut)")
                       .arg(QString::fromLatin1(table->metaObject()->className()), name)
                       .arg(index.row())
                       .arg(index.column())
                       .arg(whole.isEmpty() ? run.text : whole, run.text)
                       .arg(cell.width());
    }
    if (!header->isVisibleTo(table))
        return out;
    for (const PaintedText& run : paintedTexts(header->viewport())) {
        const int section = header->logicalIndexAt((run.start + QPointF(1, 0)).toPoint());
        if (section < 0)
            continue;
        const int left = header->sectionViewportPosition(section);
        const QString whole = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (cutIn(run, left + header->sectionSize(section) - 1, whole))
            out << QStringLiteral("%1 %2 header %3 \"%4\" shown as \"%5\" in %6 px (cut)")
                       .arg(QString::fromLatin1(table->metaObject()->className()), name)
                       .arg(section)
                       .arg(whole, run.text)
                       .arg(header->sectionSize(section));
    }
    return out;
}

// Whether a button's text can be told from its background: a style sheet that paints a button white but
// leaves the theme's white text shows an empty button. The style sheet's colours are the button's
// palette once polished; a background that is not one solid colour is not judged, nor a disabled
// button (faint on purpose).
bool textShows(const QPushButton* button)
{
    if (!button->isEnabled())
        return true;
    const QBrush behind = button->palette().brush(QPalette::Button);
    const QColor text = button->palette().color(QPalette::ButtonText);
    if (behind.style() != Qt::SolidPattern || behind.color().alpha() < 255)
        return true;
    const QColor back = behind.color();
    return std::max({std::abs(text.red() - back.red()), std::abs(text.green() - back.green()),
                     std::abs(text.blue() - back.blue())}) >= 64;
}

// The properties where CodeSizeRecorder keeps the minimum size a button had before the style sheet first
// gave it one (the one its code gave it: the sheet's min-height replaces it then), and marks that moment.
constexpr char kCodeMinimum[] = "fitCodeMinimumSize";
constexpr char kSheetTouched[] = "fitSheetGaveMinimum";

// Under ApplicationLook: notes each button's minimum size as its code left it, up to the moment the style
// sheet first gives the button a minimum of its own (Qt marks the widget then). That may happen without a
// Polish event (a style sheet set on an ancestor polishes its children at once), so the size is noted
// at every event the button gets before (its own style sheet, cursor, parent, Polish...).
class CodeSizeRecorder : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || event->type() == QEvent::DynamicPropertyChange)
            return false;
        if (auto* button = qobject_cast<QAbstractButton*>(watched);
            button && !button->property("_q_stylesheet_minh").toBool() && !button->property(kSheetTouched).toBool())
            button->setProperty(kCodeMinimum, button->minimumSize());
        else if (button && !button->property(kSheetTouched).toBool())
            button->setProperty(kSheetTouched, true);
        return false;
    }
};

// " (N px high, its code asks M)" for a button shown lower or narrower than the minimum its code gave it,
// else "".
QString lowerThanItsCode(const QAbstractButton* button)
{
    const QSize asked = button->property(kCodeMinimum).toSize();
    if (button->height() >= asked.height() && button->width() >= asked.width())
        return {};
    return QStringLiteral(" (%1 x %2 px, its code asks at least %3 x %4)")
        .arg(button->width())
        .arg(button->height())
        .arg(asked.width())
        .arg(asked.height());
}

} // namespace

std::vector<PaintedText> paintedTexts(QWidget* widget)
{
    TextRecorder recorder(widget);
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts();
}

QStringList clippedTexts(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull() || cutsItsOwnText(label))
                continue;
            if (!label->wordWrap()) {
                QString plain = text;
                if (Qt::mightBeRichText(text)) {
                    QTextDocument doc;
                    doc.setHtml(text);
                    plain = doc.toPlainText();
                }
                const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
                const int needed = label->fontMetrics().horizontalAdvance(plain.section(QLatin1Char('\n'), 0, 0));
                fits = needed <= room && label->height() >= label->fontMetrics().height();
            } else {
                fits = label->height() >= label->heightForWidth(label->width()) - 1;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            // Icons alone too: a square of a size given in code shown as a strip is as wrong.
            if (const QString lower = lowerThanItsCode(button); !lower.isEmpty())
                out << describe(w, text.isEmpty() ? button->toolTip() : text) + lower;
            if (text.isEmpty())
                continue;
            const QSize needed = button->minimumSizeHint();
            fits = button->width() >= needed.width() && button->height() >= needed.height();
            if (auto* push = qobject_cast<QPushButton*>(button); push && !textShows(push)) {
                out << describe(w, text) + QStringLiteral(" (drawn in the colour of what is behind it)");
                continue;
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QStringList faults = comboFaults(combo);
            out << faults;
            if (faults.isEmpty() && !insideItsHolders(w, root))
                out << describe(w, combo->currentText()) + QStringLiteral(" (cut by what holds it)");
            continue;
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            out << tableFaults(table);
            continue;
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // A tab bar that scrolls sideways shows every tab whole once scrolled to; its tabs must not
            // be squeezed below their labels.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabRect(i).width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                    out << describe(tabs, tabs->tabText(i)) + QStringLiteral(" (tab squeezed)");
            continue;
        } else {
            continue;
        }
        if (!fits)
            out << describe(w, text) + QStringLiteral(" (narrower than its text)");
        else if (!insideItsHolders(w, root))
            out << describe(w, text) + QStringLiteral(" (cut by what holds it)");
    }
    return out;
}

ApplicationLook::ApplicationLook()
    : m_palette(QApplication::palette()), m_font(QApplication::font()), m_styleSheet(qApp->styleSheet())
{
    AppTheme::registerFonts();
    AppTheme::apply(*qApp);
    m_codeSizes = new CodeSizeRecorder(qApp);
    qApp->installEventFilter(m_codeSizes);
}

ApplicationLook::~ApplicationLook()
{
    delete m_codeSizes;
    qApp->setStyleSheet(m_styleSheet);
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

QString saveGrab(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    settleEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

} // namespace kelvora::testing
