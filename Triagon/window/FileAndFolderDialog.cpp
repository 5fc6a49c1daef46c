#include "window/FileAndFolderDialog.h"

#include "library/DiskQuestion.h"
#include "window/PanelStartFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

FileAndFolderDialog::FileAndFolderDialog(QWidget *parent, Chooses chooses)
    : QFileDialog(parent, QString(), QDir::homePath()), m_chooses(chooses)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    switch (chooses) {
    case Chooses::filesAndFolders:
        setFileMode(QFileDialog::ExistingFiles);
        break;
    case Chooses::oneFile:
        setFileMode(QFileDialog::ExistingFile);
        break;
    case Chooses::oneFolder:
        setFileMode(QFileDialog::Directory);
        break;
    }
    setAcceptMode(QFileDialog::AcceptOpen);
    setViewMode(QFileDialog::Detail);
    setOption(QFileDialog::ShowDirsOnly, chooses == Chooses::oneFolder);

    // QFileDialog relabels its confirm button after every selection change;
    // put the prompt back once it has done so.
    const auto queueRestore = [this] { QTimer::singleShot(0, this, &FileAndFolderDialog::restorePrompt); };
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
        if (view->selectionModel()) {
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, queueRestore);
            connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, queueRestore);
        }
    }
    if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        connect(edit, &QLineEdit::textChanged, this, queueRestore);
        // The name field handles Enter before the dialog sees it.
        edit->installEventFilter(this);
    }
    connect(this, &QFileDialog::directoryEntered, this, queueRestore);
    m_nameField = new PanelNameField(*this);
}

std::optional<FileAndFolderDialog::Outcome> FileAndFolderDialog::run(QWidget *parent, const Setup &setup)
{
    PanelStartFolder::forgetLastVisited();
    FileAndFolderDialog dialog(parent, setup.chooses);
    dialog.setObjectName(setup.objectName);
    if (!setup.message.isEmpty())
        dialog.setMessage(setup.message);
    if (!setup.prompt.isEmpty())
        dialog.setPrompt(setup.prompt);
    const PanelStartFolder start(dialog, setup.startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Outcome{dialog.chosenUrls(), dialog.directory().absolutePath()};
}

void FileAndFolderDialog::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    setLabelText(QFileDialog::Accept, prompt);
    restorePrompt();
}

void FileAndFolderDialog::setMessage(const QString &message)
{
    auto *label = findChild<QLabel *>(QStringLiteral("triagonMessage"));
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!label && grid) {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("triagonMessage"));
        label->setWordWrap(true);
        // A row of its own above everything QFileDialog lays out.
        const int columns = grid->columnCount();
        QList<std::tuple<QLayoutItem *, int, int, int, int>> items;
        while (grid->count() > 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
            items.append({grid->takeAt(0), row, column, rowSpan, columnSpan});
        }
        grid->addWidget(label, 0, 0, 1, columns);
        for (const auto &[item, row, column, rowSpan, columnSpan] : items)
            grid->addItem(item, row + 1, column, rowSpan, columnSpan);
    }
    if (label)
        label->setText(message);
    setWindowTitle(message);
}

void FileAndFolderDialog::restorePrompt()
{
    if (m_prompt.isEmpty())
        return;
    if (auto *box = findChild<QDialogButtonBox *>()) {
        if (QPushButton *button = box->button(QDialogButtonBox::Open))
            button->setText(m_prompt);
        else if (QPushButton *save = box->button(QDialogButtonBox::Save))
            save->setText(m_prompt);
    }
}

void FileAndFolderDialog::accept()
{
    // QFileDialog accepts on the name field's Enter itself (also when the
    // completer's list took the key first) and on activating an item; only
    // the "Add" button chooses a folder.
    const QObject *origin = sender();
    const bool byEnter = qobject_cast<const QLineEdit *>(origin) || qobject_cast<const QAbstractItemView *>(origin);
    checkChoice(byEnter, m_nameField->names());
}

void FileAndFolderDialog::checkChoice(bool byEnter, PanelNameField::Names names)
{
    // A folder panel with nothing named chooses the folder it shows.
    if (m_chooses == Chooses::oneFolder && names.isEmpty())
        names.selected = QStringList{names.folder};
    if (names.isEmpty())
        return;
    // A folder named is opened in the panel by Enter, and wherever only a
    // file can be chosen; a folder panel chooses it, but for the one above.
    const bool opensFolder = m_chooses == Chooses::oneFolder ? names.selected.isEmpty() && names.typed == QStringList{QStringLiteral("..")}
                                                             : byEnter || m_chooses == Chooses::oneFile;
    // Where the typed names lead, whether they are there and which are
    // folders asks their disks, which may stall: off the window's thread. The
    // dialog stays usable meanwhile; only the answer to the latest choice
    // counts.
    const quint64 choice = m_awaitedChoice = ++m_lastChoice;
    DiskQuestion::ask<QList<ChosenPath>>(
        this,
        [names] {
            QList<ChosenPath> facts;
            for (const QString &path : PanelNameField::paths(names)) {
                const QFileInfo info(path);
                facts.append({path.isEmpty() ? QString() : info.absoluteFilePath(), !path.isEmpty() && info.exists(), info.isDir()});
            }
            return facts;
        },
        [this, choice, opensFolder](const QList<ChosenPath> &facts) {
            // A later choice replaced it, or the dialog was closed meanwhile.
            if (choice != m_awaitedChoice)
                return;
            m_awaitedChoice = 0;
            if (isVisible())
                finishChoice(opensFolder, facts);
        });
}

void FileAndFolderDialog::finishChoice(bool opensFolder, const QList<ChosenPath> &facts)
{
    const bool holdsFolder = std::any_of(facts.cbegin(), facts.cend(), [](const ChosenPath &path) { return path.isFolder; });
    if (opensFolder && holdsFolder) {
        // One folder is opened; with several names nothing happens, since
        // only "Add" chooses a folder.
        if (facts.size() != 1) {
            QApplication::beep();
            return;
        }
        // The name goes first: the panel would look it up in the new folder.
        if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->clear();
        setDirectory(facts.front().absolutePath);
        Q_EMIT directoryEntered(directory().absolutePath());
        return;
    }
    if (m_chooses != Chooses::filesAndFolders && facts.size() != 1) {
        QApplication::beep();
        return;
    }
    // A file named in a folder panel: there is no folder to choose.
    if (m_chooses == Chooses::oneFolder && !holdsFolder)
        return;
    QList<QUrl> chosen;
    for (const ChosenPath &path : facts) {
        // A typed name that names nothing: let the user correct it.
        if (!path.exists)
            return;
        chosen.append(QUrl::fromLocalFile(path.absolutePath));
    }
    m_chosen = chosen;
    QDialog::accept();
}

bool FileAndFolderDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("fileNameEdit")
        && takesEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return QFileDialog::eventFilter(watched, event);
}

void FileAndFolderDialog::keyPressEvent(QKeyEvent *event)
{
    if (!takesEnter(event))
        QFileDialog::keyPressEvent(event);
}

bool FileAndFolderDialog::takesEnter(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const PanelNameField::Names names = m_nameField->names();
    if (names.isEmpty())
        return false;
    // Not left to the default button, which would press "Add": a typed "/"
    // would import the whole disk. A folder is opened, files are chosen.
    event->accept();
    checkChoice(true, names);
    return true;
}
