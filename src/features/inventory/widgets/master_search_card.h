#pragma once

// The search card over the local stock and the master catalogue: one field, the hits listed below it (a
// box at most 280 px high that scrolls), chosen by click or by keyboard (Down, Up, Enter). What it
// searches and where a choice goes is its feed's: the new medicine's form fills itself, the bulk add
// grid a row. Choosing says where the details came from.

#include "features/inventory/models/master_drug_search_result.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QFrame>
#include <QStringList>

#include <optional>
#include <vector>

class QLineEdit;
class QListView;
class QToolButton;

namespace kelvora {

class BusyMark;
class MedicineFormNotifier;

// What a search card shows and where its choice goes.
class MasterSearchFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual const std::vector<MasterDrugSearchResult>& hits() const = 0;
    virtual bool isSearching() const = 0;
    virtual QString text() const = 0;
    // The user typed (or cleared the field).
    virtual void setText(const QString& text) = 0;
    // A hit chosen: the feed empties its hits and text; the toast to show ("" for none).
    virtual QCoro::Task<QString> choose(MasterDrugSearchResult hit) = 0;

Q_SIGNALS:
    void changed();   // the hits or the searching flag
    void textReset(); // the feed set its text itself
};

class MasterHitsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HighlightRole = Qt::UserRole + 1, FromMasterRole, DetailRole, BadgeRole };
    MasterHitsModel(MasterSearchFeed& feed, bool genericInDetails, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void reload();
    std::optional<int> highlight() const { return m_highlight; }
    void setHighlight(std::optional<int> row);

private:
    MasterSearchFeed& m_feed;
    bool m_genericInDetails;
    std::optional<int> m_highlight;
};

class MasterSearchCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    static constexpr int kBoxHeight = 280;

    struct Look {
        QString line = QStringLiteral("Search existing inventory or 2.5 Lakh+ master medicines to auto-fill & map details");
        QString hint = QStringLiteral("Type medicine name, salt name, or scan barcode...");
        bool genericInDetails = false; // the detail line starts with the generic name
        bool highlightFirst = false;   // new hits come with the first highlighted
    };

    // The new medicine's form.
    MasterSearchCard(MedicineFormNotifier& form, QWidget* parent = nullptr);
    MasterSearchCard(MasterSearchFeed& feed, Look look, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListView* hitList() const { return m_list; }
    std::optional<int> highlight() const { return m_model->highlight(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stateChanged();
    void moveHighlight(int step);
    void scrollToSelected();
    void choose(int row);

    MasterSearchFeed& m_feed;
    Look m_look;
    QLineEdit* m_field;
    QToolButton* m_clear;
    BusyMark* m_busy;
    QListView* m_list;
    MasterHitsModel* m_model;
    QStringList m_shown; // the hits the list holds
};

} // namespace kelvora
