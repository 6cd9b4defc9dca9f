#pragma once
// One builder per kind of request the user interface makes of the units: it
// fills actions, queues them on the device manager and starts the next one.
// The caller's collections are never changed; the actions hold the same
// entry objects.
#include "library/clsEntries.h"

#include <QString>

#include <memory>

class UploadSources;

namespace manager {

class clsDeviceManager;

// By address: the unit stored under it in UnitsManager, or a blank entry.
void QueueLogin(clsDeviceManager& dm, const QString& ipAddress);
void QueueList(clsDeviceManager& dm, const QString& ipAddress);
void QueueLogout(clsDeviceManager& dm, const QString& ipAddress);
void QueueFolderUp(clsDeviceManager& dm, const QString& ipAddress);
void QueueChangeFolder(clsDeviceManager& dm, const QString& ipAddress, const orvanetalun::clsEntries& files);

// One action for all the units.
// inTopFolder: each unit stores in its top folder, whatever folder its connection is in,
// with no change to the unit's default folder first.
// sources: the files as the road opened and checked them (uploadRefusal); without them the
// files are opened and checked here, once for every unit. Each store sends those bytes.
void QueueUpload(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files,
                 bool inTopFolder = false, std::shared_ptr<const UploadSources> sources = nullptr);
void QueueDownload(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files);
void QueueThumbnail(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files,
                    qint32 thumbnailType);

// One action for each unit, in the units' order.
void QueueDelete(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files);
void QueueScheduleEnable(clsDeviceManager& dm, const orvanetalun::clsEntries& units,
                         const orvanetalun::clsEntries& files);
void QueueScheduleDisable(clsDeviceManager& dm, const orvanetalun::clsEntries& units,
                          const orvanetalun::clsEntries& files);
void QueueFadeIn(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files);
void QueueFadeOut(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files);
void QueueCue(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files);
void QueueLogoState(clsDeviceManager& dm, const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files);
void QueueCrawlState(clsDeviceManager& dm, const orvanetalun::clsEntries& units);

// A copy (ActionRemoteCopy) or move (ActionRemoteMove) between units: a
// download into the local temporary folder with notify 2, and waiting for it
// a delete on the source (moves only), a change of folder on the target (when
// the first target entry names a folder) and the upload. Other kinds queue
// nothing.
void QueueRemoteTransfer(clsDeviceManager& dm, qint32 kind, const orvanetalun::clsEntries& sourceUnits,
                         const orvanetalun::clsEntries& sourceFiles, const orvanetalun::clsEntries& targetUnits,
                         const orvanetalun::clsEntries& targetFiles);

} // namespace manager
