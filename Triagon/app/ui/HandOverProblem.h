#pragma once

#include "app/ui/SingleInstance.h"

#include <QString>

// Why a later launch cannot hand over to the running Triagon although it
// knows one runs, as the launch tells it on standard error and in its alert
// "Triagon Is Already Running": the cause, what the user can do about it
// (only what this user can do), and the reason named beside each path that
// was not handed over.
struct HandOverProblem
{
    QString cause;
    QString remedy;
    QString pathsReason;

    // There is no private folder for the socket: `folder.tried`, and why
    // not (`folder.fault`).
    static HandOverProblem noPrivateFolder(const SingleInstance::SocketFolder &folder);
    // The running Triagon does not listen at `lookedAt`, where this launch
    // looked, but at `holderSocket` (empty when it is not known).
    static HandOverProblem otherRuntimeFolder(const QString &lookedAt, const QString &holderSocket);

    // The alert's text.
    QString alertText() const;
};
