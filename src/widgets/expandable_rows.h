#pragma once

// The view rows of a grid whose lines can open a details row under them (the bulk grids): each item is
// one view row, followed by a second one while its `isExpanded` is set. Items are shared by pointer
// between successive lists, so the same item keeps its view rows.

#include <memory>
#include <vector>

namespace kelvora {

template <class Item>
class ExpandableRows {
public:
    using Items = std::vector<std::shared_ptr<Item>>;

    // Whether `items` would give other view rows than the present ones (the model must be reset).
    bool differsFrom(const Items& items) const { return rowsFor(items) != m_rows; }
    void set(const Items& items)
    {
        m_items = items;
        m_rows = rowsFor(items);
    }
    const Items& items() const { return m_items; }
    int count() const { return int(m_rows.size()); }

    // The item of a view row (its position in the list), -1 for none.
    int itemAt(int viewRow) const
    {
        if (viewRow < 0 || viewRow >= count())
            return -1;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == m_rows[size_t(viewRow)].item)
                return int(i);
        return -1;
    }
    // The main view row of the item at `item` in the list, or of `item` itself; -1 for none.
    int viewRowOf(int item) const
    {
        return item < 0 || item >= int(m_items.size()) ? -1 : viewRowOf(m_items[size_t(item)].get());
    }
    int viewRowOf(const Item* item) const
    {
        for (size_t r = 0; r < m_rows.size(); ++r)
            if (!m_rows[r].details && m_rows[r].item == item)
                return int(r);
        return -1;
    }
    bool isDetails(int viewRow) const { return viewRow >= 0 && viewRow < count() && m_rows[size_t(viewRow)].details; }
    // The item edited on a main view row; null on a details row.
    Item* itemOfRow(int viewRow) const
    {
        if (viewRow < 0 || viewRow >= count() || m_rows[size_t(viewRow)].details)
            return nullptr;
        return const_cast<Item*>(m_rows[size_t(viewRow)].item);
    }
    std::shared_ptr<Item> pointerOfRow(int viewRow) const
    {
        const int at = itemAt(viewRow);
        return at < 0 ? nullptr : m_items[size_t(at)];
    }

private:
    struct Row {
        const Item* item;
        bool details;
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> rowsFor(const Items& items)
    {
        std::vector<Row> rows;
        rows.reserve(items.size());
        for (const auto& item : items) {
            rows.push_back(Row{item.get(), false});
            if (item->isExpanded)
                rows.push_back(Row{item.get(), true});
        }
        return rows;
    }

    Items m_items;
    std::vector<Row> m_rows;
};

} // namespace kelvora
