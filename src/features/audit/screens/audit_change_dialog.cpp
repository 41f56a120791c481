/*
 * Builds a modal window for one audit entry: a heading with its local time, a row of coloured
 * chips, and a table that sets old values beside new ones. The constructor does all the work. It
 * lays out the fixed parts, has auditDiff compare the two stored values, and then adds either a
 * "no data" label or the table. In the first case it returns early and m_table stays null, so
 * table() has to be checked for null. launch creates the window on the heap and shows it without
 * blocking the caller.
 */
#include "features/audit/screens/audit_change_dialog.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Plain text is forced because a QLabel guesses the format by default: an entity id or user name
// that looks like markup, such as "<b>x</b>", would be rendered instead of shown as recorded.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

QWidget* infoChip(const QString& label, const QString& value, const QColor& colour, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    // The object name limits the style sheet below to this frame. QLabel derives from QFrame, so a
    // bare QFrame selector would also draw the background, border and rounding around both labels
    // inside the chip.
    chip->setObjectName(QStringLiteral("auditChip"));
    // One colour gives the whole chip: alpha 24 of 255 for a faint fill and 90 for the border.
    // HexArgb is needed because the default colour name drops the alpha, which would make both
    // fully opaque.
    chip->setStyleSheet(QStringLiteral("QFrame#auditChip { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(QColor(colour.red(), colour.green(), colour.blue(), 24).name(QColor::HexArgb),
                                 QColor(colour.red(), colour.green(), colour.blue(), 90).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(0);
    row->addWidget(plainLabel(label + QStringLiteral(": "), chip,
                              QStringLiteral("color: %1; font-size: 12px; border: none; background: transparent;").arg(colour.darker(130).name())));
    auto* shown = plainLabel(value, chip, QStringLiteral("color: %1; font-size: 12px; font-weight: 700; border: none;"
                                                         " background: transparent;").arg(colour.darker(130).name()));
    shown->setObjectName(QStringLiteral("auditChipValue"));
    row->addWidget(shown);
    return chip;
}

} // namespace

AuditChangeDialog::AuditChangeDialog(const AuditLog& entry, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("auditChangeDialog"));
    setWindowTitle(QStringLiteral("Audit Detail"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#auditChangeDialog { background: white; }"));
    resize(800, 640);
    setMaximumHeight(700);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto* top = new QHBoxLayout();
    auto* heading = new QVBoxLayout();
    heading->addWidget(plainLabel(QStringLiteral("Audit Detail"), this,
                                  QStringLiteral("font-size: 20px; font-weight: 700; color: " CSS_TEXT ";")));
    // The time is converted to the machine's zone, and the C locale keeps the month names in
    // English whatever language the system uses.
    auto* stamp = plainLabel(QStringLiteral("Timestamp: ")
                                 + QLocale::c().toString(entry.createdAt.toLocalTime(), QStringLiteral("MMM dd, yyyy HH:mm:ss")),
                             this, QStringLiteral("font-size: 13px; color: " CSS_TEXT_GREY ";"));
    stamp->setObjectName(QStringLiteral("auditTimestamp"));
    heading->addWidget(stamp);
    top->addLayout(heading, 1);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("auditDialogClose"));
    close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 20));
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setCursor(Qt::PointingHandCursor);
    // accept() finishes the dialog through QDialog::done, which also deletes it when
    // WA_DeleteOnClose is set, as launch does.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    chips->addWidget(infoChip(QStringLiteral("Action"), entry.action, AppColors::primary, this));
    chips->addWidget(infoChip(QStringLiteral("Entity"), entry.entityType, AppColors::purple600, this));
    chips->addWidget(infoChip(QStringLiteral("Record"), entry.entityId, AppColors::indigo600, this));
    chips->addWidget(infoChip(QStringLiteral("Performed By"), entry.userName, AppColors::orange600, this));
    chips->addStretch(1);
    column->addLayout(chips);

    column->addWidget(plainLabel(QStringLiteral("Data Changes"), this,
                                 QStringLiteral("font-size: 15px; font-weight: 600; color: " CSS_TEXT ";")));
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    column->addWidget(divider);

    // The action goes into the comparison along with the two values. The rows come back ready to
    // show: the loop below adds one table row for each and filters none out.
    const AuditDiff diff = auditDiff(entry.oldValue, entry.newValue, entry.action);
    if (diff.noFields) {
        auto* none = plainLabel(QStringLiteral("No data recorded for this event."), this,
                                QStringLiteral("font-size: 14px; color: " CSS_TEXT_GREY ";"));
        none->setObjectName(QStringLiteral("auditNoData"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
        return;
    }
    // The row count is fixed here, before the items are set, because setItem needs an existing
    // cell. The table takes ownership of the items, and the dialog owns the table.
    m_table = new QTableWidget(int(diff.rows.size()), 3, this);
    m_table->setObjectName(QStringLiteral("auditDiffTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Previous Value"), QStringLiteral("New Value")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setWordWrap(true);
    m_table->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: " CSS_GREY_300 "; border: 1px solid " CSS_GREY_300 "; }"
                                          "QHeaderView::section { background: " CSS_GREY_BAR "; font-weight: 700; color: " CSS_TEXT_SECONDARY ";"
                                          " border: none; border-right: 1px solid " CSS_GREY_300 "; border-bottom: 1px solid " CSS_GREY_300 ";"
                                          " padding: 6px; }"));
    auto* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    QFont fieldFont = m_table->font();
    fieldFont.setWeight(QFont::Medium);
    const QColor changedRow = AppColors::orange50;
    for (int r = 0; r < int(diff.rows.size()); ++r) {
        const AuditDiffRow& row = diff.rows[size_t(r)];
        auto* field = new QTableWidgetItem(row.field);
        field->setFont(fieldFont);
        auto* previous = new QTableWidgetItem(row.previous);
        auto* next = new QTableWidgetItem(row.next);
        // A changed field reads as a replacement: the old value struck out in red, the new one
        // bold in green. Both fonts start from the table's own font, so its family and size are
        // kept.
        if (row.changed) {
            QFont struck = m_table->font();
            struck.setStrikeOut(true);
            previous->setFont(struck);
            previous->setForeground(AppColors::red700);
            QFont bold = m_table->font();
            bold.setBold(true);
            next->setFont(bold);
            next->setForeground(AppColors::green700);
        }
        // The orange tint is kept for modifications. With any other kind of entry a changed row
        // still gets the struck and bold text, but its background stays white.
        const QColor background = row.changed && diff.modification ? changedRow : QColor(Qt::white);
        for (QTableWidgetItem* item : {field, previous, next})
            item->setBackground(background);
        m_table->setItem(r, 0, field);
        m_table->setItem(r, 1, previous);
        m_table->setItem(r, 2, next);
    }
    // Widths in the ratio 1 : 1.5 : 1.5.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Of the 800 px width, 48 go to the column's two side margins and 4 more are held back,
    // leaving 748. Multiplying before dividing gives 187 and 280 px in whole numbers, and the last
    // column stretches over the rest. The mode had to leave Stretch first, since a stretched
    // section ignores widths set by code.
    const int room = 800 - 48 - 4;
    m_table->setColumnWidth(0, room * 2 / 8);
    m_table->setColumnWidth(1, room * 3 / 8);
    header->setStretchLastSection(true);
    // Row heights follow from how the text wraps, so they are worked out after the column widths
    // are set.
    m_table->resizeRowsToContents();
    column->addWidget(m_table, 1);
}

// open() returns at once and makes the dialog modal to its parent window, so the caller carries on
// while it is up. WA_DeleteOnClose frees it when it closes, so the returned pointer must not be
// used after that; a caller that keeps it should hold it in a QPointer.
AuditChangeDialog* AuditChangeDialog::launch(const AuditLog& entry, QWidget* parent)
{
    auto* dialog = new AuditChangeDialog(entry, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace kelvora
