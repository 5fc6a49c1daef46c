#pragma once

#include <QFileIconProvider>

// Icons and kinds for the entries of a file panel, told from their names and
// from what the panel's listing already read of them. Qt's own provider reads
// the start of every file listed to tell its kind, on the window's thread,
// where a disk that stalls would hold the window.
class PanelIconProvider : public QFileIconProvider
{
public:
    // One for every panel, for the life of the process: a panel's listing
    // that a stalled disk still holds may use it after the panel went.
    static PanelIconProvider *instance();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};
