#pragma once
// What one action of a unit was asked to do: its code and the names of its files as the unit
// knows them. A unit's failure is remembered with the work it stopped; only a later success of
// the same work clears it (see frmFTP's unit errors).
#include "manager/engine/Actions.h"

#include <QString>
#include <QStringList>

namespace manager {

struct ActionWork {
    qint32 action = ActionIdle; // ActionIdle: not known
    QStringList files;          // in capitals, as the action names them on the unit

    bool known() const { return action != ActionIdle; }
};

// The work of an action, read before its file tasks take its files.
ActionWork workOf(clsAction& action, bool stripExtension);

// Actions that only open, close or move the session: a failure in one stops the work queued
// after it.
bool sessionAction(qint32 action);

// True when done is the same action as failed on every file failed named: the success that
// clears the failure. An unknown failure is cleared by no success.
bool sameWorkDone(const ActionWork& failed, const ActionWork& done);

} // namespace manager
