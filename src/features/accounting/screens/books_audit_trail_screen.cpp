/*
 * Lays out a line of text above a table that gets its column headings but no rows.
 */
#include "features/accounting/screens/books_audit_trail_screen.h"

#include "core/theme/app_typography.h"
#include "features/accounting/widgets/books_card.h"
#include "widgets/text_table.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

AuditTrailScreen::AuditTrailScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accountingAuditTrail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->addWidget(styledLabel(QStringLiteral("Audit Trail Filters..."), AppTypography::body(), this));
    // The view does not own its model, so the model is made a child of the screen and is deleted
    // with it.
    auto* model = new TextTableModel({"Date", "Voucher #", "Type", "Narration", "Created By", "Dr Total", "Cr Total"}, this);
    auto* table = new TextTableView(this);
    table->setObjectName(QStringLiteral("accountingAuditTable"));
    table->setModel(model);
    column->addWidget(table, 1);
}

} // namespace kelvora
