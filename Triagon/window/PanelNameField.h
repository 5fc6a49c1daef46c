#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;
class QFileSystemModel;
class QItemSelectionModel;
class QLineEdit;
class QModelIndex;
class QPushButton;

// What a file panel (Qt's own, non-native QFileDialog) does as the user types
// a name, without asking a disk on the window's thread. Qt's dialog looks
// each typed name up on the window's thread at every key (to select it in the
// list and to enable the confirm button), and its list and completer watch
// every folder they list and read the start of every file listed to tell its
// kind: a disk that stalls (a USB disk spinning up, a share that hangs) then
// holds the window, the last letters typed not shown, until it answers. Here
// a typed name is matched against what the list already shows; whether typed
// names are there is asked off the window's thread, and the confirm button is
// enabled once their disks answered that they are; kinds and icons go by the
// names (PanelIconProvider); no folder is watched (the listing still reads the
// folders on Qt's thread of its own).
class PanelNameField : public QObject
{
    Q_OBJECT
public:
    explicit PanelNameField(QFileDialog &panel);

    // What the panel holds now, read without asking a disk: the entries
    // selected in the list (full paths), the names typed (as typed), and the
    // folder shown.
    struct Names
    {
        QStringList selected;
        QStringList typed;
        QString folder;

        bool isEmpty() const { return selected.isEmpty() && typed.isEmpty(); }
        friend bool operator==(const Names &, const Names &) = default;
    };
    Names names() const;

    // The full paths of what the panel would choose: the selected entries,
    // else the typed names as Qt's dialog reads them (a name that is not
    // there in the folder shown and starts with "~" names a home folder).
    // Asks the disks: call it off the window's thread.
    static QStringList paths(const Names &names);

private:
    void nameChanged(const QString &text);
    void selectionChanged();
    void currentChanged(const QModelIndex &current);
    // Selects the listed entries that the typed names name, when every one
    // names one; while the user types, only those.
    void selectListed(const QStringList &typed);
    void refreshConfirm();
    // Asks the disks whether the typed names are there: one question at a
    // time, so that a disk that does not answer is not asked again at every
    // key; the names typed meanwhile are asked about once it answered.
    void checkTyped(const Names &names);
    QPushButton *confirmButton() const;
    // The panel chooses a folder (Qt's folder mode), not files.
    bool choosesFolder() const;

    QFileDialog &m_panel;
    QLineEdit *m_edit = nullptr;
    QFileSystemModel *m_model = nullptr;
    QItemSelectionModel *m_selection = nullptr;
    // The typed names last asked about, and the answer.
    std::optional<Names> m_asked;
    bool m_checking = false;
    bool m_allThere = false;
};
