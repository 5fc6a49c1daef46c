/*
 * Turns the session into a JSON object and back. The reader stops at the first clip that fails,
 * with an error text such as "clips[3]: " followed by the clip's own error. Optional parts are
 * written only when they hold something, and read only when present.
 */
#include "library/SessionData.h"

#include "library/model/JsonReader.h"
#include "library/model/ReferenceDate.h"
#include "library/model/TagName.h"

#include <QJsonArray>

QJsonObject SessionData::toJson() const
{
    QJsonArray clipArray;
    for (const Clip &clip : clips)
        clipArray.append(clip.toJson());
    QJsonObject o;
    o.insert(QStringLiteral("clips"), clipArray);
    // Left out when there is no source folder.
    if (sourceFolderURL)
        o.insert(QStringLiteral("sourceFolderURL"), sourceFolderURL->toString(QUrl::FullyEncoded));
    o.insert(QStringLiteral("availableTags"), QJsonArray::fromStringList(availableTags));
    o.insert(QStringLiteral("folderOrganization"), folderOrganization);
    o.insert(QStringLiteral("gridColumns"), gridColumns);
    // Left out when nothing is left to import, so the key is absent rather than an empty array.
    if (!unfinishedImport.isEmpty()) {
        QJsonArray items;
        for (const QUrl &url : unfinishedImport)
            items.append(url.toString(QUrl::FullyEncoded));
        o.insert(QStringLiteral("unfinishedImport"), items);
    }
    // An invalid time is written as 0.
    o.insert(QStringLiteral("savedAt"), savedAt.isValid() ? ReferenceDate::secondsSinceReference(savedAt) : 0.0);
    return o;
}

std::optional<SessionData> SessionData::fromJson(const QJsonObject &object, QString *errorText)
{
    JsonReader r(object);
    SessionData data;
    const QJsonArray clipArray = r.array(QStringLiteral("clips"));
    // The loop ends at the first failure, so that the first bad clip's error is the one reported.
    for (qsizetype i = 0; i < clipArray.size() && !r.failed(); ++i) {
        const QString where = QStringLiteral("clips[") + QString::number(i) + QStringLiteral("]: ");
        if (!clipArray[i].isObject()) {
            r.fail(where + JsonReader::typeMismatch(QStringLiteral("clips"), "Clip"));
            break;
        }
        QString clipError;
        if (auto clip = Clip::fromJson(clipArray[i].toObject(), &clipError))
            data.clips.append(std::move(*clip));
        else
            r.fail(where + clipError);
    }
    // The only optional key; it is read only when present.
    if (!r.failed() && r.has(QStringLiteral("sourceFolderURL")))
        data.sourceFolderURL = r.url(QStringLiteral("sourceFolderURL"));
    data.availableTags = TagName::canonical(r.strings(QStringLiteral("availableTags")));
    data.folderOrganization = r.string(QStringLiteral("folderOrganization"));
    data.gridColumns = r.integer(QStringLiteral("gridColumns"));
    // Read even when an earlier key failed; the reader keeps the first failure, which is checked
    // below.
    const double savedAt = r.number(QStringLiteral("savedAt"));
    if (!r.failed() && r.has(QStringLiteral("unfinishedImport"))) {
        // Only file URLs come back: anything else is no file to import.
        for (const QString &text : r.strings(QStringLiteral("unfinishedImport"))) {
            // StrictMode rejects a malformed text, which is then dropped instead of failing the
            // whole session.
            const QUrl url(text, QUrl::StrictMode);
            if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
                data.unfinishedImport.append(url);
        }
    }
    // Any failure above gives no value, even when every clip was read.
    if (r.failed()) {
        if (errorText)
            *errorText = r.error();
        return std::nullopt;
    }
    data.savedAt = ReferenceDate::fromSecondsSinceReference(savedAt);
    return data;
}
