/*
 * Writes the session as JSON bytes straight into one growing buffer, without building a JSON
 * object per clip. Writer appends keys, escaped strings, numbers and lists; `encode` lays out the
 * top-level object and calls `clip` once for each clip. Each clip's optional keys (marker flag,
 * recording date, date check, numbering review) are written only when set, and so are the source
 * folder and the unfinished import at the top.
 */
#include "library/SessionJsonWriter.h"

#include "library/model/ReferenceDate.h"

#include <QLocale>

#include <cmath>

namespace {

class Writer
{
public:
    // Reserved up front to spare regrowth: 256 bytes plus 320 for each clip, so 1000 clips reserve
    // 320,256 bytes.
    explicit Writer(qsizetype reserve) { m_out.reserve(reserve); }

    // Moves the buffer out; the writer holds nothing afterwards.
    QByteArray take() { return std::move(m_out); }

    void raw(const char *text) { m_out.append(text); }
    // Each key but an object's first is preceded by a comma; callers pass `first` for the key that
    // opens an object.
    void key(const char *name, bool first = false)
    {
        if (!first)
            m_out.append(',');
        m_out.append('"');
        m_out.append(name);
        m_out.append("\":");
    }

    void string(const QString &text)
    {
        m_out.append('"');
        // Walks the UTF-16 code units; both halves of a surrogate pair are at least 0x80, so a
        // pair always lands in the same run below.
        const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
        const char16_t *end = p + text.size();
        while (p < end) {
            const char16_t c = *p;
            // ASCII is copied byte by byte, with the quote, the backslash and the control
            // characters escaped.
            if (c < 0x80) {
                switch (c) {
                case u'"':
                    m_out.append("\\\"");
                    break;
                case u'\\':
                    m_out.append("\\\\");
                    break;
                case u'\b':
                    m_out.append("\\b");
                    break;
                case u'\f':
                    m_out.append("\\f");
                    break;
                case u'\n':
                    m_out.append("\\n");
                    break;
                case u'\r':
                    m_out.append("\\r");
                    break;
                case u'\t':
                    m_out.append("\\t");
                    break;
                default:
                    if (c < 0x20) {
                        static const char hex[] = "0123456789abcdef";
                        const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15], '\0'};
                        m_out.append(escaped);
                    } else {
                        m_out.append(static_cast<char>(c));
                    }
                }
                ++p;
                continue;
            }
            // A run of non-ASCII text goes through the UTF-8 encoder at once.
            const char16_t *run = p;
            // A run ends at the next ASCII code unit or at the end of the text.
            while (p < end && *p >= 0x80)
                ++p;
            m_out.append(QStringView(run, p - run).toUtf8());
        }
        m_out.append('"');
    }

    void number(double value)
    {
        // Non-finite numbers have no JSON form; one bad value must not make
        // the session unwritable.
        if (!std::isfinite(value))
            value = 0;
        // The shortest text that reads back as the same double.
        m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
    void integer(qint64 value) { m_out.append(QByteArray::number(value)); }
    void boolean(bool value) { m_out.append(value ? "true" : "false"); }

    void strings(const QStringList &list)
    {
        m_out.append('[');
        // A comma goes between items, never before the first.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                m_out.append(',');
            string(list[i]);
        }
        m_out.append(']');
    }

    void clip(const Clip &c)
    {
        m_out.append('{');
        // The id opens the clip object, so it is the key written without a comma.
        key("id", true);
        string(uuidText(c.id));
        key("url");
        string(c.url.toString(QUrl::FullyEncoded));
        key("filename");
        string(c.filename);
        key("duration");
        number(c.duration);
        key("width");
        integer(c.width);
        key("height");
        integer(c.height);
        key("fileSize");
        integer(c.fileSize);
        key("codec");
        string(c.codec);
        key("frameRate");
        number(c.frameRate);
        key("rating");
        integer(c.rating);
        key("tags");
        strings(c.tags);
        if (c.markerFlag) {
            key("markerFlag");
            string(c.markerFlag->encoded());
        }
        // Written only when present and valid, as seconds from the reference date.
        if (c.recordedAt && c.recordedAt->isValid()) {
            key("recordedAt");
            number(ReferenceDate::secondsSinceReference(*c.recordedAt));
        }
        // Written whenever it is set, whether true or false; an unset value leaves the key out.
        if (c.recordingDateChecked) {
            key("recordingDateChecked");
            boolean(*c.recordingDateChecked);
        }
        if (c.numberingResetReview) {
            key("numberingResetReview");
            // A nested object: its first key again goes without a comma.
            m_out.append('{');
            key("previousClipID", true);
            string(uuidText(c.numberingResetReview->previousClipID));
            key("decision");
            string(NumberingResetReview::rawValue(c.numberingResetReview->decision));
            m_out.append('}');
        }
        m_out.append('}');
    }

private:
    QByteArray m_out;
};

} // namespace

QByteArray SessionJsonWriter::encode(const ClipStore::SessionData &data)
{
    // The same reserve rule as above: 256 bytes plus 320 per clip.
    Writer w(256 + data.clips.size() * 320);
    w.raw("{");
    w.key("clips", true);
    w.raw("[");
    // Commas between clips, none before the first.
    for (qsizetype i = 0; i < data.clips.size(); ++i) {
        if (i)
            w.raw(",");
        w.clip(data.clips[i]);
    }
    w.raw("]");
    if (data.sourceFolderURL) {
        w.key("sourceFolderURL");
        w.string(data.sourceFolderURL->toString(QUrl::FullyEncoded));
    }
    w.key("availableTags");
    w.strings(data.availableTags);
    w.key("folderOrganization");
    w.string(data.folderOrganization);
    w.key("gridColumns");
    w.integer(data.gridColumns);
    // Left out when empty; each URL is written in its fully encoded text.
    if (!data.unfinishedImport.isEmpty()) {
        QStringList items;
        for (const QUrl &url : data.unfinishedImport)
            items.append(url.toString(QUrl::FullyEncoded));
        w.key("unfinishedImport");
        w.strings(items);
    }
    w.key("savedAt");
    // An invalid save time is written as 0.
    w.number(data.savedAt.isValid() ? ReferenceDate::secondsSinceReference(data.savedAt) : 0.0);
    w.raw("}");
    return w.take();
}
