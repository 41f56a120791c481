/*
 * Lays out a party list page: a header band with title, count, buttons and search field above an
 * area that shows one of four pages, namely busy, error, empty or list. The constructor builds all
 * the pages once, and the show methods then only change texts and switch the current page.
 * Selection is separate from that switch: showSelection() controls a bar that floats over the foot
 * of the list page. No button is connected to anything here.
 */
#include "widgets/party_list_frame.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "widgets/card_list_view.h"
#include "widgets/icons/party_icons.h"
#include "widgets/party_list_parts.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvora {

// The list must not be null: it is reparented below, and from then on it is deleted together with
// this frame.
PartyListFrame::PartyListFrame(const PartyListTexts& t, CardListView* list, QWidget* parent)
    : QWidget(parent), m_list(list)
{
    // Object names are the party followed by the part, so a party of "customer" gives
    // "customerHeader" and "customerAdd". The lambda holds t by reference and must not outlive the
    // constructor.
    const auto name = [&t](const char* part) { return t.party + QString::fromLatin1(part); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header band.
    auto* header = new QFrame(this);
    header->setObjectName(name("Header"));
    // The selector names this one frame because QLabel is a QFrame too; a plain QFrame rule would
    // also colour the labels inside the band. The object name has to be set first.
    header->setStyleSheet(QStringLiteral("QFrame#%1 { background: " CSS_PRIMARY "; }").arg(header->objectName()));
    auto* band = new QVBoxLayout(header);
    band->setContentsMargins(20, 16, 20, 16);
    band->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* icon = partyIconLabel(t.icon, AppColors::white, 24, header);
    icon->setFixedSize(44, 44);
    icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 12px;"));
    top->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(t.title, header);
    title->setFont(interFont(20, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    m_count = new QLabel(header);
    m_count->setObjectName(name("Count"));
    m_count->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    titles->addWidget(title);
    titles->addWidget(m_count);
    // The stretch lets the titles take the spare width, which pushes the buttons to the right
    // edge.
    top->addLayout(titles, 1);
    // Without t.refresh no button is built and m_refresh is not assigned, so code that uses the
    // button has to allow for its absence.
    if (t.refresh) {
        m_refresh = partyHeaderButton("refresh", QStringLiteral("Refresh"), false, header);
        m_refresh->setObjectName(name("Refresh"));
        top->addWidget(m_refresh);
    }
    m_add = partyHeaderButton("add", t.addLabel, true, header);
    m_add->setObjectName(name("Add"));
    top->addWidget(m_add);
    band->addLayout(top);
    m_search = new QLineEdit(header);
    m_search->setObjectName(name("Search"));
    m_search->setPlaceholderText(t.searchHint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(QIcon(partyIcon(QStringLiteral("search"), AppColors::textGrey, 18)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 10px;"
                                           " padding: 0 10px; font-size: 14px; color: " CSS_TEXT "; }"));
    band->addWidget(m_search);
    column->addWidget(header);

    // The list area in its states.
    auto* area = new QWidget(this);
    m_body = new QStackedLayout(area);
    m_busy = new QWidget(area);
    (new QVBoxLayout(m_busy))->addWidget(new BusyMark(m_busy, 32), 0, Qt::AlignCenter);

    m_errorText = new QLabel;
    m_errorText->setObjectName(name("Error"));
    m_errorText->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 14px;"));
    m_error = partyCentredState("error", AppColors::error, m_errorText, area);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_error);
    m_retry->setObjectName(name("Retry"));
    m_retry->setStyleSheet(t.outlinedRetry
                               ? QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY "; border: 1px solid " CSS_PRIMARY ";"
                                                " border-radius: 8px; padding: 8px 20px; font-weight: 600; }")
                               : QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none;"
                                                " border-radius: 8px; padding: 8px 20px; font-weight: 600; }"));
    // The cast is unchecked, so the widget from partyCentredState() must have a QVBoxLayout. The
    // stretch goes in after the button to keep free space below it; a widget added later would
    // land under that space.
    static_cast<QVBoxLayout*>(m_error->layout())->addWidget(m_retry, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(m_error->layout())->addStretch(1);

    auto* emptyTitle = new QLabel(t.emptyTitle);
    emptyTitle->setObjectName(name("Empty"));
    emptyTitle->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 16px; font-weight: 600;"));
    m_empty = partyCentredState(t.icon, AppColors::hint, emptyTitle, area);
    m_emptyHint = new QLabel(m_empty);
    m_emptyHint->setObjectName(name("EmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 13px;"));
    static_cast<QVBoxLayout*>(m_empty->layout())->addWidget(m_emptyHint);
    static_cast<QVBoxLayout*>(m_empty->layout())->addStretch(1);

    m_listArea = new QWidget(area);
    auto* listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 8, 0, 0);
    // Moves the list out of whatever parent it had, so that it is shown and hidden with the list
    // page.
    list->setParent(m_listArea);
    listColumn->addWidget(list);

    // The selection bar, laid over the foot of the list.
    m_selectionBar = new QFrame(m_listArea);
    m_selectionBar->setObjectName(name("SelectionBar"));
    m_selectionBar->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid " CSS_BORDER ";"
                                                 " border-radius: 12px; }")
                                      .arg(m_selectionBar->objectName()));
    auto* bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(16, 8, 12, 8);
    m_selectedCount = new QLabel(m_selectionBar);
    m_selectedCount->setObjectName(name("SelectedCount"));
    m_selectedCount->setStyleSheet(QStringLiteral("font-weight: 600; color: " CSS_TEXT "; border: none;"));
    bar->addWidget(m_selectedCount, 1);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), m_selectionBar);
    m_selectAll->setObjectName(name("SelectAll"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_selectionBar);
    m_cancel->setObjectName(name("SelectionCancel"));
    m_bulkDelete = new QPushButton(m_selectionBar);
    m_bulkDelete->setObjectName(name("BulkDelete"));
    m_bulkDelete->setIcon(QIcon(partyIcon(QStringLiteral("delete"), AppColors::white, 16)));
    m_bulkDelete->setStyleSheet(kPartyDeleteButtonStyle);
    bar->addWidget(m_selectAll);
    bar->addWidget(m_cancel);
    bar->addWidget(m_bulkDelete);
    m_selectionBar->hide();

    // A stacked layout makes the first widget added its current one, so the page starts out busy
    // until another show method is called. Changing this order changes the starting state.
    m_body->addWidget(m_busy);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_listArea);
    column->addWidget(area, 1);
}

void PartyListFrame::showBusy()
{
    m_body->setCurrentWidget(m_busy);
}

void PartyListFrame::showError(const QString& message)
{
    m_errorText->setText(message);
    m_body->setCurrentWidget(m_error);
}

void PartyListFrame::showEmpty(const QString& hint)
{
    m_emptyHint->setText(hint);
    m_body->setCurrentWidget(m_empty);
}

void PartyListFrame::showList()
{
    m_body->setCurrentWidget(m_listArea);
}

// Expects the current mode and count on each change, since nothing about the selection is stored
// here. With mode on and 3 selected, the bar reads "3 selected" and "Delete (3)"; with mode on and
// 0 selected, it is hidden.
void PartyListFrame::showSelection(bool selectionMode, int selected)
{
    // The margin follows the mode alone, not the count. The list therefore keeps its 80 pixels
    // while nothing is selected yet, and does not shift when the first card is picked and the bar
    // appears. The room lets the last card scroll clear of the bar.
    m_list->setViewportBottomMargin(selectionMode ? 80 : 16);
    const bool shown = selectionMode && selected > 0;
    m_selectedCount->setText(QStringLiteral("%1 selected").arg(selected));
    m_bulkDelete->setText(QStringLiteral("Delete (%1)").arg(selected));
    m_selectionBar->setVisible(shown);
    if (shown) {
        // The bar is placed on each showing because its size hint can change with the count text.
        // It is then raised so that it is drawn above the list and gets the clicks.
        placeSelectionBar();
        m_selectionBar->raise();
    }
}

void PartyListFrame::placeSelectionBar()
{
    // Coordinates are relative to the list page, the bar's parent. The bar keeps 16 pixels free at
    // each side and 12 below: in a page of 800 by 600 with a hint height of 50 it sits at x 16, y
    // 538 and is 768 wide.
    const QRect area = m_listArea->rect();
    const int height = m_selectionBar->sizeHint().height();
    m_selectionBar->setGeometry(16, area.height() - height - 12, area.width() - 32, height);
}

void PartyListFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout moves the bar, so a visible one has to be placed again for the new size.
    if (m_selectionBar->isVisible())
        placeSelectionBar();
}

} // namespace kelvora
