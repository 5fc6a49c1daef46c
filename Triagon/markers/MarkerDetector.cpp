/*
 * Splits file names around their last digit run, recognizes numbered camera folders, and groups
 * clips by the source they were shot from. The sequence order and numbering resets are delegated
 * to NumberingResetIndex, built over the given clips.
 */
#include "markers/MarkerDetector.h"

#include "library/model/FileName.h"
#include "markers/NumberingResetIndex.h"

#include <QHash>
#include <limits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Only ASCII letters qualify; accented or other non-ASCII letters reject the folder.
bool isCameraFolderSuffixCharacter(QChar c)
{
    return isAsciiDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || c == QLatin1Char('_') || c == QLatin1Char('-');
}

} // namespace

QUrl MarkerDetector::folderURL(const QUrl &fileURL)
{
    return fileURL.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment).adjusted(QUrl::NormalizePathSegments);
}

std::optional<MarkerDetector::ClipNumber> MarkerDetector::clipNumber(const QString &fileName)
{
    const QString name = FileName::lastComponent(fileName);
    const QString stem = FileName::withoutExtension(name);
    // Walks back from the stem's end to the last digit, so the suffix holds no digit.
    qsizetype end = stem.size() - 1;
    while (end >= 0 && !isAsciiDigit(stem[end]))
        --end;
    if (end < 0)
        return std::nullopt;
    qsizetype start = end;
    while (start > 0 && isAsciiDigit(stem[start - 1]))
        --start;

    constexpr qint64 maxValue = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (qsizetype i = start; i <= end; ++i) {
        const int digit = stem[i].unicode() - u'0';
        // Checks before multiplying: value * 10 + digit stays in range exactly when value ≤ (max -
        // digit) / 10, so a run of twenty nines gives none.
        if (value > (maxValue - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    ClipNumber number;
    number.prefix = stem.left(start);
    number.value = value;
    number.suffix = stem.mid(end + 1);
    // Leading zeros count: "C0009" gives prefix "C", value 9, 4 digits.
    number.digits = end - start + 1;
    // Lower case so "A1.MOV" and "A2.mov" can still be consecutive.
    number.ext = FileName::extension(name).toLower();
    return number;
}

std::optional<MarkerDetector::ClipNumber> MarkerDetector::clipNumber(const Clip &clip)
{
    return clipNumber(clip.urlFileName());
}

bool MarkerDetector::isConsecutive(const Clip &a, const Clip &b)
{
    const auto first = clipNumber(a);
    const auto second = clipNumber(b);
    if (!first || !second)
        return false;
    // Excluding the largest value keeps first->value + 1 from overflowing.
    return first->prefix == second->prefix && first->suffix == second->suffix && first->ext == second->ext
           && first->value != std::numeric_limits<qint64>::max() && second->value == first->value + 1;
}

std::optional<MarkerDetector::CameraFolder> MarkerDetector::cameraFolder(const QUrl &folder)
{
    const QString name = FileName::lastComponent(folder.path(QUrl::FullyDecoded));
    // "100ABCDE" gives number 100 and suffix "ABCDE"; any other length is no camera folder.
    if (name.size() != 8)
        return std::nullopt;
    for (qsizetype i = 0; i < 8; ++i) {
        if (i < 3 ? !isAsciiDigit(name[i]) : !isCameraFolderSuffixCharacter(name[i]))
            return std::nullopt;
    }
    const int number = (name[0].unicode() - u'0') * 100 + (name[1].unicode() - u'0') * 10 + (name[2].unicode() - u'0');
    // Three digits below 100, as in "099ABCDE", do not qualify.
    if (number < 100)
        return std::nullopt;
    CameraFolder camera;
    camera.root = folder.adjusted(QUrl::StripTrailingSlash)
                      .adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment)
                      .adjusted(QUrl::NormalizePathSegments);
    camera.number = number;
    camera.suffix = name.mid(3);
    return camera;
}

MarkerDetector::Source MarkerDetector::sourceOf(const QUrl &folder, const std::optional<CameraFolder> &camera)
{
    // Camera folders sharing a parent and suffix (100ABCDE, 101ABCDE) share a source; any other
    // folder keys its own.
    if (camera)
        return Source{camera->root, camera->suffix};
    return Source{folder, std::nullopt};
}

QList<MarkerDetector::SourceGroup> MarkerDetector::clipsBySource(const QList<Clip> &clips)
{
    QList<SourceGroup> groups;
    QHash<Source, qsizetype> groupIndex;
    for (const Clip &clip : clips) {
        const QUrl folder = folderURL(clip.url);
        const Source source = sourceOf(folder, cameraFolder(folder));
        auto it = groupIndex.constFind(source);
        // The first clip of a source creates its group at the end, keeping groups in order of
        // first appearance.
        if (it == groupIndex.constEnd()) {
            it = groupIndex.insert(source, groups.size());
            groups.append(SourceGroup{source, {}});
        }
        groups[*it].clips.append(clip);
    }
    return groups;
}

QList<Clip> MarkerDetector::sequenceOrder(const QList<Clip> &clips, bool useDates)
{
    QList<Clip> sorted;
    sorted.reserve(clips.size());
    // The index returns positions into `clips`, copied out in that order.
    for (const qsizetype i : NumberingResetIndex::sequenceOrder(clips, useDates))
        sorted.append(clips[i]);
    return sorted;
}

QList<MarkerDetector::NumberingReset> MarkerDetector::numberingResets(const QList<Clip> &clips)
{
    NumberingResetIndex index;
    index.append(clips);
    return index.resets();
}
