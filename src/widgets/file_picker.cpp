/*
 * Gets paths from the picker when one is set, else from Qt's open dialog.
 */
#include "widgets/file_picker.h"

#include <QFileDialog>

namespace kelvora {

QStringList pickFiles(const FilePicker& picker, const FileQuestion& question, QWidget* parent)
{
    if (picker)
        return picker(question);
    if (question.several)
        return QFileDialog::getOpenFileNames(parent, question.title, QString(), question.filter);
    const QString path = QFileDialog::getOpenFileName(parent, question.title, QString(), question.filter);
    // A dialog turned down gives an empty path, which must not count as a file.
    return path.isEmpty() ? QStringList() : QStringList{path};
}

} // namespace kelvora
