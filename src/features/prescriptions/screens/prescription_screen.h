#pragma once

// The store's prescriptions: a teal header (the count loaded, Refresh, Upload), then a spinner, the
// failure with "Retry", the empty hint, or the cards, the next page asked for as the list nears its
// end. Below 800 pixels the header is compact and Upload floats at the foot. A card opens its detail; its
// menu offers View and Delete (asked first). F5 reloads.

#include <QCoro/QCoroTask>

#include "widgets/file_picker.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class FloatingButton;
class LoadStateStack;
class PrescriptionListModel;
class PrescriptionListView;
class PrescriptionListNotifier;
class ProviderContainer;
struct PrescriptionResponse;

class PrescriptionScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 800;
    static constexpr int kNextPageWithin = 200;

    explicit PrescriptionScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~PrescriptionScreen() override;

    bool isCompact() const { return m_compact; }
    // The upload's file question (tests answer it); unset, the system's dialog asks.
    void setFilePicker(FilePicker picker) { m_pickFiles = std::move(picker); }
    PrescriptionListView* list() const { return m_list; }

    void openUpload();
    void openDetail(int row);
    QCoro::Task<void> confirmDelete(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void applyLayout();
    void nearEnd(int pixelsToEnd);
    void fetchThumbnails();
    void openMenu(int row);
    PrescriptionListNotifier& holder();

    ProviderContainer& m_container;
    FilePicker m_pickFiles;
    bool m_compact = false;
    QLabel* m_subtitle;
    QPushButton* m_refresh;
    QPushButton* m_upload;
    FloatingButton* m_fab;
    LoadStateStack* m_body;
    QStackedWidget* m_content;
    PrescriptionListModel* m_model;
    PrescriptionListView* m_list;
    int m_count = 0;
};

} // namespace kelvora
