#pragma once

// What a list or panel shows when it has nothing: an optional icon, a title and a grey message, centred.
// The message label is named name + "Message", the title name + "Title".
//
//   auto* empty = new EmptyView(QStringLiteral("inbox"), QStringLiteral("No Laboratory Orders Found"),
//                               QStringLiteral("All sample orders have been completed or none registered."),
//                               QStringLiteral("labQueueEmpty"), this);

#include <QString>
#include <QWidget>

class QLabel;

namespace kelvora {

class EmptyView : public QWidget {
    Q_OBJECT
public:
    EmptyView(const QString& icon, const QString& title, const QString& message, const QString& name,
              QWidget* parent = nullptr);

    void setTitle(const QString& text);
    void setMessage(const QString& text);
    QString title() const;
    QString message() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace kelvora
