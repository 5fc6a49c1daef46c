#include "window/OrganizeDestinationPanel.h"

#include "window/PanelStartFolder.h"

#include <QFileDialog>

std::optional<QUrl> OrganizeDestinationPanel::run(QWidget *parent, const std::optional<QUrl> &start)
{
    PanelStartFolder::forgetLastVisited();
    QFileDialog dialog(parent, QStringLiteral("Choose where to organize your clips"));
    dialog.setObjectName(QStringLiteral("organizeDestinationDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    const PanelStartFolder startFolder(dialog, start && start->isLocalFile() ? start->toLocalFile() : QString());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> urls = dialog.selectedUrls();
    if (urls.isEmpty())
        return QUrl();
    return urls.first();
}
