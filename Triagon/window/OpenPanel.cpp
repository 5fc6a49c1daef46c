/*
 * Runs the file and folder panel from where the last one left off, and returns the URLs chosen.
 */
#include "window/OpenPanel.h"

#include "window/FileAndFolderDialog.h"

std::optional<QList<QUrl>> OpenPanel::run(const QString &message, const QString &prompt)
{
    const std::optional<FileAndFolderDialog::Outcome> outcome = FileAndFolderDialog::run(
        m_parent, {.message = message, .prompt = prompt, .startFolder = m_lastDirectory});
    if (!outcome)
        return std::nullopt;
    // Remembered whenever the panel was not cancelled, even if nothing was chosen.
    m_lastDirectory = outcome->folder;
    if (outcome->chosen.isEmpty())
        return std::nullopt;
    return outcome->chosen;
}
