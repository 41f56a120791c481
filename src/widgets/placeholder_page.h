#pragma once

// A plain page with the screen's title, shown where a screen is not built yet.

#include <QString>
#include <QWidget>

namespace kelvora {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace kelvora
