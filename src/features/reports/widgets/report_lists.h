#pragma once

// The reports page's painted lists: the revenue of each medicine category, a table of medicines with
// their profit, and the GSTR-3B summary's rates. Each takes its rows through a setter and grows or
// shrinks to hold them.

#include "features/reports/models/report_records.h"

#include <QWidget>

namespace kelvora::reports {

// Each category: a colour stripe, the name and the revenue; a bar of the revenue against the largest;
// "12.5% margin · Profit: ₹1,000" (red for a loss).
class CategoryList : public QWidget {
    Q_OBJECT
public:
    explicit CategoryList(QWidget* parent = nullptr);
    void setCategories(std::vector<CategoryPnl> categories);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CategoryPnl> m_categories;
    double m_scale = 0;
};

// "Medicine", "Revenue", "Profit", "Margin" over at most ten rows; a loss in red on a faint red row.
class MedicinePnlTable : public QWidget {
    Q_OBJECT
public:
    explicit MedicinePnlTable(QWidget* parent = nullptr);
    void setRows(std::vector<MedicinePnl> rows);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<MedicinePnl> m_rows; // the first ten
};

// "GST Rate", "Taxable Value", "CGST", "SGST" for each rate of the sales.
class RateTable : public QWidget {
    Q_OBJECT
public:
    explicit RateTable(QWidget* parent = nullptr);
    void setRates(std::vector<GstRateRow> rates);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<GstRateRow> m_rates;
};

} // namespace kelvora::reports
