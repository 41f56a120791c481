#pragma once

// The tenant's stock adjustments, newest first, narrowed to one type by the chips above the list, with
// "New Adjustment" opening the sheet that records one. Shown as a main screen of the workspace and as a
// page from the inventory screen. The list's state holder lives while this screen or its sheet is shown
// and is discarded after the last of them goes, so the screen opens afresh at page 1 with no filter.

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QHBoxLayout;

namespace kelvora {

class AddAdjustmentSheet;
class HolderFollower;
class LoadStateStack;
class ProviderContainer;
class StockAdjustmentList;
class StockAdjustmentListModel;
struct StockAdjustmentState;

// Keeps the stock adjustment holder while views of it are shown: each view enters on creation and leaves
// when it goes; the last one to leave discards the holder.
class StockAdjustmentViews {
public:
    explicit StockAdjustmentViews(ProviderContainer& container);
    ~StockAdjustmentViews();
    StockAdjustmentViews(const StockAdjustmentViews&) = delete;
    StockAdjustmentViews& operator=(const StockAdjustmentViews&) = delete;

private:
    QPointer<ProviderContainer> m_owner;
};

class StockAdjustmentScreen : public QWidget {
    Q_OBJECT
public:
    StockAdjustmentScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~StockAdjustmentScreen() override;

    // Opens the sheet of a new adjustment at the foot of this screen, over a clear backdrop that keeps
    // the list behind from clicks and the focus while it is open (modal); or focuses the one already open.
    AddAdjustmentSheet* showAddAdjustmentSheet();
    AddAdjustmentSheet* sheet() const;

    StockAdjustmentListModel* listModel() const { return m_model; }
    StockAdjustmentList* list() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const StockAdjustmentState& state);
    void askNextPageWhenLoaderShows();

    ProviderContainer& m_scope;
    StockAdjustmentViews m_views;
    HolderFollower* m_follower = nullptr;
    QMetaObject::Connection m_focusWatch; // the application's focus, kept in the open sheet
    QWidget* m_backdrop = nullptr; // over the whole screen while the sheet is open
    QHBoxLayout* m_foot = nullptr;
    QPointer<AddAdjustmentSheet> m_sheet;
    QList<QPushButton*> m_chips;
    LoadStateStack* m_body = nullptr;
    QStackedLayout* m_states = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    StockAdjustmentListModel* m_model = nullptr;
    StockAdjustmentList* m_list = nullptr;
    QWidget* m_pageFailed = nullptr;
    QLabel* m_pageFailedText = nullptr;
    bool m_nextAsked = false;
};

} // namespace kelvora
