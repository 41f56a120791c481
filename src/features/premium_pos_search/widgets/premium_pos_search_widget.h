#pragma once

// The counter's medicine search: the field and the grouped result list under it. All state and keys are
// the controller's; this view shows them and forwards the text, the keys and the clicks.

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace kelvora {

class PremiumPosSearchController;

class PremiumPosSearchWidget : public QWidget {
    Q_OBJECT
public:
    PremiumPosSearchWidget(PremiumPosSearchController& controller, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListWidget* results() const { return m_results; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();

    PremiumPosSearchController& m_controller;
    QLineEdit* m_field = nullptr;
    QListWidget* m_results = nullptr;
};

} // namespace kelvora
