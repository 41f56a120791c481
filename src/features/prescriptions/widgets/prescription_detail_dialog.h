#pragma once

// One prescription over the screen: a header band with the customer, doctor and upload time, the image
// (pan by dragging, zoom with the wheel or the keys + and - between half and four times the fitted
// size), or the PDF note, or "No image available"; the notes without the counter tag under it.

#include "features/prescriptions/models/prescription_response.h"

#include <QCoro/QCoroTask>

#include <QDialog>

class QStackedWidget;

namespace kelvora {

class PageImagesView;
class ProviderContainer;

class PrescriptionDetailDialog : public QDialog {
    Q_OBJECT
public:
    PrescriptionDetailDialog(ProviderContainer& container, const PrescriptionResponse& prescription,
                             const QString& address, QWidget* parent = nullptr);
    ~PrescriptionDetailDialog() override;

    // Loading, the image, or the broken-image look ("loading", "image", "failed", "pdf", "none").
    QString bodyState() const;
    PageImagesView* imageView() const { return m_view; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> load(QString address);

    ProviderContainer& m_container;
    QStackedWidget* m_body;
    PageImagesView* m_view = nullptr;
    QString m_state;
};

} // namespace kelvora
