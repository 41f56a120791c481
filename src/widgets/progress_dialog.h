#pragma once

// The one dialog over work the user waits for and cannot stop: a bold message, a progress bar (moving
// to and fro while the total is not known) and a line under it; or, for short waits, a spinner alone.
// Escape and the window's close button do nothing: the code that opened it ends it with finish().
//
//   auto* progress = ProgressDialog::open(QStringLiteral("Downloading Cloud Invoices"), this);
//   progress->setMessage(QStringLiteral("Initializing..."));
//   ...
//   progress->finish();

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kelvora {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Bar, Spinner };

    // Shown at once, modal over parent's window; deletes itself after finish().
    static ProgressDialog* open(const QString& title, QWidget* parent, Kind kind = Kind::Bar);

    // The bold text above the bar.
    void setMessage(const QString& text);
    // done of total; a total below 1 shows a bar without an end.
    void setProgress(int done, int total);
    // The line under the bar; hidden while empty.
    void setDetail(const QString& text);
    // Closes the dialog; a second call does nothing.
    void finish();

    QString message() const;
    QString detail() const;
    QProgressBar* bar() const { return m_bar; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public Q_SLOTS:
    void reject() override; // only finish() closes it

Q_SIGNALS:
    // The message, the bar or the line under it changed.
    void updated();

private:
    ProgressDialog(const QString& title, Kind kind, QWidget* parent);

    QLabel* m_message = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_detail = nullptr;
    bool m_finishing = false;
};

} // namespace kelvora
