#pragma once
// Wave audio playback for the desktop: a small player that opens one WAV file,
// plays it, stops, returns to the start and closes. The sound goes through an
// output backend: Qt Multimedia where the build has it (a module loaded on the
// first use), else a backend that only reports that no sound device exists.
// Where no audio device exists the player says so in errorString() and
// everything else goes on working.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace audio {

// What the player needs of the sound system.
class WaveOutput {
public:
    virtual ~WaveOutput() = default;
    // Whether an output device exists to play on.
    virtual bool deviceAvailable() const = 0;
    // Prepares the file for playing. False with the reason when it cannot.
    virtual bool load(const QString& path, QString* error) = 0;
    virtual void unload() = 0;
    // Plays from the start (a file still loading plays once it is loaded).
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

// The backend of this build: Qt Multimedia, or one without any device.
std::unique_ptr<WaveOutput> defaultWaveOutput();

// The output of the Qt Multimedia module at the first of places that loads, loaded on its
// first use; where none loads (or the build has no Qt Multimedia), one without any device.
std::unique_ptr<WaveOutput> waveOutputModule(const QStringList& places);
// Where the build puts that module; empty in a build without Qt Multimedia.
QString waveOutputModulePath();

// The text of the missing device.
QString noAudioDeviceText();

class WavePlayer : public QObject {
    Q_OBJECT
public:
    // Without a backend the build's default is used.
    explicit WavePlayer(std::unique_ptr<WaveOutput> output = nullptr, QObject* parent = nullptr);
    ~WavePlayer() override;

    // Opens the file for playing; a file already open is closed first. False
    // with errorString() when there is no device or the file cannot be played.
    bool open(const QString& path);
    void close();
    // False (with errorString()) when nothing is open or there is no device.
    bool play();
    void stop();
    // Back to the start of the file: playing stops, the next play starts over.
    void rewind();

    bool isOpen() const { return open_; }
    bool isPlaying() const;
    QString fileName() const { return path_; }
    bool deviceAvailable() const;
    QString errorString() const { return error_; }

signals:
    void stateChanged();

private:
    std::unique_ptr<WaveOutput> output_;
    QString path_;
    QString error_;
    bool open_ = false;
};

} // namespace audio
