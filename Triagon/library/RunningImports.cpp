/*
 * Keeps the running imports by id, each with a rising serial, so that what they have not added yet
 * can be listed in the order they were asked for.
 */
#include "library/RunningImports.h"

#include <algorithm>

std::shared_ptr<ImportTask> RunningImports::start(const QUuid &generation)
{
    auto task = std::make_shared<ImportTask>();
    task->id = QUuid::createUuid();
    task->serial = ++m_serial;
    task->generation = generation;
    m_tasks.insert(task->id, task);
    return task;
}

void RunningImports::cancelAll(bool forget)
{
    // Each task only sees its flag set here; ending is left to the task.
    for (const auto &task : std::as_const(m_tasks))
        task->cancelled->store(true);
    if (forget)
        m_tasks.clear();
}

QList<QUrl> RunningImports::notAddedYet(const QUuid &generation) const
{
    // The hash keeps no order; sorting by serial puts the tasks back in start order.
    QList<std::shared_ptr<ImportTask>> tasks(m_tasks.cbegin(), m_tasks.cend());
    std::sort(tasks.begin(), tasks.end(), [](const auto &a, const auto &b) { return a->serial < b->serial; });
    QList<QUrl> left;
    for (const auto &task : std::as_const(tasks)) {
        if (task->finished || task->isOutdated(generation))
            continue;
        // The first stage that still holds items decides what is listed.
        if (!task->unsorted.isEmpty())
            left += task->unsorted;
        else if (!task->tookFiles)
            left += task->folder ? QList<QUrl>{*task->folder} : task->files;
        else
            left += task->newURLs.mid(std::min(task->nextBatch * ImportTask::batchSize, task->newURLs.size()));
    }
    return left;
}
