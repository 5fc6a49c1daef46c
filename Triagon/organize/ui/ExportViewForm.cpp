// The Organize Clips sheet's form: the scope, destination and options
// sections in the left column, the summary column on the right, the footer
// with the organize button.
#include "organize/ui/ExportView.h"

#include "app/SymbolCatalog.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/SegmentedControl.h"
#include "library/ClipStore.h"
#include "organize/FolderPlan.h"
#include "organize/ui/ExportViewStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace ExportViewStyle;

namespace {

// Both columns share this fixed height, so a section that grows taller scrolls inside its own
// column instead of stretching the sheet.
constexpr int kFormHeight = 460;

// Wraps one column in a frameless scroll area. The indicators flag decides whether a vertical
// scroll bar may appear, and a horizontal one never does. Because the widget is resizable, the
// content follows the viewport's width, so its wrapped labels reflow instead of scrolling
// sideways.
QScrollArea *scrollColumn(QWidget *content, bool indicators, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(indicators ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content paints a background, so the sheet's own background
    // shows through the column.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Tab reaches the controls inside, and the column scrolls to them; the
    // column itself needs no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

// The red box of the different-volume warning: red at 8 % inside, an outline
// at 25 %, corners of 8.
class WarningBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = red(), stroke = red();
        fill.setAlphaF(0.08);
        stroke.setAlphaF(0.25);
        QPainterPath box;
        // The rectangle is inset by half a pixel so that the one-pixel outline, drawn centred on
        // the path, lands inside the widget and is not cut off at its edges.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(box, fill);
        p.setPen(QPen(stroke, 1));
        p.drawPath(box);
    }
};

} // namespace

// Stacks the two scrolling columns over a hairline and the footer. The footer sits outside both
// scroll areas, so Cancel and the organize button stay in view however far a column scrolls. The
// section builders store their widgets in members, which refreshForm and refreshSummary later fill
// with the current state.
QWidget *ExportView::buildForm()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *columns = new QWidget(page);
    columns->setFixedHeight(kFormHeight);
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(columns);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(20, 20, 20, 20);
    leftColumn->setSpacing(12);
    leftColumn->addWidget(buildScopeSection());
    leftColumn->addWidget(hairline(left));
    leftColumn->addWidget(buildDestinationSection());
    leftColumn->addWidget(hairline(left));
    leftColumn->addWidget(buildOptionsSection());
    // The stretch keeps the sections packed at the top when they are shorter than the fixed
    // height.
    leftColumn->addStretch(1);
    // Both columns get a stretch factor of 1, so they split the width equally; only the left one
    // may show a scroll bar.
    row->addWidget(scrollColumn(left, true, columns), 1);
    row->addWidget(hairline(columns, Qt::Vertical));
    row->addWidget(scrollColumn(buildSummaryColumn(), false, columns), 1);

    column->addWidget(columns);
    column->addWidget(hairline(page));
    column->addWidget(buildFooter());
    return page;
}

QWidget *ExportView::buildScopeSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Clips to organize"), section));

    m_scopePicker = new QComboBox(section);
    m_scopePicker->setObjectName(QStringLiteral("scopePicker"));
    m_scopePicker->setAccessibleName(QStringLiteral("Clips to organize"));
    // The entries follow the order of allExportScopes, and the handler below maps an index back
    // through the same list, so entry position and list position must stay the same.
    for (ExportScope scope : allExportScopes())
        m_scopePicker->addItem(rawValue(scope));
    m_scopePicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_scopePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The bounds check drops -1, which the combo box sends when it has no current item, and
        // any index past the end of the list.
        if (index >= 0 && index < allExportScopes().size())
            setScope(allExportScopes().at(index));
    });
    column->addWidget(m_scopePicker);

    // Left empty here; refreshForm sets the text for the current scope through scopeHelpText.
    m_scopeHelp = label(QString(), 11, section, QFont::Normal, true);
    m_scopeHelp->setObjectName(QStringLiteral("scopeHelp"));
    m_scopeHelp->setWordWrap(true);
    column->addWidget(m_scopeHelp);
    return section;
}

QWidget *ExportView::buildDestinationSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Destination"), section));

    auto *destinationRow = new QWidget(section);
    auto *row = new QHBoxLayout(destinationRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The placeholder and the icon with its path are both built here. refreshForm shows the
    // placeholder only while no destination URL is set, and the other two only when one is.
    m_noDestination = label(QStringLiteral("No destination selected"), 12, destinationRow, QFont::Normal, true);
    m_noDestination->setObjectName(QStringLiteral("noDestination"));
    row->addWidget(m_noDestination);
    m_destinationIcon = symbol(QStringLiteral("folder.fill"), 14, accentColor(), destinationRow);
    row->addWidget(m_destinationIcon);
    // Shortened at its start, so that the last folders of the path stay visible.
    m_destinationPath = new ElidedLabel(Qt::ElideLeft, destinationRow);
    m_destinationPath->setObjectName(QStringLiteral("destinationPath"));
    m_destinationPath->setFont(sizedFont(this, 12));
    row->addWidget(m_destinationPath, 1);
    row->addStretch(0);
    auto *choose = new QPushButton(QStringLiteral("Choose\u2026"), destinationRow);
    choose->setObjectName(QStringLiteral("chooseButton"));
    // Not an auto-default button, so Return goes to the footer's organize button rather than
    // opening the chooser.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &ExportView::chooseDestination);
    row->addWidget(choose);
    column->addWidget(destinationRow);

    // As the player says it while a read holds it.
    QLabel *waiting = label(QStringLiteral("Waiting for the disk\u2026"), 11, section, QFont::Normal, true);
    // refreshForm keeps this row hidden unless the disk is both slow and still being waited for.
    m_diskWait = symbolRow(QStringLiteral("clock"), 12, secondary(this), waiting, section, 4);
    m_diskWait->setObjectName(QStringLiteral("diskWait"));
    column->addWidget(m_diskWait);

    m_placePicker = new SegmentedControl({QStringLiteral("New folder"), QStringLiteral("Selected folder")}, section);
    m_placePicker->setObjectName(QStringLiteral("placePicker"));
    m_placePicker->setAccessibleName(QStringLiteral("Place clips in"));
    // Segment 0, New folder, turns folder creation on; segment 1, Selected folder, turns it off.
    // refreshForm sets the segment back from m_createFolder.
    connect(m_placePicker, &SegmentedControl::currentIndexChanged, this, [this](int index) { setCreateFolder(index == 0); });
    auto *placeRow = new QWidget(section);
    auto *placeLayout = new QHBoxLayout(placeRow);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    placeLayout->setSpacing(8);
    placeLayout->addWidget(label(QStringLiteral("Place clips in"), 13, placeRow));
    placeLayout->addWidget(m_placePicker);
    placeLayout->addStretch(1);
    column->addWidget(placeRow);

    m_folderNameField = new QLineEdit(section);
    m_folderNameField->setObjectName(QStringLiteral("folderNameField"));
    m_folderNameField->setPlaceholderText(QStringLiteral("Folder name"));
    m_folderNameField->setAccessibleName(QStringLiteral("Folder name"));
    m_folderNameField->setText(m_folderName);
    // textEdited fires only on edits made by the user, not on setText, so refreshForm can write
    // the name back into the field without calling setFolderName again.
    connect(m_folderNameField, &QLineEdit::textEdited, this, &ExportView::setFolderName);
    column->addWidget(m_folderNameField);
    // Empty until refreshForm puts the result of the folder-name validation here; it is hidden
    // when the name passes.
    m_folderNameError = label(QString(), 11, section);
    m_folderNameError->setObjectName(QStringLiteral("folderNameError"));
    setTextColor(m_folderNameError, red());
    column->addWidget(m_folderNameError);
    // refreshForm shows this only when clips go into the selected folder itself, where no new
    // folder is made.
    m_placeHint = label(QStringLiteral("Rating or tag folders will be placed directly here."), 11, section, QFont::Normal, true);
    m_placeHint->setObjectName(QStringLiteral("placeHint"));
    column->addWidget(m_placeHint);

    // Visible only while isDifferentVolume returns true.
    m_volumeWarning = new WarningBox(section);
    m_volumeWarning->setObjectName(QStringLiteral("volumeWarning"));
    auto *warningRow = new QHBoxLayout(m_volumeWarning);
    warningRow->setContentsMargins(10, 10, 10, 10);
    warningRow->setSpacing(8);
    // Aligned to the top so the icon stays beside the title when the text below wraps onto more
    // lines.
    warningRow->addWidget(symbol(QStringLiteral("xmark.octagon.fill"), 14, red(), m_volumeWarning), 0, Qt::AlignTop);
    auto *warningTexts = new QVBoxLayout;
    warningTexts->setSpacing(3);
    QLabel *warningTitle = label(QStringLiteral("Different volume"), 12, m_volumeWarning, QFont::DemiBold);
    setTextColor(warningTitle, red());
    warningTexts->addWidget(warningTitle);
    QLabel *warningText = label(QStringLiteral("Choose a folder on the same drive as your footage to move these clips."), 11,
                                m_volumeWarning, QFont::Normal, true);
    warningText->setWordWrap(true);
    warningTexts->addWidget(warningText);
    warningRow->addLayout(warningTexts, 1);
    column->addWidget(m_volumeWarning);
    return section;
}

QWidget *ExportView::buildOptionsSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(heading(QStringLiteral("Options"), section));

    auto *organization = new QVBoxLayout;
    organization->setSpacing(6);
    organization->addWidget(label(QStringLiteral("Organize folders by"), 13, section));
    QStringList titles;
    for (FolderOrganization value : allFolderOrganizations())
        titles.append(rawValue(value));
    // The segments follow the order of allFolderOrganizations, and the handler below maps the
    // chosen index back through the same list.
    m_organizationPicker = new SegmentedControl(titles, section);
    m_organizationPicker->setObjectName(QStringLiteral("organizationPicker"));
    m_organizationPicker->setAccessibleName(QStringLiteral("Organize folders by"));
    m_organizationPicker->setFixedWidth(200);
    connect(m_organizationPicker, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        // The choice lives in the store: the sidebar's preview and the next
        // presentation of the sheet see it too.
        m_store.setFolderOrganization(allFolderOrganizations().at(index));
    });
    organization->addWidget(m_organizationPicker);
    // refreshForm fills this with the sheet help text for the organization the store holds.
    m_organizationHelp = label(QString(), 11, section, QFont::Normal, true);
    m_organizationHelp->setObjectName(QStringLiteral("organizationHelp"));
    m_organizationHelp->setWordWrap(true);
    organization->addWidget(m_organizationHelp);
    column->addLayout(organization);

    auto *manifest = new QVBoxLayout;
    manifest->setSpacing(2);
    m_manifestToggle = new QCheckBox(QStringLiteral("Generate JSON manifest"), section);
    m_manifestToggle->setObjectName(QStringLiteral("manifestToggle"));
    m_manifestToggle->setFont(sizedFont(this, 13));
    m_manifestToggle->setAccessibleDescription(QStringLiteral("Include ratings, tags, and file paths."));
    // refreshForm sets the box under a signal blocker, so only a click by the user reaches
    // setGenerateManifest.
    connect(m_manifestToggle, &QCheckBox::toggled, this, &ExportView::setGenerateManifest);
    manifest->addWidget(m_manifestToggle);
    QLabel *manifestHelp = label(QStringLiteral("Include ratings, tags, and file paths."), 11, section, QFont::Normal, true);
    // Indented by 24 pixels so the help sits under the checkbox's label instead of under its box.
    manifestHelp->setContentsMargins(24, 0, 0, 0);
    manifest->addWidget(manifestHelp);
    column->addLayout(manifest);
    return section;
}

QWidget *ExportView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 20, 20, 20);
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    row->addWidget(cancel);

    // Only the icon and the default role are set here; refreshForm supplies the text, the enabled
    // state and the colors on each refresh.
    m_organizeButton = new QPushButton(footer);
    m_organizeButton->setObjectName(QStringLiteral("organizeButton"));
    // White on the accent, as the button's text.
    QIcon check;
    // Pixmaps at device pixel ratios 1 and 2 let the icon pick the sharper one on high-density
    // screens.
    for (const qreal dpr : {1.0, 2.0})
        check.addPixmap(SymbolCatalog::pixmap(QStringLiteral("checkmark.circle.fill/organize"), 14, Qt::white, dpr));
    m_organizeButton->setIcon(check);
    // As the default button, this is the one Return presses while the form is shown.
    m_organizeButton->setDefault(true);
    m_organizeButton->setAutoDefault(true);
    m_organizeButton->setCursor(Qt::PointingHandCursor);
    connect(m_organizeButton, &QPushButton::clicked, this, &ExportView::startOrganize);
    row->addWidget(m_organizeButton);
    return footer;
}

void ExportView::refreshForm()
{
    // The clips are read from the store on each call, so the button's count follows any change to
    // the scope or the store.
    const QList<Clip> clips = m_store.clipsInScope(m_scope);

    {
        // The blocker stops this programmatic index change from emitting currentIndexChanged and
        // calling setScope again.
        const QSignalBlocker block(m_scopePicker);
        m_scopePicker->setCurrentIndex(static_cast<int>(allExportScopes().indexOf(m_scope)));
    }
    m_scopeHelp->setText(scopeHelpText(m_scope));

    m_noDestination->setVisible(!m_exportURL);
    m_destinationIcon->setVisible(bool(m_exportURL));
    // The pixmap is rendered again at the widget's current device pixel ratio, so the icon stays
    // sharp after the window moves to a screen of another density.
    m_destinationIcon->setPixmap(SymbolCatalog::pixmap(QStringLiteral("folder.fill"), 14, accentColor(), devicePixelRatioF()));
    m_destinationPath->setVisible(bool(m_exportURL));
    // A local file shows as a plain file-system path, and any other URL shows as its full string.
    // With no URL, the path is empty.
    const QString path = m_exportURL ? (m_exportURL->isLocalFile() ? m_exportURL->toLocalFile() : m_exportURL->toString()) : QString();
    m_destinationPath->setText(path);
    m_destinationPath->setToolTip(path);
    m_diskWait->setVisible(m_diskSlow && isWaitingForDisk());

    m_placePicker->setCurrentIndex(m_createFolder ? 0 : 1);
    m_folderNameField->setVisible(m_createFolder);
    // Comparing first skips setText when the text already matches, since setText would move the
    // cursor to the end while the user types.
    if (m_folderNameField->text() != m_folderName)
        m_folderNameField->setText(m_folderName);
    // The name is checked only when a new folder will be made. With Selected folder no name is
    // used, so no error shows.
    const std::optional<QString> nameError = m_createFolder ? FolderPlan::validateFolderName(m_folderName) : std::nullopt;
    m_folderNameError->setText(nameError.value_or(QString()));
    m_folderNameError->setVisible(bool(nameError));
    m_placeHint->setVisible(!m_createFolder);
    m_volumeWarning->setVisible(isDifferentVolume());

    const FolderOrganization organization = m_store.folderOrganization();
    m_organizationPicker->setCurrentIndex(static_cast<int>(allFolderOrganizations().indexOf(organization)));
    m_organizationHelp->setText(textsOf(organization).sheetHelp);
    {
        const QSignalBlocker block(m_manifestToggle);
        m_manifestToggle->setChecked(m_generateManifest);
    }

    const int count = static_cast<int>(clips.size());
    m_organizeButton->setText(moveButtonText(count));
    m_organizeButton->setEnabled(canOrganize());
    const QColor accent = accentColor();
    // Disabled, as while the disk is waited for, it stays readable in
    // either appearance.
    m_organizeButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                                   " padding: 5px 14px; font-weight: 600; }"
                                                   "QPushButton:hover { background: %2; }"
                                                   "QPushButton:disabled { background: %3; color: %4; }")
                                        .arg(accent.name(), accent.lighter(110).name(), secondary(this, 0.25).name(QColor::HexArgb),
                                             secondary(this).name(QColor::HexArgb)));
}
