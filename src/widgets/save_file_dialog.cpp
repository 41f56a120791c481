#include "widgets/save_file_dialog.h"

#include "core/background_jobs.h"
#include "core/private_files.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace kelvora {

namespace {

// Carries the chosen path out of the dialog once it has closed (empty: turned down or gone).
class SaveChoice : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void made(QString path);
};

// Empty when written; else why not.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Reports, ledgers and invoices name customers, amounts and GSTINs: for the user alone.
    if (!keepOpenFilePrivate(file))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

QString SaveFileDialog::documentsFolder(const QString& below)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return below.isEmpty() ? documents : QDir(documents).filePath(below);
}

QString SaveFileDialog::reportsFolder()
{
    const QString kelvora = documentsFolder(QStringLiteral("Kelvora"));
    const QString reports = QDir(kelvora).filePath(QStringLiteral("Reports"));
    makePrivateFolder(kelvora);
    makePrivateFolder(reports);
    return reports;
}

QCoro::Task<QString> SystemSaveFileDialog::ask(Request request, QWidget* parent)
{
    const QString folder = request.folder.isEmpty() ? documentsFolder() : request.folder;
    // A dialog asked for a folder that is missing opens in the working folder. Made, it is the user's alone;
    // a folder already there (the documents folder itself) is left as it is.
    if (!QFileInfo(folder).isDir())
        makePrivateFolder(folder);
    const QString filter = QStringLiteral("%1 files (*.%2)").arg(request.extension.toUpper(), request.extension);
    auto* dialog = new QFileDialog(parent, request.title, QDir(folder).filePath(request.fileName), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(request.extension);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    SaveChoice choice;
    auto given = std::make_shared<bool>(false);
    const auto give = [&choice, given](const QString& path) {
        if (std::exchange(*given, true))
            return;
        QMetaObject::invokeMethod(&choice, [&choice, path] { emit choice.made(path); }, Qt::QueuedConnection);
    };
    QObject::connect(dialog, &QDialog::finished, &choice, [dialog, give](int result) {
        const QStringList files = dialog->selectedFiles();
        give(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    QObject::connect(dialog, &QObject::destroyed, &choice, [give] { give(QString()); });
    dialog->open();
    const QString path = co_await qCoro(&choice, &SaveChoice::made);
    co_return path;
}

QCoro::Task<void> writeWholeFile(QString path, QByteArray bytes)
{
    auto write = [path, bytes] { return writeFile(path, bytes); };
    QCoro::Task<QString> writing = inBackground(std::move(write));
    const QString error = co_await std::move(writing);
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("Could not save %1: %2").arg(path, error).toStdString());
}

} // namespace kelvora

#include "save_file_dialog.moc"
