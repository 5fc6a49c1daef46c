/*
 * Sets where a file panel opens: home at once, then the requested folder once a background disk
 * question confirms it is one; on destruction the panel is put back in home with no history.
 */
#include "window/PanelStartFolder.h"

#include "app/AppSettings.h"
#include "library/DiskQuestion.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

PanelStartFolder::PanelStartFolder(QFileDialog &panel, const QString &folder) : m_panel(panel)
{
    const QString home = QDir::homePath();
    // Home is shown before any disk is asked, so opening the panel never waits on the requested
    // folder's disk.
    panel.setDirectory(home);
    if (folder.isEmpty() || folder == home)
        return;
    // The answer comes only while the panel lives.
    QFileDialog *answered = &panel;
    DiskQuestion::ask<bool>(
        &panel, [folder] { return QFileInfo(folder).isDir(); },
        [answered, folder, home](bool isFolder) {
            // The comparison with home is how a move made by the user during the question is
            // detected and kept.
            if (isFolder && answered->directory().absolutePath() == home)
                answered->setDirectory(folder);
        });
}

PanelStartFolder::~PanelStartFolder()
{
    m_panel.setHistory({});
    m_panel.setDirectory(QDir::homePath());
}

void PanelStartFolder::forgetLastVisited()
{
    AppSettings::forgetFileDialogFolder();
}
