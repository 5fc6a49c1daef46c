#include "window/PanelNameField.h"

#include "library/DiskQuestion.h"
#include "window/PanelIconProvider.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// The names in the name field as Qt's dialog reads them: the whole text, or
// each name between double quotes.
QStringList typedNames(const QString &text)
{
    if (!text.contains(QLatin1Char('"')))
        return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList names;
    const QStringList parts = text.split(QLatin1Char('"'));
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            names.append(parts[i]);
    }
    return names;
}

// "~" and "~/…" name the home folder, "~user/…" that user's; anything else,
// or a user that does not exist, stays as it is. Looking a user up may ask a
// directory service: off the window's thread, as the callers are.
QString homeExpanded(const QString &name)
{
    if (!name.startsWith(QLatin1Char('~')))
        return name;
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const QString user = name.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size_t(suggested > 0 ? suggested : 16384));
        passwd entry{};
        passwd *found = nullptr;
        if (::getpwnam_r(user.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            home = QFile::decodeName(found->pw_dir);
    }
    if (home.isEmpty())
        return name;
    return home + (slash < 0 ? QString() : name.mid(slash));
}

} // namespace

PanelNameField::PanelNameField(QFileDialog &panel) : QObject(&panel), m_panel(panel)
{
    m_edit = panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    m_model = panel.findChild<QFileSystemModel *>();
    if (auto *list = panel.findChild<QAbstractItemView *>(QStringLiteral("listView")))
        m_selection = list->selectionModel();

    // Qt's own handlers of the typed name and of the list's selection look the
    // names up on the window's thread; these take their place.
    if (m_edit) {
        QObject::disconnect(m_edit, SIGNAL(textChanged(QString)), &panel, SLOT(_q_autoCompleteFileName(QString)));
        QObject::disconnect(m_edit, SIGNAL(textChanged(QString)), &panel, SLOT(_q_updateOkButton()));
        connect(m_edit, &QLineEdit::textChanged, this, &PanelNameField::nameChanged);
    }
    if (m_selection) {
        QObject::disconnect(m_selection, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), &panel, SLOT(_q_selectionChanged()));
        QObject::disconnect(m_selection, SIGNAL(currentChanged(QModelIndex, QModelIndex)), &panel, SLOT(_q_currentChanged(QModelIndex)));
        connect(m_selection, &QItemSelectionModel::selectionChanged, this, &PanelNameField::selectionChanged);
        connect(m_selection, &QItemSelectionModel::currentChanged, this, &PanelNameField::currentChanged);
    }
    // The watcher of each folder listed, and Qt's kinds of files, would ask
    // the disks on the window's thread.
    if (m_model)
        m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
    panel.setIconProvider(PanelIconProvider::instance());
    refreshConfirm();
}

PanelNameField::Names PanelNameField::names() const
{
    Names names;
    names.folder = m_panel.directory().absolutePath();
    if (m_selection) {
        for (const QModelIndex &row : m_selection->selectedRows())
            names.selected.append(row.data(QFileSystemModel::FilePathRole).toString());
    }
    if (m_edit)
        names.typed = typedNames(m_edit->text());
    return names;
}

QStringList PanelNameField::paths(const Names &names)
{
    if (!names.selected.isEmpty())
        return names.selected;
    const QString prefix = names.folder.endsWith(QLatin1Char('/')) ? names.folder : names.folder + QLatin1Char('/');
    QStringList paths;
    for (const QString &typed : names.typed) {
        // As Qt's dialog reads a typed name: one there in the folder shown is
        // that; else "~" may start it.
        const QString name = QFileInfo::exists(prefix + typed) ? typed : homeExpanded(typed);
        paths.append(QDir::isAbsolutePath(name) ? name : prefix + name);
    }
    return paths;
}

void PanelNameField::nameChanged(const QString &text)
{
    selectListed(typedNames(text));
    refreshConfirm();
}

void PanelNameField::selectListed(const QStringList &typed)
{
    if (!m_selection || !m_model || typed.isEmpty())
        return;
    auto *list = m_panel.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!list || list->model() != m_model)
        return;
    // Only what the list shows: its entries were read off the window's thread.
    const QModelIndex folder = list->rootIndex();
    const int columns = m_model->columnCount(folder);
    QItemSelection named;
    QModelIndex last;
    for (const QString &name : typed) {
        QModelIndex found;
        for (int row = 0; !found.isValid() && !name.contains(QLatin1Char('/')) && row < m_model->rowCount(folder); ++row) {
            const QModelIndex entry = m_model->index(row, 0, folder);
            if (entry.data(QFileSystemModel::FileNameRole).toString() == name)
                found = entry;
        }
        if (!found.isValid()) {
            named.clear();
            break;
        }
        named.select(found, m_model->index(found.row(), columns - 1, folder));
        last = found;
    }
    const bool typing = m_edit && m_edit->hasFocus();
    if (named.isEmpty()) {
        if (typing)
            m_selection->clearSelection();
        return;
    }
    m_selection->select(named, (typing ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) | QItemSelectionModel::Rows);
    for (const char *view : {"listView", "treeView"}) {
        if (auto *shown = m_panel.findChild<QAbstractItemView *>(QLatin1String(view)); shown && shown->isVisible())
            shown->scrollTo(last);
    }
}

void PanelNameField::selectionChanged()
{
    if (!m_selection || !m_model || !m_edit)
        return;
    // As Qt's dialog: selected files (folders too, where a folder is chosen)
    // are written into the name field, unless the user is typing there.
    QStringList files;
    for (const QModelIndex &row : m_selection->selectedRows()) {
        if (row.model() == m_model && (choosesFolder() || !m_model->isDir(row)))
            files.append(row.data().toString());
    }
    if (files.size() > 1) {
        for (QString &file : files)
            file = QLatin1Char('"') + file + QLatin1Char('"');
    }
    const QString text = files.join(QLatin1Char(' '));
    if (!text.isEmpty() && !m_edit->hasFocus() && m_edit->isVisible())
        m_edit->setText(text);
    else
        refreshConfirm();
}

void PanelNameField::currentChanged(const QModelIndex &current)
{
    refreshConfirm();
    Q_EMIT m_panel.currentChanged(current.data(QFileSystemModel::FilePathRole).toString());
}

bool PanelNameField::choosesFolder() const
{
    return m_panel.fileMode() == QFileDialog::Directory;
}

QPushButton *PanelNameField::confirmButton() const
{
    auto *box = m_panel.findChild<QDialogButtonBox *>();
    if (!box)
        return nullptr;
    return box->button(m_panel.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
}

void PanelNameField::refreshConfirm()
{
    QPushButton *confirm = confirmButton();
    if (!confirm)
        return;
    const Names now = names();
    // Selected entries are there: the list read them. With nothing named, a
    // folder panel chooses the folder it shows.
    if (now.isEmpty() || !now.selected.isEmpty()) {
        confirm->setEnabled(!now.selected.isEmpty() || choosesFolder());
        return;
    }
    // Typed names: enabled once their disks answered that every one is there
    // (a folder, where a folder is chosen).
    if (m_asked == now) {
        confirm->setEnabled(!m_checking && m_allThere);
        return;
    }
    confirm->setEnabled(false);
    if (!m_checking)
        checkTyped(now);
}

void PanelNameField::checkTyped(const Names &names)
{
    m_checking = true;
    m_asked = names;
    DiskQuestion::ask<bool>(
        this,
        [names, folders = choosesFolder()] {
            const QStringList paths = PanelNameField::paths(names);
            return std::all_of(paths.cbegin(), paths.cend(), [folders](const QString &path) {
                const QFileInfo info(path);
                return folders ? info.isDir() : info.exists();
            });
        },
        [this](bool allThere) {
            m_checking = false;
            m_allThere = allThere;
            // The answer, or a question about what was typed meanwhile.
            refreshConfirm();
        });
}
