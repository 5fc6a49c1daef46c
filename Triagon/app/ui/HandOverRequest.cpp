/*
 * Encodes and decodes the one-line messages of the hand-over. line() puts the request into a
 * compact JSON object, base64-encodes it after "open " and ends it with a newline. fromLine
 * reverses this, and also accepts the bare "activate" line. mayBeLine lets a reader reject bytes
 * that cannot become a request before the whole line has arrived.
 */
#include "app/ui/HandOverRequest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

const QByteArray HandOverRequest::activateLine = QByteArrayLiteral("activate\n");
const QByteArray HandOverRequest::answerOk = QByteArrayLiteral("ok\n");
const QByteArray HandOverRequest::answerReady = QByteArrayLiteral("ready\n");
const QByteArray HandOverRequest::goLine = QByteArrayLiteral("go\n");

namespace {

const QByteArray kOpen = QByteArrayLiteral("open ");

// The absolute paths of a list; the sender made them absolute against its
// own working folder.
QStringList absolutePaths(const QJsonValue &list)
{
    // Non-string entries read as empty and, like relative paths, are dropped. The result can
    // therefore be shorter than what was sent.
    QStringList paths;
    for (const QJsonValue &value : list.toArray()) {
        const QString path = value.toString();
        if (QDir::isAbsolutePath(path))
            paths.append(QDir::cleanPath(path));
    }
    return paths;
}

// The items not opened, with the reasons beside them where the sender gave
// them (the same number, in the same order).
QList<NotOpenedItem> notOpenedItems(const QJsonObject &request)
{
    const QJsonArray paths = request.value(QStringLiteral("notOpened")).toArray();
    const QJsonArray reasons = request.value(QStringLiteral("notOpenedReasons")).toArray();
    QList<NotOpenedItem> items;
    // Reasons are used only when the two arrays have the same length; otherwise every reason is
    // empty. A dropped path takes its reason with it, so the remaining pairs stay matched.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i).toString();
        if (QDir::isAbsolutePath(path))
            items.append({QDir::cleanPath(path), reasons.size() == paths.size() ? reasons.at(i).toString() : QString()});
    }
    return items;
}

} // namespace

QByteArray HandOverRequest::line() const
{
    QJsonObject request;
    request.insert(QStringLiteral("paths"), QJsonArray::fromStringList(paths));
    // The not-opened keys are left out when the list is empty; fromLine reads a missing array as
    // empty.
    if (!notOpened.isEmpty()) {
        QJsonArray paths;
        QJsonArray reasons;
        for (const NotOpenedItem &item : notOpened) {
            paths.append(item.path);
            reasons.append(item.reason);
        }
        request.insert(QStringLiteral("notOpened"), paths);
        request.insert(QStringLiteral("notOpenedReasons"), reasons);
    }
    if (!activationToken.isEmpty())
        request.insert(QStringLiteral("activationToken"), QString::fromUtf8(activationToken));
    // The key is written only when true. A request without it reads as false and is acted on at
    // once.
    if (confirm)
        request.insert(QStringLiteral("confirm"), true);
    // The base64 alphabet holds no newline, so the final '\n' is the only one in the line.
    return kOpen + QJsonDocument(request).toJson(QJsonDocument::Compact).toBase64() + '\n';
}

std::optional<HandOverRequest> HandOverRequest::fromLine(const QByteArray &line)
{
    if (line == activateLine)
        return HandOverRequest{.confirm = false};
    if (!line.startsWith(kOpen) || !line.endsWith('\n'))
        return std::nullopt;
    // chopped(1) removes the newline. Strict decoding fails on any byte outside base64, which
    // leaves an empty document and so gives no request.
    const QByteArray::FromBase64Result json = QByteArray::fromBase64Encoding(line.mid(kOpen.size()).chopped(1),
                                                                             QByteArray::AbortOnBase64DecodingErrors);
    const QJsonDocument document = json ? QJsonDocument::fromJson(*json) : QJsonDocument();
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    return HandOverRequest{.paths = absolutePaths(object.value(QStringLiteral("paths"))),
                           .notOpened = notOpenedItems(object),
                           .activationToken = object.value(QStringLiteral("activationToken")).toString().toUtf8(),
                           .confirm = object.value(QStringLiteral("confirm")).toBool()};
}

bool HandOverRequest::mayBeLine(const QByteArray &bytes)
{
    // Compares only the first bytes against each prefix. Example: "act" and "open {…" can still
    // become requests, "hello" cannot, and an empty buffer can.
    return activateLine.startsWith(bytes.left(activateLine.size())) || kOpen.startsWith(bytes.left(kOpen.size()));
}
