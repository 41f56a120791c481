/*
 * Builds the import page once in the constructor and from then on only updates it. The click
 * handlers call the import holder and change no widget themselves; the outcome comes back as a
 * BulkImportState, from which render sets checks, texts, visibility and table rows. placeCards is
 * a separate path: it arranges the type cards by the widget's width and runs again on a resize.
 * Both work on widgets the constructor must have made first, and both find the cards through
 * m_cards, filled from one table of import types.
 */
#include "features/bulk_import/screens/bulk_import_screen.h"

#include "core/container/holder_follower.h"
#include "core/container/provider_container.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/bulk_import/providers/bulk_import_provider.h"
#include "widgets/flow_layout.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The key ties several places together: it is the argument of selectType, the value render
// compares with the state's selectedType, the index into m_cards and the ending of the card's
// object name.
struct ImportType {
    const char* key;
    const char* icon; // a line icon's name
    const char* label;
    const char* description;
};

// The order here is the order on the page. m_cards is a sorted map and would give category,
// customer, medicine, supplier, so placeCards walks this table instead.
constexpr ImportType kTypes[] = {
    {"supplier", "business", "Supplier", "Import supplier records"},
    {"customer", "people", "Customer", "Import customer data"},
    {"category", "category", "Category", "Import product categories"},
    {"medicine", "medication", "Medicine", "Import medicine inventory"},
};

constexpr int kTypeIconSize = 32;

// The button's own frame follows its checked state through this sheet alone. The icon and the
// labels are child widgets, so render recolours the icon and the name separately.
const QString kCardStyle = QStringLiteral(
    "QPushButton { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; padding: 12px; text-align: center; color: " CSS_TEXT_SECONDARY "; }"
    "QPushButton:checked { background: " CSS_PRIMARY_TINT "; border: 2px solid " CSS_PRIMARY "; }");

// Only the unfilled look gets rules for the disabled state: render disables the download button
// while it works, but hides the filled import button instead.
QPushButton* actionButton(const QString& text, const QString& name, bool primary, QWidget* parent)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    b->setStyleSheet(primary ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 6px; "
                                              "padding: 0 16px; font-weight: 600; }")
                             : QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY_DARK "; border: 1px solid " CSS_TEAL_200 "; "
                                              "border-radius: 6px; padding: 0 14px; font-weight: 600; } ")
                                   + AppTheme::disabledUnfilledButtonRules());
    return b;
}

// Starts hidden, so an empty coloured box never shows before render has a message for it. Plain
// text keeps markup characters in a message visible as typed rather than interpreted.
QLabel* banner(const QString& name, bool error, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(error ? QStringLiteral("background: " CSS_RED_50 "; border: 1px solid " CSS_RED_300 "; color: " CSS_RED_700 "; border-radius: 8px; padding: 10px 12px;")
                               : QStringLiteral("background: " CSS_GREEN_50 "; border: 1px solid " CSS_GREEN_300 "; color: " CSS_GREEN_700 "; border-radius: 8px; padding: 10px 12px;"));
    label->hide();
    return label;
}

} // namespace

// Every widget is created here, whatever the state, and render later only shows, hides and fills
// them. That is why render can use the members without null checks, and why a new widget that
// render touches has to be made before the last lines of this constructor.
BulkImportScreen::BulkImportScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("bulkImportScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    auto* page = new QWidget;
    scroll->setWidget(page);
    m_page = page;
    m_scroll = scroll;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto* heading = new QLabel(QStringLiteral("Bulk Import"), page);
    heading->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: " CSS_TEXT ";"));
    column->addWidget(heading);
    auto* intro = new QLabel(QStringLiteral("Import suppliers, customers, categories, or medicines from Excel/CSV files. Download a "
                                            "template first to ensure correct formatting."),
                             page);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    column->addWidget(intro);
    auto* pick = new QLabel(QStringLiteral("Select Import Type"), page);
    pick->setStyleSheet(QStringLiteral("font-weight: 600; color: " CSS_TEXT ";"));
    column->addWidget(pick);

    m_grid = new QWidget(page);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(12);
    for (const ImportType& t : kTypes) {
        const QString key = QString::fromLatin1(t.key);
        auto* card = new QPushButton(m_grid);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(10, 10, 10, 10);
        inside->setSpacing(4);
        auto* icon = new QLabel(card);
        icon->setObjectName(QStringLiteral("importTypeIcon"));
        icon->setAlignment(Qt::AlignCenter);
        // The labels lie on top of the button; without this they would take the mouse events meant
        // for it, and a click on the icon or the text would not reach the card.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Kept on the label because render draws the pixmap anew in another colour and has only
        // the card to start from.
        icon->setProperty("iconName", QString::fromLatin1(t.icon));
        inside->addWidget(icon);
        const struct {
            QString text;
            QString style;
        } lines[] = {{QString::fromLatin1(t.label), QStringLiteral("font-weight: 600;")},
                     {QString::fromLatin1(t.description), QStringLiteral("font-size: 11px; color: " CSS_TEXT_GREY ";")}};
        for (const auto& line : lines) {
            auto* label = new QLabel(line.text, card);
            // The address comparison picks out the first line, and works only because the loop
            // takes the lines by reference. render looks the name label up by this object name and
            // uses the result unchecked, so the two spellings must stay equal.
            label->setObjectName(&line == &lines[0] ? QStringLiteral("importTypeLabel") : QStringLiteral("importTypeDescription"));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setStyleSheet(line.style);
            // The style without a colour. render appends the colour to this each time, so colours
            // don't pile up in the sheet as the choice changes.
            label->setProperty("baseStyle", line.style);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(label);
        }
        card->setObjectName(QStringLiteral("importType_") + key);
        card->setCheckable(true);
        card->setCursor(Qt::PointingHandCursor);
        card->setStyleSheet(kCardStyle);
        // A push button reckons its size hint from its own text and icon, not from a layout placed
        // inside it, so the card needs an explicit height to hold three lines.
        card->setMinimumHeight(110);
        // Connected to clicked, not toggled: setChecked in render emits only toggled, so showing a
        // state never calls selectType again.
        connect(card, &QPushButton::clicked, this, [this, key] { holder().selectType(key); });
        m_cards.emplace(key, card);
    }
    column->addWidget(m_grid);

    // Actions.
    m_actions = new QWidget(page);
    // A row that goes on to a second line when the page is narrow.
    auto* actions = new FlowLayout(m_actions, 12);
    actions->setContentsMargins(0, 4, 0, 4);
    m_download = actionButton(QStringLiteral("Download Template"), QStringLiteral("importDownload"), false, m_actions);
    m_choose = actionButton(QStringLiteral("Choose File"), QStringLiteral("importChoose"), false, m_actions);
    m_choose->setIcon(shellIcon(QStringLiteral("folder"), AppColors::primaryDark, 18));
    // The chip of the chosen file: a file icon and its name.
    m_fileChipBox = new QFrame(m_actions);
    m_fileChipBox->setObjectName(QStringLiteral("importFileChipBox"));
    m_fileChipBox->setStyleSheet(QStringLiteral("#importFileChipBox { background: " CSS_GREY_BAR "; border-radius: 14px; }"));
    auto* chipLine = new QHBoxLayout(m_fileChipBox);
    chipLine->setContentsMargins(12, 6, 12, 6);
    chipLine->setSpacing(6);
    auto* fileIcon = new QLabel(m_fileChipBox);
    fileIcon->setPixmap(shellIconPixmap(QStringLiteral("file"), AppColors::textSecondary, 16));
    chipLine->addWidget(fileIcon);
    m_fileChip = new QLabel(m_fileChipBox);
    m_fileChip->setObjectName(QStringLiteral("importFileChip"));
    // File names may hold characters such as < or &, which are shown as they are.
    m_fileChip->setTextFormat(Qt::PlainText);
    m_fileChip->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    chipLine->addWidget(m_fileChip);
    m_import = actionButton(QStringLiteral("Import Data"), QStringLiteral("importUpload"), true, m_actions);
    m_import->setIcon(shellIcon(QStringLiteral("upload"), AppColors::white, 18));
    m_processing = new QWidget(m_actions);
    m_processing->setObjectName(QStringLiteral("importProcessing"));
    auto* processingRow = new QHBoxLayout(m_processing);
    processingRow->setContentsMargins(0, 0, 0, 0);
    processingRow->addWidget(new BusyMark(m_processing, 18));
    processingRow->addWidget(new QLabel(QStringLiteral("Processing..."), m_processing));
    // The order of this list is the order in the row. The casts give the braces a single element
    // type.
    for (QWidget* w : {static_cast<QWidget*>(m_download), static_cast<QWidget*>(m_choose), static_cast<QWidget*>(m_fileChipBox),
                       static_cast<QWidget*>(m_import), m_processing})
        actions->addWidget(w);
    column->addWidget(m_actions);
    // The returned task is dropped on purpose in these handlers: a QCoro task starts at once and
    // runs on without being awaited. Its progress and outcome reach the page through the state.
    connect(m_download, &QPushButton::clicked, this, [this] { holder().downloadTemplate(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { holder().pickFile(); });
    connect(m_import, &QPushButton::clicked, this, [this] { holder().uploadFile(); });

    m_status = banner(QStringLiteral("importStatus"), false, page);
    m_error = banner(QStringLiteral("importError"), true, page);
    column->addWidget(m_status);
    column->addWidget(m_error);

    // Results.
    m_results = new QWidget(page);
    m_results->setObjectName(QStringLiteral("importResults"));
    auto* results = new QVBoxLayout(m_results);
    results->setContentsMargins(0, 8, 0, 0);
    results->setSpacing(10);
    auto* resultsHeading = new QLabel(QStringLiteral("Import Results"), m_results);
    resultsHeading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: " CSS_TEXT ";"));
    results->addWidget(resultsHeading);
    // The three cards keep their width of 140 px, which with two gaps of 12 comes to 444 px; on a
    // narrower page they scroll sideways rather than shrink.
    auto* cardsScroll = new QScrollArea(m_results);
    cardsScroll->setFrameShape(QFrame::NoFrame);
    cardsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardsScroll->setWidgetResizable(true);
    auto* cardsRow = new QWidget;
    auto* cards = new QHBoxLayout(cardsRow);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    // The position in this array is the index into m_counts, and render writes successes to 0,
    // errors to 1 and skipped rows to 2. Reordering the entries means reordering those writes.
    const struct {
        const char* label;
        const char* icon;
        const char* background;
        const char* colour;
        QColor iconColour;
    } summaries[] = {{"Success", "check", CSS_GREEN_50, CSS_GREEN_700, AppColors::green700},
                     {"Errors", "error", CSS_RED_50, CSS_RED_700, AppColors::red700},
                     {"Skipped", "skip", CSS_AMBER_50, CSS_AMBER_700, AppColors::amber700}};
    for (int i = 0; i < 3; ++i) {
        auto* card = new QWidget(cardsRow);
        card->setObjectName(QStringLiteral("importSummary%1").arg(QString::fromLatin1(summaries[i].label)));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setFixedWidth(140);
        // The background is tied to the card's object name so that the labels inside don't repeat
        // it; they take only the text colour.
        card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; } QLabel { color: %3; }")
                                .arg(card->objectName(), QString::fromLatin1(summaries[i].background), QString::fromLatin1(summaries[i].colour)));
        auto* inside = new QVBoxLayout(card);
        auto* icon = new QLabel(card);
        icon->setPixmap(shellIconPixmap(QString::fromLatin1(summaries[i].icon), summaries[i].iconColour, 24));
        inside->addWidget(icon);
        m_counts[i] = new QLabel(QStringLiteral("0"), card);
        m_counts[i]->setObjectName(card->objectName() + QStringLiteral("Count"));
        m_counts[i]->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 800;"));
        inside->addWidget(m_counts[i]);
        inside->addWidget(new QLabel(QString::fromLatin1(summaries[i].label), card));
        cards->addWidget(card);
    }
    cards->addStretch();
    cardsScroll->setWidget(cardsRow);
    // Measured after the cards are in the row, since the hint comes from them. The scroll bar's
    // height is added up front so that the bar doesn't cover the cards when it appears.
    cardsScroll->setFixedHeight(cardsRow->sizeHint().height() + cardsScroll->horizontalScrollBar()->sizeHint().height() + 4);
    results->addWidget(cardsScroll);
    m_skippedNote = new QLabel(QStringLiteral("Note: Skipped rows are identical to existing records in your database."), m_results);
    m_skippedNote->setObjectName(QStringLiteral("importSkippedNote"));
    m_skippedNote->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-style: italic;"));
    m_skippedNote->setWordWrap(true);
    results->addWidget(m_skippedNote);
    m_errorsBox = new QWidget(m_results);
    auto* errors = new QVBoxLayout(m_errorsBox);
    errors->setContentsMargins(0, 0, 0, 0);
    auto* errorsHeading = new QLabel(QStringLiteral("Error Details"), m_errorsBox);
    errorsHeading->setStyleSheet(QStringLiteral("font-weight: 600; color: " CSS_TEXT ";"));
    errors->addWidget(errorsHeading);
    m_errorRows = new TextTableModel({QStringLiteral("Row #"), QStringLiteral("Field"), QStringLiteral("Error")}, this);
    m_errorTable = new TextTableView(m_errorsBox);
    m_errorTable->setObjectName(QStringLiteral("importErrorTable"));
    m_errorTable->setModel(m_errorRows);
    m_errorTable->setAlternatingRowColors(true);
    m_errorTable->horizontalHeader()->setStretchLastSection(true);
    m_errorTable->setColumnWidth(0, 70);
    m_errorTable->setColumnWidth(1, 140);
    m_errorTable->setWordWrap(true);
    m_errorTable->setStyleSheet(QStringLiteral("QTableView { background: white; alternate-background-color: " CSS_GREY_50 "; border: 1px solid " CSS_BORDER "; }"));
    errors->addWidget(m_errorTable);
    results->addWidget(m_errorsBox);
    column->addWidget(m_results);
    column->addStretch();

    // These three calls come last because they reach into nearly all the members set above. The
    // final render shows the state the holder already has, such as a job begun before this page
    // was opened.
    HolderFollower::follow(m_scope.root(), bulkImportProvider, [this](const BulkImportState& s) { render(s); }, this);
    placeCards();
    render(holder().state());
}

BulkImportNotifier& BulkImportScreen::holder() const
{
    // Read anew on each call rather than kept in a member: the holder is discarded at sign-in and
    // sign-out, and a stored reference would then point at a destroyed object.
    return m_scope.root().read(bulkImportProvider);
}

// The lower bound of 0 matters for a widget narrower than its scroll bar, as a maximum width can't
// be negative.
void BulkImportScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The page follows the window's width (its rows wrap); only the page's height scrolls.
    m_page->setMaximumWidth(std::max(0, width() - m_scroll->verticalScrollBar()->sizeHint().width()));
    placeCards();
}

// Chooses between two stretching columns and a row of fixed-width cards, and moves the cards only
// when that choice changes, so most steps of a window drag cost nothing.
void BulkImportScreen::placeCards()
{
    // The width the cards get: the page less its margins.
    const int available = width() - 48;
    // The margins are 24 px on each side, so the change falls between a width of 497 (449
    // available, two by two) and 498 (450, fixed cards).
    const bool twoByTwo = available < kTwoByTwoBelow;
    // n cards take n * 160 px and n - 1 gaps of 12, so adding one gap to the width lets it be
    // divided by 172. At a width of 800, 752 is available and 764 / 172 gives 4 columns; at 600,
    // 564 / 172 gives 3 and the fourth card wraps.
    const int columns = twoByTwo ? 2 : std::max(1, (available + 12) / (kCardWidth + 12));
    // Both values are compared because two columns occur in either mode: going from 497 to 498 px
    // leaves the count at 2 but must still fix the card widths. m_columns starts at 0, which no
    // width yields, so the first call always lays the cards out.
    if (twoByTwo == m_twoByTwo && columns == m_columns)
        return;
    m_twoByTwo = twoByTwo;
    m_columns = columns;
    int i = 0;
    for (const ImportType& t : kTypes) {
        QPushButton* card = m_cards.at(QString::fromLatin1(t.key));
        m_gridLayout->removeWidget(card);
        if (twoByTwo) {
            // Undoes the setFixedWidth of the other mode, which had set both the minimum and the
            // maximum; otherwise the cards could not stretch.
            card->setMinimumWidth(0);
            card->setMaximumWidth(QWIDGETSIZE_MAX);
            card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        } else {
            card->setFixedWidth(kCardWidth);
        }
        // Fills row by row: the third card (i = 2) goes to row 1, column 0 with two columns, and
        // to row 0, column 2 with four.
        m_gridLayout->addWidget(card, i / columns, i % columns);
        ++i;
    }
    // Two by two: both halves share the row. In a row: the cards keep their width, the rest stays empty.
    for (int c = 0; c < m_gridLayout->columnCount(); ++c)
        m_gridLayout->setColumnStretch(c, twoByTwo ? (c < 2 ? 1 : 0) : (c == columns ? 1 : 0));
    // The loop above covers only columns the grid already has. The empty column after the cards
    // may not exist yet, so its stretch is set here and creates it.
    if (!twoByTwo)
        m_gridLayout->setColumnStretch(columns, 1);
}

// Sets everything from the state passed in and remembers nothing between calls, so it can run any
// number of times and in any order of states.
void BulkImportScreen::render(const BulkImportState& s)
{
    for (auto& [key, card] : m_cards) {
        // selectedType is optional; when it is empty the comparison is false for each card and
        // none is marked.
        const bool chosen = s.selectedType == key;
        // A click has already flipped the checkable card by itself, so the mark is set from the
        // state for the unchanged cards too.
        card->setChecked(chosen);
        // The chosen kind's icon and name in the accent colour, the others' icon grey.
        auto* icon = card->findChild<QLabel*>(QStringLiteral("importTypeIcon"));
        icon->setPixmap(shellIconPixmap(icon->property("iconName").toString(), chosen ? AppColors::primaryDark : AppColors::hint, kTypeIconSize));
        auto* label = card->findChild<QLabel*>(QStringLiteral("importTypeLabel"));
        label->setStyleSheet(label->property("baseStyle").toString()
                             + (chosen ? QStringLiteral("color: " CSS_PRIMARY_DARK ";") : QStringLiteral("color: " CSS_TEXT ";")));
    }
    // Hides the whole row, chip and import button included, until a kind is chosen.
    m_actions->setVisible(bool(s.selectedType));
    m_download->setEnabled(!s.isDownloading);
    m_download->setText(s.isDownloading ? QStringLiteral("Downloading...") : QStringLiteral("Download Template"));
    m_download->setIcon(s.isDownloading ? QIcon() : shellIcon(QStringLiteral("download"), AppColors::primaryDark, 18));
    const bool picked = bool(s.pickedFileName);
    m_fileChipBox->setVisible(picked);
    if (picked) {
        // Cut to 150 px so that a long name doesn't push the buttons about; the tooltips carry the
        // full name.
        m_fileChip->setText(QFontMetrics(m_fileChip->font()).elidedText(*s.pickedFileName, Qt::ElideRight, 150));
        m_fileChip->setToolTip(*s.pickedFileName);
        m_fileChipBox->setToolTip(*s.pickedFileName);
    }
    // Once a file is picked, exactly one of the import button and the busy mark shows; with no
    // file, neither does, even during an upload.
    m_import->setVisible(picked && !s.isUploading);
    m_processing->setVisible(picked && s.isUploading);

    // The two banners are independent and can show together. An empty optional hides its banner
    // and clears the text.
    m_status->setVisible(bool(s.statusMessage));
    m_status->setText(s.statusMessage.value_or(QString()));
    m_error->setVisible(bool(s.errorMessage));
    m_error->setText(s.errorMessage.value_or(QString()));

    m_results->setVisible(bool(s.result));
    // The counts and the table keep their earlier contents here, unseen because their parent is
    // hidden; the next result overwrites them.
    if (!s.result)
        return;
    const BulkImportResult& r = *s.result;
    m_counts[0]->setText(QString::number(r.successCount));
    m_counts[1]->setText(QString::number(r.errorCount));
    m_counts[2]->setText(QString::number(r.skippedCount));
    m_skippedNote->setVisible(r.skippedCount > 0);
    m_errorsBox->setVisible(!r.errors.empty());
    std::vector<TableRow> rows;
    for (const RowError& e : r.errors)
        rows.push_back(TableRow{TableCell::plain(QString::number(e.rowNumber)), TableCell::plain(e.field), TableCell::plain(e.message)});
    // The rows go in before the height is set, because the vertical header's length is the sum of
    // the row heights. With a header of 25 px and three rows of 30, the table becomes 25 + 90 + 4
    // = 119 px high.
    m_errorRows->setRows(std::move(rows));
    // The whole list shows; the page scrolls.
    m_errorTable->setFixedHeight(m_errorTable->horizontalHeader()->sizeHint().height() + m_errorTable->verticalHeader()->length() + 4);
}

} // namespace kelvora
