#pragma once

#include "library/ImportTask.h"

#include <QHash>
#include <QList>
#include <QUrl>
#include <QUuid>

#include <memory>

// The imports under way, each from its start until it ends however it ends,
// and what they have not added to the session yet: the record of an
// unfinished import that every save of the session keeps, so that a quit in
// the middle of an import loses no file (the next start imports it).
class RunningImports
{
public:
    // A new import of the session `generation`, asked for after every
    // running one.
    std::shared_ptr<ImportTask> start(const QUuid &generation);
    void remove(const QUuid &id) { m_tasks.remove(id); }
    bool isEmpty() const { return m_tasks.isEmpty(); }
    // Tells every running import to stop; `forget` also drops them at once.
    void cancelAll(bool forget);

    // What the running imports of the session `generation` have not added
    // yet, in the order they were asked for: items not sorted or folders not
    // walked yet as they were given, files walked or given but not added as
    // files.
    QList<QUrl> notAddedYet(const QUuid &generation) const;

private:
    QHash<QUuid, std::shared_ptr<ImportTask>> m_tasks;
    quint64 m_serial = 0;
};
