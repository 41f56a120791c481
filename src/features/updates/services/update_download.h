#pragma once

// The stream of one package download: progress values from 0 to 100, perhaps an error, then the end.
// Whoever listens owns it; deleting it cancels the download (a partly written file is removed).

#include <QObject>
#include <QString>

namespace kelvora {

class UpdateDownload : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hasEnded() const { return m_ended; }

    void emitProgress(int percent)
    {
        if (!m_ended)
            Q_EMIT progress(percent);
    }
    void emitError(const QString& message)
    {
        if (!m_ended)
            Q_EMIT error(message);
    }
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void progress(int percent);
    void error(const QString& message);
    // Always the last event, after success and after an error alike.
    void finished();

private:
    bool m_ended = false;
};

} // namespace kelvora
