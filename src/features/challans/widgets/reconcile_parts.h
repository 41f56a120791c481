#pragma once

// What the two reconcile pages share: the look of a comparison status (colour, tint, symbol), the
// heading of a section, a count tile, the signed texts of stock and money differences, and the frame of
// the page (title bar, scrolling sections over a bar at the foot, the comparison's list, the question
// before the run).

#include "core/theme/app_colors.h"
#include "features/challans/logic/reconcile_comparison.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace kelvora {
class PageWindow;
}

namespace kelvora::reconcile_view {

inline const QColor kTeal = AppColors::primary;
inline const QColor kGreen = AppColors::success;
inline const QColor kRed = AppColors::error;
inline const QColor kAmber = AppColors::amber600;
inline const QColor kGrey = AppColors::textGrey;

struct StatusLook {
    QColor colour;
    QColor tint;
    QString symbol;
};
StatusLook statusLook(ComparisonStatus status);

// A section's title, with a small teal icon (a shell icon's name) before it when one is given.
QWidget* heading(const QString& icon, const QString& title, QWidget* parent);
// The count large over its label, in the status colour on its tint; the count's label is named
// "<name>Count" and returned through `count`.
QFrame* countTile(ComparisonStatus status, const QString& name, QLabel** count, QWidget* parent);

// A small grey caption over a value in `font`; the value's label is named `name`.
QWidget* captionedValue(const QString& caption, QLabel** value, const QString& name, const QFont& font, QWidget* parent);

// Units with a sign: "+3", "+0", "-3".
QString signedUnits(int units);
// Rupees with two decimals, ungrouped: "₹1234.50", "₹-12.50".
QString rupees(double amount);
// The signed rupee difference of the single reconcile page: "+₹12.50", "₹-12.50".
QString signedRupees(double amount);

// The page's title bar on `screen` (its back arrow closes the screen), with a grey subtitle after the
// title named `subtitleName`.
QWidget* titleBar(const QString& title, const QString& subtitleName, QWidget* screen, QLabel** subtitle);

// A page of sections that scroll, over what stands at its foot: cards go into `sections` from the top,
// the foot into `column` after the scroll area.
struct ScrollingPage {
    QWidget* page = nullptr;
    QWidget* content = nullptr; // the sections' parent
    QVBoxLayout* sections = nullptr;
    QVBoxLayout* column = nullptr;
};
ScrollingPage scrollingPage(QWidget* parent);

// The comparison's list under its heading; the cards are added to `cards`.
QWidget* comparisonList(const QString& title, QWidget* parent, QVBoxLayout** cards);

// The white bar at the foot of the page, named `name`, with its row.
QFrame* footBar(const QString& name, QWidget* parent, QHBoxLayout** row);

// Where a message that must outlive the page goes: the window the page covers, else the screen.
QWidget* underThePage(QWidget* screen);

// Opens `screen` as a page over opener's window; `closed` runs once it has gone, whatever it did.
PageWindow* openPage(QWidget* screen, const QString& title, QWidget* opener, std::function<void()> closed);

// The question before a reconciliation: the dialog named `name` under `title`, and its column.
QVBoxLayout* questionColumn(QDialog* dialog, const QString& name, const QString& title, int spacing);
// "Cancel" and the teal confirming button at the foot of that column, named prefix + "Cancel" and
// prefix + "Ok"; they reject and accept the dialog.
void questionButtons(QDialog* dialog, QVBoxLayout* column, const QString& confirmText, const QString& prefix);

} // namespace kelvora::reconcile_view
