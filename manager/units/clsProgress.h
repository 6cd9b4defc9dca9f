#pragma once
// One small progress window per unit while files travel to or from it,
// keyed by the unit's address. The explorer creates a record on a unit's
// first progress event and removes it on the completion event or the unit's
// failure, which closes the window.
#include "platform/vb/Collection.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace manager {

// The manager's own "FTP Progress" window. Given an owner it is a tool window of the owner's
// window, kept in front of it while shown.
class frmProgress : public QWidget {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* owner = nullptr);

    QLabel* lblOperation;
    QLabel* lblFileName;
    QLabel* lblAddressCaption;
    QLabel* lblIPAddress;
    QLabel* lblPercent;
    QLabel* lblDone;
    QProgressBar* ProgressBar;
};

class clsProgress {
public:
    // Creates and shows its window (modeless), the bar from 0 to 100 at 0. With an owner the
    // window opens over the owner's window, the place-th of its kind a step further down and
    // to the right, inside the work area.
    explicit clsProgress(QWidget* owner = nullptr, int place = 0);
    // Closes the window.
    ~clsProgress();
    clsProgress(const clsProgress&) = delete;
    clsProgress& operator=(const clsProgress&) = delete;

    qint32 Operation() const { return operation_; }
    // Upload and download set the captions; any other code leaves them.
    void setOperation(qint32 operation);
    const QString& Path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    const QString& UnitName() const { return unitName_; }
    void setUnitName(const QString& name) { unitName_ = name; }
    float PercentDone() const { return percentDone_; }
    void setPercentDone(float percent);
    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& name);
    const QString& IPAddress() const { return ipAddress_; }
    void setIPAddress(const QString& address);

    frmProgress* window() const { return window_.data(); }
    // The percentage as shown: the shortest text of the number.
    static QString percentText(float percent);

private:
    // The window shows a new percentage at once when the last one has stood for a while,
    // and otherwise a moment later: a hundred windows repainted on every event slowed the
    // transfers down.
    static constexpr int kRefreshMs = 100;
    void showPercent();

    QPointer<frmProgress> window_; // its owner's window may take it down first
    QTimer* refresh_;
    QElapsedTimer shown_;
    qint32 operation_ = 0;
    QString path_;
    QString unitName_;
    float percentDone_ = 0;
    QString fileName_;
    QString ipAddress_;
};

using clsProgressPtr = std::shared_ptr<clsProgress>;

class clsProgresses {
public:
    clsProgressPtr Add(clsProgressPtr& record, const QString& key = QString());
    clsProgressPtr Item(const vb::IndexKey& index) const { return items_.Item(index); }
    qint32 Count() const { return items_.Count(); }
    void Remove(const vb::IndexKey& index) { items_.Remove(index); }
    bool ItemExists(const QString& key) const { return items_.Exists(key); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    vb::Collection<clsProgressPtr> items_;
};

class clsProgressManager {
public:
    // The windows open over the owner's window; none: wherever the system puts them.
    explicit clsProgressManager(QWidget* owner = nullptr) : owner_(owner) {}
    // A new record (and window) for the unit, stored under its address.
    void AddNew(const QString& key);
    clsProgresses& Progresses();
    void setProgresses(std::shared_ptr<clsProgresses> p) { progresses_ = std::move(p); }

private:
    std::shared_ptr<clsProgresses> progresses_;
    QPointer<QWidget> owner_;
};

} // namespace manager
