#include "features/premium_pos_search/widgets/premium_pos_search_widget.h"

#include "core/number_text.h"
#include "features/premium_pos_search/providers/premium_pos_search_controller.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int kGroupRole = Qt::UserRole;
constexpr int kBatchRole = Qt::UserRole + 1;

QString text(const json& row, const char* key)
{
    if (!row.contains(key) || row[key].is_null())
        return {};
    if (row[key].is_string())
        return QString::fromStdString(row[key].get<std::string>());
    if (row[key].is_number())
        return formatReal(row[key].get<double>());
    return {};
}

} // namespace

PremiumPosSearchWidget::PremiumPosSearchWidget(PremiumPosSearchController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("posSearch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("posSearchField"));
    m_field->setMinimumHeight(40);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 8px; padding: 0 10px; font-size: 14px; }"
                                          "QLineEdit:focus { border: 2px solid #0D9488; }"));
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("posSearchResults"));
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setMaximumHeight(260);
    column->addWidget(m_results);

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& t) { m_controller.onSearchChanged(t); });
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int batch = item->data(kBatchRole).toInt();
        if (batch >= 0)
            m_controller.clickBatch(batch);
        else
            m_controller.clickProduct(item->data(kGroupRole).toInt());
    });
    connect(&m_controller, &StateNotifierBase::changed, this, &PremiumPosSearchWidget::showState);
    showState();
}

bool PremiumPosSearchWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (m_controller.handleKey(key->key()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PremiumPosSearchWidget::showState()
{
    const PremiumPosSearchState& s = m_controller.state();
    m_field->setPlaceholderText(QStringLiteral("Type medicine name... (Lightning Fast | %1 items synced)").arg(s.syncedCount));
    if (m_controller.text().isEmpty() && !m_field->text().isEmpty())
        m_field->clear();
    m_results->clear();
    for (int i = 0; i < int(s.groupedResults.size()); ++i) {
        const ProductGroup& group = s.groupedResults[i];
        QString line = group.name;
        if (!group.manufacturer.isEmpty())
            line += QStringLiteral("  ·  ") + group.manufacturer;
        line += group.isMasterData ? QStringLiteral("  ·  Master list")
                                   : QStringLiteral("  ·  Stock: ") + formatQuantity(group.totalStock) +
                                         QStringLiteral("  ·  %1 batch(es)").arg(group.batches.size());
        auto* item = new QListWidgetItem(line, m_results);
        item->setData(kGroupRole, i);
        item->setData(kBatchRole, -1);
        if (i == s.selectedIndex && (s.expandedIndex != i || s.selectedBatchIndex < 0))
            item->setBackground(QColor(0xCC, 0xFB, 0xF1));
        if (s.expandedIndex != i)
            continue;
        for (int b = 0; b < int(group.batches.size()); ++b) {
            const json& row = group.batches[b];
            auto* batch = new QListWidgetItem(QStringLiteral("      Batch ") + text(row, "batchNumber") +
                                                  QStringLiteral("  ·  Exp: ") + text(row, "expiryDate").left(10) +
                                                  QStringLiteral("  ·  ₹") + text(row, "sellingPrice") +
                                                  QStringLiteral("  ·  Stock: ") + text(row, "stockQuantity"),
                                              m_results);
            batch->setData(kGroupRole, i);
            batch->setData(kBatchRole, b);
            if (b == s.selectedBatchIndex)
                batch->setBackground(QColor(0xCC, 0xFB, 0xF1));
        }
    }
    m_results->setVisible(!s.groupedResults.empty());
}

} // namespace kelvora
