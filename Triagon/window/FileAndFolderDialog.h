#pragma once

#include "window/PanelNameField.h"

#include <QFileDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// A file dialog in which files and folders can be chosen together, several at
// once. QFileDialog's own modes pick either files or one folder; this one keeps
// the files mode (so the list shows everything and allows multiple selection)
// but accepts a selection that holds folders instead of entering the folder.
// Double-clicking a folder still opens it, and so does Enter on a folder typed
// or selected: as in any file dialog, Enter moves the panel into the folder,
// and only "Add" chooses a folder (with everything below it). Enter on files
// alone chooses them. Always Qt's own dialog: the desktop's native dialogs
// cannot mix the two. The same dialog chooses one file alone, where a folder
// is only ever opened (oneFile), or one folder alone, listing only folders
// (oneFolder): there, as in Qt's folder dialog, a folder named is chosen by
// Enter as by the confirm button, a typed ".." opens the one above, and with
// nothing named the folder shown is chosen.
//
// Nothing typed or chosen is looked up on the window's thread: the name
// field goes through PanelNameField, and a choice asks its disks off it.
class FileAndFolderDialog : public QFileDialog
{
    Q_OBJECT
public:
    enum class Chooses {
        filesAndFolders,
        oneFile,
        oneFolder,
    };
    explicit FileAndFolderDialog(QWidget *parent = nullptr, Chooses chooses = Chooses::filesAndFolders);

    // How the window runs a panel: what it chooses, its message and prompt
    // (none: Qt's), the folder it goes to once that folder's disk answered
    // (PanelStartFolder), and its object name.
    struct Setup
    {
        Chooses chooses = Chooses::filesAndFolders;
        QString message = {};
        QString prompt = {};
        QString startFolder = {};
        QString objectName = {};
    };
    // What a run chose, and the folder the panel showed at the end.
    struct Outcome
    {
        QList<QUrl> chosen;
        QString folder;
    };
    // Runs a panel modally over `parent`. It opens at once in the home folder,
    // with no folder remembered from earlier panels, whose disks Qt would ask
    // on the window's thread. No value when the user cancels.
    static std::optional<Outcome> run(QWidget *parent, const Setup &setup);

    // The confirm button's text, kept while the selection changes (QFileDialog
    // renames the button to "Open" whenever a folder is selected).
    void setPrompt(const QString &prompt);
    // The explanatory line shown above the file list.
    void setMessage(const QString &message);

    // What the user confirmed: existing files and folders, in selection order.
    QList<QUrl> chosenUrls() const { return m_chosen; }
    // A choice (Enter, "Add") waits for its disks' answer.
    bool isCheckingChoice() const { return m_awaitedChoice != 0; }

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What the disk said of one chosen name.
    struct ChosenPath
    {
        QString absolutePath;
        bool exists = false;
        bool isFolder = false;
    };

    void restorePrompt();
    // Enter on a selection: taken (true) and handled as a choice by Enter.
    bool takesEnter(QKeyEvent *event);
    // Asks the disks about the selection, then finishChoice. By Enter (or
    // when no folder can be chosen), a selection that holds a folder opens it
    // in the panel (one folder; with several names nothing happens, since
    // only "Add" chooses a folder); otherwise existing names are chosen and
    // the dialog accepts.
    void checkChoice(bool byEnter, PanelNameField::Names names);
    void finishChoice(bool opensFolder, const QList<ChosenPath> &facts);

    const Chooses m_chooses;
    PanelNameField *m_nameField = nullptr;
    QString m_prompt;
    QList<QUrl> m_chosen;
    // Choices are numbered; the one whose answer is awaited (0: none).
    quint64 m_lastChoice = 0;
    quint64 m_awaitedChoice = 0;
};
