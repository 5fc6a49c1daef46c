/*
 * Plans an organize run's folders: clips grouped into rating folders, or by first tag with the
 * untagged clips in rating folders, each folder's files sorted with FinderOrder. It also checks
 * folder names and picks free names for the export folder and the manifest, adding a number until
 * a name is free. A Taken predicate decides which names are occupied; without one, any entry on
 * disk counts, dangling links included.
 */
#include "organize/FolderPlan.h"

#include "library/model/FileName.h"
#include "library/model/FinderOrder.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

namespace {

// A bucket's index is its rating, so index 0 holds unrated clips.
constexpr int ratingCount = 6; // 0 (unrated) to 5

int ratingBucket(qint64 rating)
{
    // A rating outside 1 to 5, such as 0, 7 or -1, falls into bucket 0, Unrated.
    return rating >= 1 && rating <= 5 ? static_cast<int>(rating) : 0;
}

void sortByFileName(QList<ExportFileEntry> &entries)
{
    // The sort is stable, so names that FinderOrder ranks equal keep their input order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ExportFileEntry &a, const ExportFileEntry &b) { return FinderOrder::lessThan(a.filename, b.filename); });
}

// Rating folders from "5-star" down to "Unrated", each only when it has files.
void appendRatingFolders(QList<ExportFolder> &folders, std::array<QList<ExportFileEntry>, ratingCount> &buckets)
{
    // Counts down so the folders come out as 5-star first and Unrated last.
    for (int rating = 5; rating >= 0; --rating) {
        if (buckets[rating].isEmpty())
            continue;
        sortByFileName(buckets[rating]);
        folders.append(ExportFolder{FolderPlan::ratingFolderName(rating), buckets[rating]});
    }
}

// Control characters and format characters (zero-width and direction marks),
// tested per code point so that characters outside the BMP are seen whole.
bool hasControlCharacter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](uint c) {
        const QChar::Category category = QChar::category(static_cast<char32_t>(c));
        return category == QChar::Other_Control || category == QChar::Other_Format;
    });
}

bool hasForbiddenCharacter(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('\\'))
           || hasControlCharacter(name);
}

QString localPath(const QUrl &url)
{
    // A URL that is not a local file gives its fully decoded path.
    return url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
}

QString joinedPath(const QString &folder, const QString &name)
{
    // Adds a slash only when one is missing: "/a" and "/a/" both joined with "b" give "/a/b".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QUrl urlLike(const QUrl &model, const QString &path)
{
    if (model.isLocalFile())
        return QUrl::fromLocalFile(path);
    // A URL that is not a local file keeps its scheme and host, and only its path is replaced.
    QUrl url = model;
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

// Anything at the path, followed or not: a dangling symbolic link is an
// entry of the folder too, and nothing can be created in its place.
bool entryOnDisk(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString FolderPlan::ratingFolderName(qint64 rating)
{
    switch (rating) {
    case 5:
        return QStringLiteral("5-star");
    case 4:
        return QStringLiteral("4-star");
    case 3:
        return QStringLiteral("3-star");
    case 2:
        return QStringLiteral("2-star");
    case 1:
        return QStringLiteral("1-star");
    default:
        return QStringLiteral("Unrated");
    }
}

// By tag, the folder is the clip's first tag; an untagged clip gets its rating folder, as in
// tagFolderPlan.
QString FolderPlan::plannedFolderName(const Clip &clip, FolderOrganization organization)
{
    switch (organization) {
    case FolderOrganization::byTag:
        if (!clip.tags.isEmpty())
            return clip.tags.first();
        break;
    case FolderOrganization::byRating:
        break;
    }
    return ratingFolderName(clip.rating);
}

// Empty buckets are skipped, so no folder is ever empty, and no clips give an empty list.
QList<ExportFolder> FolderPlan::ratingFolderPlan(const QList<Clip> &clips)
{
    std::array<QList<ExportFileEntry>, ratingCount> buckets;
    for (const Clip &clip : clips)
        buckets[ratingBucket(clip.rating)].append(ExportFileEntry{clip.filename, std::nullopt});
    QList<ExportFolder> folders;
    appendRatingFolders(folders, buckets);
    return folders;
}

QList<ExportFolder> FolderPlan::tagFolderPlan(const QList<Clip> &clips)
{
    QList<ExportFolder> tagFolders;
    // folderIndex maps a tag to its folder's position, so tag folders appear in the order their
    // tags are first met.
    QHash<QString, qsizetype> folderIndex;
    std::array<QList<ExportFileEntry>, ratingCount> untagged;
    for (const Clip &clip : clips) {
        if (clip.tags.isEmpty()) {
            untagged[ratingBucket(clip.rating)].append(ExportFileEntry{clip.filename, std::nullopt});
            continue;
        }
        const QString &key = clip.tags.first();
        std::optional<QString> annotation;
        if (clip.tags.size() > 1)
            annotation = QStringLiteral("also: ") + clip.tags.mid(1).join(QStringLiteral(", "));
        auto it = folderIndex.constFind(key);
        if (it == folderIndex.constEnd()) {
            it = folderIndex.insert(key, tagFolders.size());
            tagFolders.append(ExportFolder{key, {}});
        }
        tagFolders[*it].files.append(ExportFileEntry{clip.filename, annotation});
    }
    for (ExportFolder &folder : tagFolders)
        sortByFileName(folder.files);
    // Untagged clips follow all the tag folders, as rating folders.
    appendRatingFolders(tagFolders, untagged);
    return tagFolders;
}

// Returns the message to show, or nullopt when the name is acceptable or none is given.
std::optional<QString> FolderPlan::validateFolderName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..") || hasForbiddenCharacter(trimmed))
        return QStringLiteral("Enter a folder name without slashes or colons.");
    return std::nullopt;
}

bool FolderPlan::isUsableFolderName(const QString &name)
{
    // Emptiness is judged after trimming; the dot names and the forbidden characters are checked
    // on the name as given.
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !hasForbiddenCharacter(name);
}

QUrl FolderPlan::exportFolderURL(const QUrl &destination, const std::optional<QString> &newFolderName, const Taken &taken)
{
    // A null Taken falls back to looking on the disk.
    const Taken entryExists = taken ? taken : Taken(entryOnDisk);
    // Without a new folder name, the destination itself is returned, unnumbered and unchecked.
    if (!newFolderName)
        return destination;
    const QString name = newFolderName->trimmed();
    const QString folder = localPath(destination);
    // A destination with no path or an unusable name gives an empty URL, which DestinationFacts
    // treats as no folder.
    if (folder.isEmpty() || validateFolderName(name) || !FileName::isSinglePathComponent(name))
        return QUrl();
    QString candidate = joinedPath(folder, name);
    // If "Export" is taken, the next tries are "Export 1", then "Export 2", and so on.
    for (qint64 counter = 1; entryExists(candidate); ++counter)
        candidate = joinedPath(folder, name + QLatin1Char(' ') + QString::number(counter));
    // The trailing slash marks the result as a folder.
    return urlLike(destination, candidate + QLatin1Char('/'));
}

QUrl FolderPlan::manifestURL(const QUrl &exportFolder, const Taken &taken)
{
    const Taken entryExists = taken ? taken : Taken(entryOnDisk);
    const QString folder = localPath(exportFolder);
    if (folder.isEmpty())
        return QUrl();
    QString candidate = joinedPath(folder, QStringLiteral("triagon-manifest.json"));
    for (qint64 counter = 1; entryExists(candidate); ++counter)
        candidate = joinedPath(folder, QStringLiteral("triagon-manifest-") + QString::number(counter) + QStringLiteral(".json"));
    return urlLike(exportFolder, candidate);
}
