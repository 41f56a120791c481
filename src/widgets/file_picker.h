#pragma once

// Asking the user for files to open (a supplier's bill, say): the system's open dialog, modal over its
// parent. A screen that asks keeps a FilePicker that tests set, so that they answer paths without a
// dialog; unset, the system's dialog asks.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kelvora {

struct FileQuestion {
    QString title;
    QString filter; // "Bill (*.pdf *.jpg *.jpeg *.png)"
    bool several = false;
};

using FilePicker = std::function<QStringList(const FileQuestion&)>;

// The paths chosen, in the dialog's order; none when the dialog was turned down. Through `picker` when
// one is set.
QStringList pickFiles(const FilePicker& picker, const FileQuestion& question, QWidget* parent);

} // namespace kelvora
