#pragma once

#include "media/base/DetachedThreads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

// A question for the disks (is a path there, is it a folder) asked on a
// thread of its own: a disk that stalls (a USB disk spinning up, a share
// that hangs) holds that thread for as long as it likes, never the window's.
// The answer comes on the window's thread, to `answered`, while `receiver`
// lives; it is dropped when the receiver went meanwhile. The thread is never
// joined: it ends by itself once its disk answers, counted among the
// DetachedThreads, so that the end of the process never waits for it.
namespace DiskQuestion {

// Stands in for the disks in tests: called on the asking thread before each
// question; it may wait (a disk that does not answer). Empty removes it.
void setHook(std::function<void()> hook);
// Calls the hook, if any.
void beforeQuestion();

template <typename Answer>
void ask(QObject *receiver, std::function<Answer()> question, std::function<void(const Answer &)> answered)
{
    DetachedThreads::start([guard = QPointer<QObject>(receiver), question = std::move(question), answered = std::move(answered)]() mutable {
        beforeQuestion();
        Answer answer = question();
        // Posted to the application object, which outlives every counted
        // thread; the receiver is looked at only on its own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, answer = std::move(answer), answered = std::move(answered)] {
                if (guard)
                    answered(answer);
            },
            Qt::QueuedConnection);
    });
}

} // namespace DiskQuestion
