#pragma once

// A screen's search field: where "/" brings the keyboard focus. On a screen whose search has other
// fields after it (the counter's bill discount after its medicine search), the search is marked, and
// "/" goes to the last marked field that can take the focus; a screen that marks none gets its last
// field that can.

#include <QWidget>

namespace kelvora {

inline constexpr char kSearchFieldProperty[] = "kelvoraSearchField";

inline void markSearchField(QWidget* field)
{
    field->setProperty(kSearchFieldProperty, true);
}

inline bool isSearchField(const QWidget* field)
{
    return field->property(kSearchFieldProperty).toBool();
}

} // namespace kelvora
