#include "widgets/pdf_share.h"

#include "core/background_jobs.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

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
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

QCoro::Task<bool> SaveDialogPdfShare::share(QByteArray bytes, QString fileName, QWidget* parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder); // a dialog asked for a folder that is missing opens in the working folder
    auto* dialog = new QFileDialog(parent, QStringLiteral("Save PDF"), QDir(folder).filePath(fileName),
                                   QStringLiteral("PDF files (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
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
    if (path.isEmpty())
        co_return false;
    // A named future: GCC 12 frees a temporary awaited in the full expression too early.
    auto writing = QtConcurrent::run(&backgroundPool(), [path, bytes] { return writeFile(path, bytes); });
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("Could not save %1: %2").arg(path, error).toStdString());
    co_return true;
}

} // namespace kelvora

#include "pdf_share.moc"
