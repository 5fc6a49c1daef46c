#pragma once

#include <QUrl>
#include <optional>

class QWidget;

// The Organize Clips sheet's folder panel ("Choose…"): a FileAndFolderDialog
// that chooses one folder, with the message "Choose where to organize your
// clips" and the prompt "Select". It
// opens at once in the home folder and goes to the destination when its
// disk answers that it is a folder (PanelStartFolder). No value when the
// user cancels; an empty URL when the panel gives none.
namespace OrganizeDestinationPanel {

std::optional<QUrl> run(QWidget *parent, const std::optional<QUrl> &start);

} // namespace OrganizeDestinationPanel
