#include "window/OpenPanel.h"

#include "window/FileAndFolderDialog.h"
#include "window/PanelStartFolder.h"

std::optional<QList<QUrl>> OpenPanel::run(const QString &message, const QString &prompt)
{
    PanelStartFolder::forgetLastVisited();
    FileAndFolderDialog dialog(m_parent);
    dialog.setMessage(message);
    dialog.setPrompt(prompt);
    const PanelStartFolder start(dialog, m_lastDirectory);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_lastDirectory = dialog.directory().absolutePath();
    const QList<QUrl> chosen = dialog.chosenUrls();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
