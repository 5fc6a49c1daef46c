/*
 * Works out an organize destination's export folder and manifest names, either by probing the
 * disks through FileOperations (which also checks for clip folders on another volume) or with
 * every name treated as free. Both paths share namedBy and differ only in the Taken predicate they
 * pass.
 */
#include "organize/DestinationFacts.h"

#include "organize/FolderPlan.h"
#include "organize/VerifiedMove.h"

namespace {

DestinationFacts namedBy(const DestinationFacts::Question &question, const FolderPlan::Taken &taken)
{
    DestinationFacts facts;
    facts.exportFolder = FolderPlan::exportFolderURL(question.destination, question.folderName, taken);
    // The manifest is named only when one is asked for and the folder name produced a folder.
    if (question.manifest && !facts.exportFolder.isEmpty())
        facts.manifest = FolderPlan::manifestURL(facts.exportFolder, taken);
    return facts;
}

} // namespace

DestinationFacts DestinationFacts::ask(FileOperations &files, const Question &question)
{
    DestinationFacts facts = namedBy(question, [&files](const QString &path) { return files.exists(path); });
    facts.differentVolume = VerifiedMove::hasFolderOnOtherVolume(files, question.clipFolders, question.destination);
    return facts;
}

DestinationFacts DestinationFacts::unasked(const Question &question)
{
    // With nothing taken, the first candidate names are used and differentVolume stays false.
    return namedBy(question, [](const QString &) { return false; });
}
