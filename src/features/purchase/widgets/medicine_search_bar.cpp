/*
 * Turns typed text into a list of medicine hits and hands the chosen one on as a record. A text
 * change starts a search coroutine, which fills m_hits from the two result sets; showHits then
 * draws the list from m_hits, and a click or the arrow keys and Enter pick a row by its index
 * there. List rows and m_hits must therefore keep the same order. The bar may be destroyed while a
 * search is awaited or while `selected` is handled, so both places test a guard before they touch
 * members again.
 */
#include "features/purchase/widgets/medicine_search_bar.h"
#include "core/date_text.h"

#include "core/guarded.h"
#include "core/json_readers.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "widgets/floating_results_list.h"
#include "features/premium_pos_search/providers/search_pipeline.h"
#include "models/medicine_row.h"
#include "services/database_service.h"
#include "services/local_db/db_worker.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Rows come with the price under either of two keys; "mrp" wins, and "mrpPrice" is read when "mrp"
// is missing.
double mrpOf(const json& row)
{
    return readDouble(row, jsonIsMissing(row, "mrp") ? "mrpPrice" : "mrp");
}

} // namespace

MedicineSearchBar::Search MedicineSearchBar::localSearch(std::function<DatabaseService*()> database)
{
    // One lane is made here and shared by all calls of the returned function; a lane made per call
    // could not tell that a newer search has begun.
    auto lane = std::make_shared<localdb::LatestOnly>();
    return [database = std::move(database), lane](QString text) -> QCoro::Task<std::optional<localdb::CounterHits>> {
        DatabaseService* db = database();
        if (!db)
            co_return std::nullopt;
        // Captures live in the closure, not in the coroutine's frame, so they are read before the
        // await suspends and not after it.
        co_return co_await db->searchStockAndDrugs(std::move(text), true, lane);
    };
}

MedicineSearchBar::MedicineSearchBar(Search search, const QString& hintText, QWidget* parent)
    : QWidget(parent), m_search(std::move(search))
{
    setObjectName(QStringLiteral("medicineSearchBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#medicineSearchBar { background: white; border-bottom: 1px solid " CSS_BORDER "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("medicineSearchField"));
    m_field->setPlaceholderText(hintText);
    m_field->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 16), QLineEdit::LeadingPosition);
    m_field->installEventFilter(this);
    m_busy = BusyMark::inside(m_field);
    m_clear = new QToolButton(m_field);
    m_clear->setObjectName(QStringLiteral("medicineSearchClear"));
    m_clear->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 14));
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setAutoRaise(true);
    // Without focus of its own, a click on the button leaves the cursor in the field and typing
    // can go on.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->hide();
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    column->addWidget(m_field);

    m_list = new FloatingResultsList(QStringLiteral("medicineHits"), this);
    column->addWidget(m_list);
    connect(m_list, &FloatingResultsList::rowClicked, this, &MedicineSearchBar::choose);
    // textChanged also fires for clear(), so the clear button and choose() empty the hits through
    // this same path. The returned task is dropped; the coroutine runs on without it.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { onSearchChanged(text); });
}

// The text is taken by value because the coroutine outlives the signal's reference and compares
// its copy with the field after the wait. Blanks at the ends do not count towards the two
// characters needed: " a " trims to one and clears the list.
QCoro::Task<void> MedicineSearchBar::onSearchChanged(QString text)
{
    const Guarded<MedicineSearchBar> self(this);
    if (text.trimmed().size() < 2) {
        m_hits.clear();
        m_searching = false;
        m_highlighted = -1;
        showHits();
        co_return;
    }
    // The earlier rows stay listed during the search, but with m_highlighted at -1 Enter chooses
    // nothing until Down is pressed again.
    m_searching = true;
    m_highlighted = -1;
    showHits();
    std::optional<localdb::CounterHits> found;
    try {
        found = co_await m_search(text);
    } catch (const std::exception& e) {
        if (self)
            qWarning().noquote() << QStringLiteral("Medicine search error: ") + QString::fromUtf8(e.what());
    }
    // Only the search of the text still in the field shows its hits.
    if (!self || m_field->text() != text)
        co_return;
    // A search whose text was replaced returns above with the flag untouched, since the flag then
    // belongs to the newer text. A failed search gets here with `found` empty and so ends in an
    // empty list.
    m_searching = false;
    std::vector<json> hits;
    if (found) {
        auto rowOf = [](const QVariantMap& stored, bool master) {
            json row = json::object();
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                row[ss(it.key())] = jsonOfStored(it.value());
            // Written after the stored columns, so it overrides a column of the same name.
            row["isMasterData"] = master;
            return row;
        };
        // The inventory loop must run first: it gathers the lower-case names against which the
        // master drugs are then tested.
        QSet<QString> names;
        for (const QVariantMap& stored : found->inventory) {
            hits.push_back(rowOf(stored, false));
            names.insert(readString(hits.back(), "name").toLower());
        }
        for (const QVariantMap& stored : found->drugs) {
            json row = rowOf(stored, true);
            if (pos_search::listsMasterName(names, readString(row, "name")))
                hits.push_back(std::move(row));
        }
    }
    m_hits = std::move(hits);
    showHits();
}

QString MedicineSearchBar::hitTitle(const json& row)
{
    return readAnyTextOr(row, "name", QStringLiteral("Unknown"));
}

QString MedicineSearchBar::hitDetails(const json& row)
{
    const QString mrp = formatReal(mrpOf(row));
    if (readBool(row, "isMasterData"))
        return readAnyTextOr(row, "manufacturer", QStringLiteral("N/A")) + QStringLiteral(" | MRP: Rs.") + mrp;
    const QString expiry = readAnyTextOr(row, "expiryDate", QString());
    const json* stock = jsonField(row, "stockQuantity");
    // The single arg() call fills all places at once, so a "%1" inside a name or batch number is
    // left as text. "yyyy-MM" has seven characters, hence left(7).
    return QStringLiteral("Mfg: %1 | Sup: %2\nBatch: %3 - Exp: %4\nMRP: Rs.%5 - Stock: %6 - Rack: %7 - Pack: %8")
        .arg(readAnyTextOr(row, "manufacturer", QStringLiteral("-")), readAnyTextOr(row, "supplierName", QStringLiteral("-")),
             readAnyTextOr(row, "batchNumber", QStringLiteral("N/A")), expiry.isEmpty() ? QStringLiteral("N/A") : expiryText(expiry, QStringLiteral("yyyy-MM")).left(7), mrp,
             stock && !stock->is_null() ? jsonText(*stock) : QStringLiteral("0"), readAnyTextOr(row, "rackNumber", QStringLiteral("-")),
             readAnyTextOr(row, "packSize", QStringLiteral("-")));
}

void MedicineSearchBar::showHits()
{
    m_busy->setVisible(m_searching);
    m_clear->setVisible(!m_searching && !m_field->text().isEmpty());
    if (m_clear->isVisible()) {
        const QSize size(24, 24);
        // Placed by hand, as the button is in no layout: in a field 300 wide and 36 high it lands
        // at x = 300 - 24 - 6 = 270 and y = 6.
        m_clear->setGeometry(m_field->width() - size.width() - 6, (m_field->height() - size.height()) / 2, size.width(),
                             size.height());
    }
    if (m_searching)
        return; // the previous hits stay until this search ends
    if (m_hits.empty()) {
        m_list->setRows({});
        m_list->hide();
        return;
    }
    QList<FloatingResultsList::Row> rows;
    for (const json& hit : m_hits) {
        const bool master = readBool(hit, "isMasterData");
        rows.push_back(FloatingResultsList::Row{
            hitTitle(hit), master ? QStringLiteral("Master Data") : QStringLiteral("Inventory"),
            master ? FloatingResultsList::TagLook{.text = AppColors::orange700, .ground = AppColors::orange100, .pixelSize = 10}
                   : FloatingResultsList::TagLook{.text = AppColors::emerald700, .ground = AppColors::emerald100, .pixelSize = 10},
            hitDetails(hit)});
    }
    m_list->setRows(rows);
    m_list->setFixedHeight(m_list->contentHeight(kListHeight));
    m_list->show();
}

// Keeps the index and the list's marked row in step; -1 means no row, so there is nothing to
// scroll to.
void MedicineSearchBar::moveHighlight(int to)
{
    m_highlighted = to;
    m_list->setHighlightedRow(to);
    if (to >= 0)
        m_list->keepRowInView(to, kListHeight);
}

// True swallows the key, false lets the field handle it as typing. A resize redraws because the
// clear button's place depends on the field's width.
bool MedicineSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::Resize)
        showHits();
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int count = int(m_hits.size());
    switch (key->key()) {
    case Qt::Key_Down:
        // From -1 the first Down goes to row 0. With no hits the test is -1 < -1, so nothing
        // moves.
        if (m_highlighted < count - 1)
            moveHighlight(m_highlighted + 1);
        return true;
    case Qt::Key_Up:
        if (m_highlighted > 0)
            moveHighlight(m_highlighted - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Enter does not choose, and an index beyond a list that has become shorter is
        // refused.
        if (key->isAutoRepeat() || m_highlighted < 0 || m_highlighted >= count)
            return false;
        choose(m_highlighted);
        return true;
    default:
        return false;
    }
}

MedicineListItemDto MedicineSearchBar::medicineFromHit(const json& hit)
{
    json row = hit;
    row["mrpPrice"] = mrpOf(hit);
    row["price"] = readDouble(hit, !jsonIsMissing(hit, "sellingPrice") ? "sellingPrice" : "price");
    for (const char* key : {"purchasePrice", "stockQuantity", "gstPercent"})
        row[key] = readDouble(hit, key);
    // The const hit is indexed by "medicineId" only after the check, because reading an absent key
    // of a const json object is undefined.
    if (!row.contains("id"))
        row["id"] = !jsonIsMissing(hit, "medicineId") ? hit["medicineId"] : json("");
    if (!row.contains("name"))
        row["name"] = "";
    // The local store keeps a batch without an expiry as an empty text (shown "N/A"): no date, not a
    // date that cannot be read, or such a medicine could not be chosen at all.
    if (const auto expiry = row.find("expiryDate"); expiry != row.end() && expiry->is_string() && expiry->get<std::string>().empty())
        row.erase(expiry);
    const std::pair<const char*, json> defaults[] = {{"minStockLevel", 0.0},  {"expiryAlertDays", 30},
                                                     {"isLowStock", false},   {"isExpiringSoon", false},
                                                     {"isExpired", false},    {"isActive", true}};
    // Stored values win: a row with expiryAlertDays 60 keeps 60, one without it gets 30.
    for (const auto& [key, value] : defaults) {
        if (jsonIsMissing(row, key))
            row[key] = value;
    }
    return MedicineListItemDto::fromJson(row);
}

// Serves both click and Enter. A row that cannot be read is logged and the list stays open, so
// another can be chosen.
void MedicineSearchBar::choose(int index)
{
    if (index < 0 || index >= int(m_hits.size()))
        return;
    MedicineListItemDto medicine;
    try {
        medicine = medicineFromHit(m_hits[size_t(index)]);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error parsing selected item: ") + QString::fromUtf8(e.what());
        return;
    }
    // A slot of `selected` may destroy the bar, so members are used afterwards only if the guard
    // still holds.
    const Guarded<MedicineSearchBar> self(this);
    Q_EMIT selected(medicine);
    if (!self)
        return;
    m_hits.clear();
    m_highlighted = -1;
    m_field->clear(); // runs the search step with empty text
    // clear() emits nothing when the field is already empty, so the list is also hidden directly.
    showHits();
    // The focus leaves the field for the page around it, whose keys (shortcuts) stay live.
    QWidget* holder = parentWidget();
    // Climbs to the nearest ancestor that accepts focus; if there is none, the field just gives
    // its focus up.
    while (holder && holder->focusPolicy() == Qt::NoFocus)
        holder = holder->parentWidget();
    if (holder)
        holder->setFocus(Qt::OtherFocusReason);
    else
        m_field->clearFocus();
}

} // namespace kelvora
