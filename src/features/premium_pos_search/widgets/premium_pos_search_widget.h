#pragma once

// The counter's medicine search: the search row (field, busy mark, "Sync Inventory Now") and, under it
// while there are results or text, the result panel: the product and batch lines, "Add Missing Item
// (Ad-Hoc)" and, in the wide layout, the details of the selected batch. All state and keys are the
// controller's; this view shows them and forwards the text, the keys, the pointer and the taps outside.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVariantAnimation;

namespace kelvora {

class BusyMark;
class PosSearchDetailsPanel;
class PosSearchResultsModel;
class PremiumPosSearchController;

class PremiumPosSearchWidget : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QCoro::Task<void>()> syncInventory; // "Sync Inventory Now": throws on failure
    };

    static constexpr int wideMaxHeight = 380;
    static constexpr int compactMaxHeight = 350;
    static constexpr int emptyPanelHeight = 50;
    static constexpr int compactBelow = 800; // window width

    PremiumPosSearchWidget(PremiumPosSearchController& controller, Hooks hooks, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListView* results() const { return m_list; }
    PosSearchResultsModel* model() const { return m_model; }
    PosSearchDetailsPanel* details() const { return m_details; }
    QWidget* panel() const { return m_panel; }
    bool isCompact() const { return m_compact; }

    // The inventory refresh of the sync button, with its notices.
    QCoro::Task<void> syncNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void scrollToSelected();
    void tappedOutside(QWidget* target);

    PremiumPosSearchController& m_controller;
    Hooks m_hooks;
    bool m_compact = false;
    QLineEdit* m_field = nullptr;
    BusyMark* m_busy = nullptr;
    QPushButton* m_sync = nullptr;
    QWidget* m_panel = nullptr;
    QListView* m_list = nullptr;
    PosSearchResultsModel* m_model = nullptr;
    QPushButton* m_adHoc = nullptr;
    QWidget* m_divider = nullptr;
    PosSearchDetailsPanel* m_details = nullptr;
    QVariantAnimation* m_scroll = nullptr;
    QString m_shownText; // the text whose search gave the lines shown
};

} // namespace kelvora
