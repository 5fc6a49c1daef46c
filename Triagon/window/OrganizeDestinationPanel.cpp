/*
 * Runs the one-folder panel for the organize destination, and tells a cancel apart from a panel
 * closed with nothing chosen.
 */
#include "window/OrganizeDestinationPanel.h"

#include "window/FileAndFolderDialog.h"

std::optional<QUrl> OrganizeDestinationPanel::run(QWidget *parent, const std::optional<QUrl> &start)
{
    const std::optional<FileAndFolderDialog::Outcome> outcome = FileAndFolderDialog::run(
        parent, {.chooses = FileAndFolderDialog::Chooses::oneFolder,
                 .message = QStringLiteral("Choose where to organize your clips"),
                 .prompt = QStringLiteral("Select"),
                 .startFolder = start && start->isLocalFile() ? start->toLocalFile() : QString(),
                 .objectName = QStringLiteral("organizeDestinationDialog")});
    if (!outcome)
        return std::nullopt;
    if (outcome->chosen.isEmpty())
        return QUrl();
    // Only one folder can be chosen, so the first is the answer.
    return outcome->chosen.first();
}
