#pragma once

// The lab tests as a grid of painted cards, three to a row, each 2.1 times as wide as high: code and price,
// name, range and unit, category, and an edit and a delete button. A click on a button, or Enter on a card
// (edit), reports the test's row and the action.

#include "features/hms/models/hms_care_models.h"

#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace kelvora::hms {

enum class LabCardAction { Edit, Delete };

class LabTestCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The edit and delete buttons of a card.
    static std::pair<QRect, QRect> buttonRects(const QRect& card);

Q_SIGNALS:
    void actionChosen(int row, kelvora::hms::LabCardAction action);
};

class LabTestCardView : public QListView {
    Q_OBJECT
public:
    static constexpr int columns = 3;
    static constexpr int gap = 14;
    static constexpr double ratio = 2.1;

    explicit LabTestCardView(QWidget* parent = nullptr);
    void setTests(const std::vector<LabTestMasterDto>& tests);
    const LabTestMasterDto& test(int row) const { return m_tests[size_t(row)]; }

Q_SIGNALS:
    void actionChosen(int row, kelvora::hms::LabCardAction action);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateGrid();

    QStandardItemModel* m_model;
    std::vector<LabTestMasterDto> m_tests;
};

} // namespace kelvora::hms
