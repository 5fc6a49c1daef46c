#include "window/FileAndFolderDialog.h"

#include "library/DiskQuestion.h"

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
    setFileMode(chooses == Chooses::oneFile ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setViewMode(QFileDialog::Detail);
    setOption(QFileDialog::ShowDirsOnly, false);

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

void FileAndFolderDialog::checkChoice(bool byEnter, const PanelNameField::Names &names)
{
    if (names.isEmpty())
        return;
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
        [this, choice, byEnter](const QList<ChosenPath> &facts) {
            // A later choice replaced it, or the dialog was closed meanwhile.
            if (choice != m_awaitedChoice)
                return;
            m_awaitedChoice = 0;
            if (isVisible())
                finishChoice(byEnter, facts);
        });
}

void FileAndFolderDialog::finishChoice(bool byEnter, const QList<ChosenPath> &facts)
{
    const bool holdsFolder = std::any_of(facts.cbegin(), facts.cend(), [](const ChosenPath &path) { return path.isFolder; });
    if ((byEnter || m_chooses == Chooses::oneFile) && holdsFolder) {
        // Enter opens one folder in the panel; with several names nothing
        // happens, since only "Add" chooses a folder.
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
    if (m_chooses == Chooses::oneFile && facts.size() != 1) {
        QApplication::beep();
        return;
    }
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
