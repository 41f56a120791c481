/*
 * Shows the store's catalogues beside the lines of the selected one and lets the user create,
 * delete, fill and share them. The widgets are built once; after that the coroutines change the
 * lists, the selection and the two busy flags, and the render methods redraw from that state.
 * Since the screen can be destroyed during a wait, a coroutine tests its guard before it touches a
 * member again. Changes to lines go through changeLines, which ends by loading the lines anew, so
 * the table shows what the server holds.
 */
#include "features/catalog/screens/admin_catalog_screen.h"

#include "core/guarded.h"
#include "core/json_records.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "providers/session_service_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/database_service.h"
#include "services/preferences.h"
#include "services/session_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/plain_parts.h"
#include "widgets/text_table.h"
#include "widgets/url_opener.h"
#include "core/theme/css_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace kelvora {

namespace {

// The indicator of zero width hides the arrow Qt would draw on a button that has a menu.
const QString kTealButton = QStringLiteral(
    "QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; padding: 7px 14px; font-weight: 600; }"
    "QPushButton::menu-indicator { width: 0; }");

QString failureText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A small form asked before an action: its fields, "Cancel" and the confirming button.
struct FormDialog {
    QDialog* dialog;
    // The layout formField appends to; it sits between the heading and the buttons.
    QVBoxLayout* fields;
};

// Builds the dialog without showing it: the caller adds its fields with formField and then waits
// on askDialog. The parts are named after objectName, so "createCatalog" gives createCatalogTitle,
// createCatalogCancel and createCatalogConfirm.
FormDialog formDialog(const QString& title, const QString& objectName, const QString& confirm, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(420);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* heading = plainLabel(title, objectName + QStringLiteral("Title"), dialog);
    heading->setFont(interFont(17, QFont::Bold));
    column->addWidget(heading);
    // Placed in the column while still empty, so that fields added after this function returns
    // still land above the buttons.
    auto* fields = new QVBoxLayout();
    column->addLayout(fields);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(objectName + QStringLiteral("Cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* ok = new QPushButton(literalText(confirm), dialog);
    ok->setObjectName(objectName + QStringLiteral("Confirm"));
    // As the default button it is pressed by Enter in a field, which accepts the form.
    ok->setDefault(true);
    ok->setStyleSheet(kTealButton);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    return {dialog, fields};
}

// Appends a label and its field to the form and returns the field. The dialog owns both, so the
// pointer is good only as long as the dialog lives.
QLineEdit* formField(const FormDialog& form, const QString& label, const QString& name, const QString& hint)
{
    form.fields->addWidget(plainLabel(label, name + QStringLiteral("Label"), form.dialog));
    auto* field = new QLineEdit(form.dialog);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    form.fields->addWidget(field);
    return field;
}

} // namespace

// Puts the catalogue's address into a message and the message into the click-to-chat address as
// its text parameter. The portal is joined as it stands, so it must already end in "/", which
// shareCatalog sees to; the subdomain abc then adds "#/c/abc".
QUrl catalogShareUrl(const QString& portal, const QString& clickToChat, const QString& subdomain)
{
    const QString address = portal + QStringLiteral("#/c/") + subdomain;
    const QString message =
        QStringLiteral("Check out our pharmacy catalog and place orders directly on WhatsApp:\n") + address;
    QUrl url(clickToChat);
    // A query already in the address is kept: "a=1" becomes "a=1&text=...", and an empty one
    // becomes "text=...". It is taken fully encoded to match the part appended to it.
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += u'&';
    // The whole message is encoded, since a bare "#" would end the query and a bare "&" would
    // start a new parameter; "#" becomes %23 and the line break %0A. The result is plain ASCII, so
    // Latin-1 loses nothing.
    query += QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(message));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// Builds the widgets, draws the state without a selection and then starts the first load. The
// stacks are switched by page number in the render methods, so the order in which pages are added
// here is part of the contract.
AdminCatalogScreen::AdminCatalogScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_api(container)
{
    setObjectName(QStringLiteral("adminCatalogScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    // The search callback holds the root container rather than the screen or its own container,
    // and the database service is read only when the callback runs.
    ProviderContainer* root = &container.root();
    m_search = MedicineSearchBar::localSearch([root] { return &root->read(databaseServiceProvider); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);

    // Left: the catalogues.
    // The list is 320 px wide, 260 in a narrow window (resizeEvent).
    auto* left = m_sidebar = new QFrame(this);
    left->setObjectName(QStringLiteral("catalogSidebar"));
    left->setFixedWidth(320);
    left->setStyleSheet(QStringLiteral("QFrame#catalogSidebar { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 12, 0, 0);
    auto* leftHead = new QHBoxLayout();
    leftHead->setContentsMargins(16, 0, 12, 8);
    auto* heading = plainLabel(QStringLiteral("Your Catalogs"), QStringLiteral("catalogSidebarTitle"), left);
    heading->setFont(interFont(16, QFont::Bold));
    leftHead->addWidget(heading, 1);
    auto* create = new QPushButton(QStringLiteral("New"), left);
    create->setObjectName(QStringLiteral("catalogNew"));
    create->setIcon(shellIcon(QStringLiteral("add"), AppColors::white, 16));
    create->setStyleSheet(kTealButton);
    connect(create, &QPushButton::clicked, this, [this] { createNewCatalog(); });
    leftHead->addWidget(create);
    leftColumn->addLayout(leftHead);
    auto* divider = new QFrame(left);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    leftColumn->addWidget(divider);
    // Page 0 is the busy mark, 1 the empty text and 2 the list; renderCatalogs picks among them by
    // these numbers.
    m_listStack = new QStackedWidget(left);
    m_listStack->addWidget(centredColumn(m_listStack, {new BusyMark(nullptr, 24)}));
    auto* none = plainLabel(QStringLiteral("No catalogs found.\nCreate one to get started."), QStringLiteral("catalogsEmpty"), nullptr);
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_listStack->addWidget(centredColumn(m_listStack, {none}));
    m_list = new QListWidget(m_listStack);
    m_list->setObjectName(QStringLiteral("catalogList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 10px 12px; border-bottom: 1px solid " CSS_GREY_BAR "; }"
                                         "QListWidget::item:selected { background: " CSS_HIGHLIGHT "; color: " CSS_PRIMARY "; }"));
    // Activation serves the keyboard and the click serves the mouse. A row number is also an index
    // into m_catalogs, because renderCatalogs adds one item for each catalogue in order.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { select(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { select(m_list->row(item)); });
    m_listStack->addWidget(m_list);
    leftColumn->addWidget(m_listStack, 1);
    row->addWidget(left);

    // Right: the selected catalogue.
    auto* right = new QWidget(this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    // Kept as a member because resizeEvent turns it from a row into a column in a narrow window.
    auto* head = m_head = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* titles = new QVBoxLayout();
    m_title = plainLabel(QStringLiteral("Select a Catalog"), QStringLiteral("catalogTitle"), right);
    m_title->setFont(interFont(22, QFont::Bold));
    m_title->setWordWrap(true);
    titles->addWidget(m_title);
    m_description = plainLabel(QString(), QStringLiteral("catalogDescription"), right);
    m_description->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_description->setWordWrap(true);
    titles->addWidget(m_description);
    head->addLayout(titles, 1);
    // The three buttons share one parent, so renderSelection can hide them together while nothing
    // is selected.
    m_actions = new QWidget(right);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    auto* remove = new QPushButton(m_actions);
    remove->setObjectName(QStringLiteral("catalogDelete"));
    remove->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error, 18));
    remove->setToolTip(QStringLiteral("Delete Catalog"));
    remove->setFlat(true);
    // The selection is looked up at the click, not when the button is made. Its id is copied into
    // the coroutine, which may outlast this selection.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_selected)
            deleteCatalog(m_selected->id);
    });
    actions->addWidget(remove);
    auto* share = new QPushButton(QStringLiteral("Share on WhatsApp"), m_actions);
    share->setObjectName(QStringLiteral("catalogShare"));
    share->setIcon(shellIcon(QStringLiteral("share"), AppColors::green600, 16));
    share->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_GREEN_600 "; border: 1px solid " CSS_GREEN_600 "; border-radius: 8px; padding: 7px 12px; background: white; }"));
    connect(share, &QPushButton::clicked, this, &AdminCatalogScreen::shareCatalog);
    actions->addWidget(share);
    auto* add = new QPushButton(QStringLiteral("Add Medicine"), m_actions);
    add->setObjectName(QStringLiteral("catalogAddMedicine"));
    add->setIcon(shellIcon(QStringLiteral("add"), AppColors::white, 16));
    add->setStyleSheet(kTealButton);
    auto* menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("catalogAddMenu"));
    menu->addAction(QStringLiteral("Add Single Medicine"), this, [this] { showMedicinePicker(); });
    menu->addSeparator();
    // The first text of a pair is the menu label, the second the filter value sent to the server
    // by bulkAdd.
    const std::pair<const char*, const char*> bulk[] = {{"Bulk: All Medicines", "All"},
                                                        {"Bulk: Only In Stock", "InStock"},
                                                        {"Bulk: Not Expired", "NotExpired"},
                                                        {"Bulk: In Stock & Not Expired", "InStockNotExpired"}};
    for (const auto& [label, value] : bulk) {
        const QString filter = QString::fromLatin1(value);
        // Qt menus take a single "&" as the mark of a shortcut key, and the last label contains
        // one, so the text goes through literalText first.
        menu->addAction(literalText(QString::fromUtf8(label)), this, [this, filter] { bulkAdd(filter); });
    }
    add->setMenu(menu);
    actions->addWidget(add);
    head->addWidget(m_actions);
    rightColumn->addLayout(head);

    // Page 0 is the hint, 1 the busy mark, 2 the table and 3 the empty catalogue with its button;
    // renderLines relies on these numbers.
    m_bodyStack = new QStackedWidget(right);
    auto* hint = plainLabel(QStringLiteral("Select a catalog from the sidebar."), QStringLiteral("catalogSelectHint"), nullptr);
    hint->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_bodyStack->addWidget(centredColumn(m_bodyStack, {hint}));
    m_bodyStack->addWidget(centredColumn(m_bodyStack, {new BusyMark(nullptr, 24)}));
    m_linesModel = new TextTableModel({QStringLiteral("Medicine"), QStringLiteral("Price"), QString()}, this);
    m_linesView = new TextTableView(m_bodyStack);
    m_linesView->setObjectName(QStringLiteral("catalogLines"));
    m_linesView->setModel(m_linesModel);
    m_linesView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_linesView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_linesView->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_linesView->horizontalHeader()->resizeSection(1, 150);
    m_linesView->horizontalHeader()->resizeSection(2, 110);
    m_linesView->verticalHeader()->setDefaultSectionSize(60);
    // Table rows stand in the order of m_lines, so the row finds the line to remove. The second
    // argument can be ignored because a row has a single button.
    connect(m_linesView, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) {
        if (index.row() >= 0 && index.row() < int(m_lines.size()))
            removeItem(m_lines.at(size_t(index.row())).id);
    });
    m_bodyStack->addWidget(m_linesView);
    auto* emptyBox = new QLabel;
    emptyBox->setPixmap(shellIconPixmap(QStringLiteral("box"), AppColors::hint, 56));
    auto* emptyText = plainLabel(QStringLiteral("This catalog is empty"), QStringLiteral("catalogEmptyText"), nullptr);
    emptyText->setFont(interFont(16, QFont::DemiBold));
    auto* first = new QPushButton(QStringLiteral("Add First Medicine"));
    first->setObjectName(QStringLiteral("catalogAddFirst"));
    first->setStyleSheet(kTealButton);
    connect(first, &QPushButton::clicked, this, [this] { showMedicinePicker(); });
    m_bodyStack->addWidget(centredColumn(m_bodyStack, {emptyBox, emptyText, first}));
    rightColumn->addWidget(m_bodyStack, 1);
    row->addWidget(right, 1);

    // Both panes are drawn before the first request, so the hint shows and the actions are hidden
    // from the start.
    renderCatalogs();
    renderSelection();
    // A QCoro task starts running at once and goes on after its returned object is dropped, so
    // nothing has to hold it. The slots above start their coroutines in the same way.
    fetchCatalogs();
}

AdminCatalogScreen::~AdminCatalogScreen()
{
    // Done before the members are destroyed, so that a coroutine still waiting finds its guard
    // false and returns without touching them.
    endGuards(this);
}

void AdminCatalogScreen::showError(const QString& message)
{
    AppNotification::snackBar(this, message, {.background = SnackColors::red});
}

// Rebuilds the list from m_catalogs and marks the selected entry by comparing ids, since the
// selection is a copy and not a reference into the vector.
void AdminCatalogScreen::renderCatalogs()
{
    m_list->clear();
    for (const CatalogDto& c : m_catalogs) {
        // Constructed with the list as parent, the item adds itself to the list, which then owns
        // it and deletes it at the next clear().
        auto* item = new QListWidgetItem(c.description ? c.name + QLatin1Char('\n') + *c.description : c.name, m_list);
        item->setToolTip(c.description.value_or(QString()));
        if (m_selected && m_selected->id == c.id) {
            QFont bold = interFont(14, QFont::DemiBold);
            item->setFont(bold);
            // This sets off neither a click nor an activation, the two signals the screen listens
            // to, so redrawing does not call select again.
            m_list->setCurrentItem(item);
        }
    }
    // Busy comes before the other two cases, so a reload hides even a filled list until its reply
    // is in.
    m_listStack->setCurrentIndex(m_catalogsBusy ? 0 : m_catalogs.empty() ? 1 : 2);
}

// Redraws the whole right side for m_selected. It ends in renderLines, so code that changes the
// selection needs this one call for the title, the actions and the table.
void AdminCatalogScreen::renderSelection()
{
    m_title->setText(m_selected ? m_selected->name : QStringLiteral("Select a Catalog"));
    m_description->setText(m_selected ? m_selected->description.value_or(QString()) : QString());
    m_description->setVisible(m_selected && m_selected->description);
    m_actions->setVisible(m_selected.has_value());
    renderLines();
}

// Fills the table from m_lines and then chooses the page. It can be called at any moment: it only
// reads the selection, the lines and the busy flag.
void AdminCatalogScreen::renderLines()
{
    std::vector<TableRow> rows;
    for (const CatalogItemDto& line : m_lines) {
        // Under the name: the maker (when there is one), then the stock, each on a line of its own.
        TableCell name = TableCell::strong(line.medicineName);
        name.detail = (line.manufacturerName ? *line.manufacturerName + QLatin1Char('\n') : QString()) +
                      QStringLiteral("Stock: ") + formatReal(line.stockQuantity);
        TableCell price = TableCell::coloured(formatRupees(line.linePrice()), AppColors::green600);
        price.bold = true;
        price.alignRight = true;
        // Only a special price brings the struck line. With a selling price of 100, a special
        // price of 80 and no display price, the cell shows 80 with 100 struck beneath it; without
        // the special price it shows 100 alone.
        if (line.customPrice) {
            price.detail = QStringLiteral("MRP: ₹") + formatMoney2(line.sellingPrice);
            price.detailStruck = true;
        }
        rows.push_back({name, price, TableCell::recordingIconButtons({{QStringLiteral("delete"), QStringLiteral("Remove from catalog"), AppColors::error}})});
    }
    m_linesModel->setRows(std::move(rows));
    // The order of the tests matters: no selection shows the hint even while a request is running,
    // and the empty page waits until loading is over, so it does not flash up before the lines
    // arrive.
    if (!m_selected)
        m_bodyStack->setCurrentIndex(0);
    else if (m_linesBusy)
        m_bodyStack->setCurrentIndex(1);
    else
        m_bodyStack->setCurrentIndex(m_lines.empty() ? 3 : 2);
}

void AdminCatalogScreen::resizeEvent(QResizeEvent* event)
{
    // Below this width the catalogue's name and its three actions do not fit one row beside the list.
    constexpr int sideBySide = 960;
    // A width of 960 gives the 320 px list and a header in one row; 959 gives 260 px and the
    // actions below the title.
    const bool wide = width() >= sideBySide;
    m_sidebar->setFixedWidth(wide ? 320 : 260);
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // A resize sends many events, so the header is laid out anew only when the direction really
    // changes. The outer layout is invalidated too, because the header's height differs between
    // the two forms.
    if (m_head->direction() != direction) {
        m_head->setDirection(direction);
        m_head->parentWidget()->layout()->invalidate();
    }
    QWidget::resizeEvent(event);
}

// Makes a row of the list the current catalogue and loads its lines. A row outside m_catalogs,
// such as the -1 Qt gives for an unknown item, is ignored.
void AdminCatalogScreen::select(int row)
{
    if (row < 0 || row >= int(m_catalogs.size()))
        return;
    // A copy, so the selection outlives the next replacement of m_catalogs. It must be set before
    // fetchItems, which drops a reply whose catalogue is not the selected one.
    m_selected = m_catalogs.at(size_t(row));
    renderCatalogs();
    renderSelection();
    fetchItems(m_selected->id);
}

// Loads the list of catalogues and then the lines of the selected one. It also finishes
// createNewCatalog and deleteCatalog, which call it with the busy flag already set and leave it to
// be cleared here.
QCoro::Task<void> AdminCatalogScreen::fetchCatalogs()
{
    const Guarded<AdminCatalogScreen> self(this);
    m_catalogsBusy = true;
    renderCatalogs();
    QString failure;
    try {
        const json reply = co_await m_api.get("/api/v1/catalogs");
        // Read into a local first: if one record is malformed the reader throws and the earlier
        // m_catalogs stays as it was.
        std::vector<CatalogDto> read = readRecordList<CatalogDto>(reply);
        if (!self)
            co_return;
        m_catalogs = std::move(read);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // Tested again because a failed request arrives here through the handler, past the test inside
    // the try block, and the screen may have gone in the meantime.
    if (!self)
        co_return;
    m_catalogsBusy = false;
    if (!failure.isEmpty()) {
        renderCatalogs();
        showError(QStringLiteral("Failed to load catalogs: ") + failure);
        co_return;
    }
    // The first catalogue is chosen only when nothing is selected. A selection already made stays,
    // which is how a newly created catalogue remains the open one.
    if (!m_catalogs.empty() && !m_selected)
        m_selected = m_catalogs.front();
    renderCatalogs();
    renderSelection();
    if (m_selected)
        co_await fetchItems(m_selected->id);
}

// Loads the lines of one catalogue. The id is taken by value because the coroutine outlives the
// call, and m_selected, where callers get it from, can change during the wait.
QCoro::Task<void> AdminCatalogScreen::fetchItems(QString catalogId)
{
    const Guarded<AdminCatalogScreen> self(this);
    // Each call takes a new ticket. If the user picks A and then B, the reply for A finds its
    // ticket out of date and is dropped, even if it comes in last.
    const quint64 ticket = m_itemsTicket.next();
    m_linesBusy = true;
    renderLines();
    QString failure;
    std::vector<CatalogItemDto> read;
    try {
        const json reply = co_await m_api.get(ApiPath("/api/v1/catalogs") / catalogId / "items");
        read = readRecordList<CatalogItemDto>(reply);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // Only the newest request's reply, and only for the catalogue still selected.
    if (!self || !m_itemsTicket.isCurrent(ticket) || !m_selected || m_selected->id != catalogId)
        co_return;
    // Only a request that passed the test above gets here; one overtaken by a newer request leaves
    // the busy mark to that one.
    m_linesBusy = false;
    if (failure.isEmpty())
        m_lines = std::move(read);
    else
        showError(QStringLiteral("Failed to load items: ") + failure);
    renderLines();
}

// Asks for a name and a description, creates the catalogue on the server, selects it and reloads
// the list.
QCoro::Task<void> AdminCatalogScreen::createNewCatalog()
{
    const Guarded<AdminCatalogScreen> self(this);
    const FormDialog form = formDialog(QStringLiteral("Create New Catalog"), QStringLiteral("createCatalog"),
                                       QStringLiteral("Create"), this);
    QLineEdit* name = formField(form, QStringLiteral("Catalog Name *"), QStringLiteral("catalogName"),
                                QStringLiteral("e.g. Summer Sale, Chronic Meds"));
    QLineEdit* description = formField(form, QStringLiteral("Description (Optional)"), QStringLiteral("catalogDescriptionField"), {});
    name->setFocus();
    QString typedName, typedDescription;
    // The texts are copied at the moment of acceptance, while the fields surely exist, so nothing
    // after the wait has to read the dialog. The references point to locals of this coroutine,
    // which stay alive while it is suspended.
    connect(form.dialog, &QDialog::accepted, form.dialog, [&typedName, &typedDescription, name, description] {
        typedName = name->text().trimmed();
        typedDescription = description->text();
    });
    const bool yes = co_await askDialog(form.dialog);
    // A name of blanks only has been trimmed to nothing and ends here, like Cancel, without a
    // request.
    if (!self || !yes || typedName.isEmpty())
        co_return;
    m_catalogsBusy = true;
    renderCatalogs();
    // A blank description becomes none and is sent as null, not as an empty string.
    json body{{"name", ss(typedName)}, {"description", jsonTextOrNull(descriptionFrom(typedDescription))}};
    bool created = false;
    try {
        const json reply = co_await m_api.send("POST", "/api/v1/catalogs", std::move(body));
        // The reply must itself be a complete catalogue. One that cannot be read throws and is
        // reported as a failed creation.
        CatalogDto catalog = CatalogDto::fromJson(reply);
        if (!self)
            co_return;
        // Selected before the reload, so fetchCatalogs keeps the new catalogue open and loads its
        // lines instead of falling back to the first in the list.
        m_selected = std::move(catalog);
        created = true;
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    if (!created) {
        // On failure no reload follows, so the busy mark has to be taken down here.
        m_catalogsBusy = false;
        renderCatalogs();
        showError(QStringLiteral("Failed to create catalog"));
        co_return;
    }
    co_await fetchCatalogs();
}

// Deletes a catalogue after a confirmation. The id is fixed when the question is asked, so the
// answer applies to that catalogue whatever is selected later.
QCoro::Task<void> AdminCatalogScreen::deleteCatalog(QString catalogId)
{
    const Guarded<AdminCatalogScreen> self(this);
    ConfirmText text;
    text.title = QStringLiteral("Delete Catalog");
    text.message = QStringLiteral("Are you sure you want to delete this catalog? This cannot be undone.");
    text.confirmLabel = QStringLiteral("Delete");
    text.confirmStyle = QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; border-radius: 6px; padding: 6px 16px; }");
    text.objectName = QStringLiteral("deleteCatalog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    if (!self || !yes)
        co_return;
    m_catalogsBusy = true;
    renderCatalogs();
    QString failure;
    try {
        co_await m_api.send("DELETE", ApiPath("/api/v1/catalogs") / catalogId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        m_catalogsBusy = false;
        renderCatalogs();
        showError(QStringLiteral("Failed to delete catalog: ") + failure);
        co_return;
    }
    // Another catalogue may have been selected during the wait, and then the right side is left
    // alone. Otherwise the selection is emptied, which lets fetchCatalogs open the first one that
    // remains.
    if (m_selected && m_selected->id == catalogId) {
        m_selected.reset();
        m_lines.clear();
        renderSelection();
    }
    co_await fetchCatalogs();
}

// Gives the medicine picked in the search bar, or none when the dialog is dismissed. After the
// wait it uses only its locals, so it needs no guard; the caller tests its own.
QCoro::Task<std::optional<MedicineListItemDto>> AdminCatalogScreen::pickMedicine()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("medicinePicker"));
    dialog->setWindowTitle(QStringLiteral("Select Medicine to Add"));
    dialog->resize(600, 420);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    auto* heading = plainLabel(QStringLiteral("Select Medicine to Add"), QStringLiteral("medicinePickerTitle"), dialog);
    heading->setFont(interFont(17, QFont::Bold));
    column->addWidget(heading);
    auto* bar = new MedicineSearchBar(m_search, QStringLiteral("Type medicine name or scan barcode..."), dialog);
    bar->setObjectName(QStringLiteral("catalogMedicineSearch"));
    column->addWidget(bar);
    column->addStretch(1);
    // Shared between this coroutine and the slot below, so the value exists as long as either of
    // them does.
    auto chosen = std::make_shared<std::optional<MedicineListItemDto>>();
    // Picking a result accepts the dialog at once, which is why it has no confirming button.
    connect(bar, &MedicineSearchBar::selected, dialog, [dialog, chosen](const MedicineListItemDto& medicine) {
        *chosen = medicine;
        dialog->accept();
    });
    bar->field()->setFocus();
    const bool picked = co_await askDialog(dialog);
    if (!picked)
        co_return std::nullopt;
    std::optional<MedicineListItemDto> result = *chosen;
    co_return result;
}

// Runs two dialogs in turn, the medicine and then its optional special price, and sends the new
// line through changeLines. The selection is tested again after each wait, since changeLines adds
// to whatever is selected at that moment.
QCoro::Task<void> AdminCatalogScreen::showMedicinePicker()
{
    if (!m_selected)
        co_return;
    const Guarded<AdminCatalogScreen> self(this);
    const std::optional<MedicineListItemDto> medicine = co_await pickMedicine();
    if (!self || !medicine || !m_selected)
        co_return;
    const FormDialog form = formDialog(QStringLiteral("Add ") + medicine->name, QStringLiteral("addToCatalog"),
                                       QStringLiteral("Add to Catalog"), this);
    QLineEdit* price = formField(form, QStringLiteral("Special Catalog Price (Optional)"), QStringLiteral("specialPrice"),
                                 QStringLiteral("Current MRP: ₹") + formatMoney2(medicine->mrpPrice));
    price->setFocus();
    QString typed;
    connect(form.dialog, &QDialog::accepted, form.dialog, [&typed, price] { typed = price->text(); });
    const bool yes = co_await askDialog(form.dialog);
    if (!self || !yes || !m_selected)
        co_return;
    json body{{"medicineId", ss(medicine->id)}};
    // A typed 80 is sent as customPrice 80. An empty field, letters or -5 leave the member out,
    // and the line is added without a special price.
    if (const std::optional<double> special = specialPriceFrom(typed))
        body["customPrice"] = *special;
    const QStringList below{QStringLiteral("items")};
    co_await changeLines("POST", below, std::move(body), ApiQuery(), true, QStringLiteral("Failed to add item: "), QString());
}

// The one path for adding, bulk adding and removing lines: it sends the request, reports the
// outcome and reloads. The arguments are taken by value because they must survive the wait.
QCoro::Task<void> AdminCatalogScreen::changeLines(QByteArray method, QStringList below, std::optional<json> body,
                                                  ApiQuery query, bool busy, QString failurePrefix, QString success)
{
    if (!m_selected)
        co_return;
    const Guarded<AdminCatalogScreen> self(this);
    // The path is complete before the wait, so a later change of selection cannot redirect the
    // request. With below holding "items" and "17" it ends in items/17 under the catalogue's id.
    ApiPath path = ApiPath("/api/v1/catalogs") / m_selected->id;
    for (const QString& segment : below)
        path /= segment;
    // Adding hides the table behind the busy mark at once; removing passes false, so the rows stay
    // visible until the reload starts.
    if (busy) {
        m_linesBusy = true;
        renderLines();
    }
    // Optional rather than an empty string, so that an exception without any text still counts as
    // a failure.
    std::optional<QString> failure;
    try {
        co_await m_api.send(std::move(method), std::move(path), std::move(body), std::move(query));
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        m_linesBusy = false;
        renderLines();
        // A prefix ends with ": " and takes the failure's text; a fixed message does not.
        showError(failurePrefix.endsWith(QLatin1String(": ")) ? failurePrefix + *failure : failurePrefix);
        co_return;
    }
    // An empty text means no notice: only the bulk add passes one, and for the others the reloaded
    // table shows the result.
    if (!success.isEmpty())
        AppNotification::snackBar(this, success, {.background = SnackColors::green});
    // Loads the catalogue selected now, which need not be the one that was changed. fetchItems
    // also clears the busy flag set above.
    if (m_selected)
        co_await fetchItems(m_selected->id);
}

// The failure text has no ": " at its end, so changeLines shows it as it is, without the server's
// reason.
QCoro::Task<void> AdminCatalogScreen::removeItem(QString itemId)
{
    const QStringList below{QStringLiteral("items"), itemId};
    co_await changeLines("DELETE", below, std::nullopt, ApiQuery(), false, QStringLiteral("Failed to remove item"), QString());
}

// The filter travels in the query and the request has no body; which medicines match is left to
// the server.
QCoro::Task<void> AdminCatalogScreen::bulkAdd(QString filter)
{
    ApiQuery query;
    query.add(QStringLiteral("filter"), filter);
    const QStringList below{QStringLiteral("items"), QStringLiteral("bulk")};
    co_await changeLines("POST", below, std::nullopt, std::move(query), true, QStringLiteral("Failed to bulk add items: "),
                         QStringLiteral("Bulk add completed successfully!"));
}

// Opens a chat with a ready message that links to the store's public catalogue. The link is made
// from the subdomain alone, not from the selected catalogue.
void AdminCatalogScreen::shareCatalog()
{
    QString portal = QString::fromLatin1(kDefaultCatalogPortal);
    QString chat = QString::fromLatin1(kDefaultClickToChat);
    QString subdomain;
    try {
        const Preferences& prefs = m_container.read(sharedPreferencesProvider);
        // A stored address replaces the default, and a missing one leaves it. The defaults are set
        // before the try block, so they also hold when reading the store throws.
        portal = prefs.getString(QStringLiteral("catalogPortalUrl")).value_or(portal);
        chat = prefs.getString(QStringLiteral("clickToChatUrl")).value_or(chat);
        subdomain = m_container.read(sessionServiceProvider).subdomain();
    } catch (const std::logic_error&) {
        // A container without the preferences store: no stored sign-in either.
    }
    // Without a subdomain the link would lead to no store, so nothing is opened. This also covers
    // the exception above, which leaves the text empty.
    if (subdomain.isEmpty()) {
        showError(QStringLiteral("Tenant slug not found in session"));
        return;
    }
    // catalogShareUrl appends "#/c/" directly, so the closing slash is supplied here when the
    // stored address lacks one.
    if (!portal.endsWith(u'/'))
        portal += u'/';
    const QUrl url = catalogShareUrl(portal, chat, subdomain);
    UrlOpener& opener = m_container.read(urlOpenerProvider);
    // The address is opened only if the opener says it can handle it; a refusal and a failed
    // opening give the same message.
    if (!opener.canOpen(url) || !opener.open(url))
        showError(QStringLiteral("Could not launch WhatsApp. Ensure it is installed."));
}

} // namespace kelvora
