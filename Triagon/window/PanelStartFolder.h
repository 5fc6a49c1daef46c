#pragma once

#include <QString>

class QFileDialog;

// Where a file panel starts, while it lives: the folder the user would
// expect (where the file used to be, the folder used last) when it is there.
// Whether it is asks its disk, which may stall (a USB disk spinning up, a
// share that hangs): off the window's thread. The panel shows the home
// folder at once and goes to the folder when its disk answers that it is
// one, unless the user went elsewhere meanwhile.
//
// Qt's file dialogs open, as they are made, where the last one was (kept for
// the process and in Qt's settings file), and ask that folder's disk on the
// window's thread. So the panel is left in the home folder with no history
// when this goes (before the panel), and forgetLastVisited() runs before a
// panel is made.
class PanelStartFolder
{
public:
    PanelStartFolder(QFileDialog &panel, const QString &folder);
    ~PanelStartFolder();
    PanelStartFolder(const PanelStartFolder &) = delete;
    PanelStartFolder &operator=(const PanelStartFolder &) = delete;

    // The folder a dialog of an earlier run left in Qt's settings is
    // forgotten: the next dialog opens in the home folder.
    static void forgetLastVisited();

private:
    QFileDialog &m_panel;
};
