#include "platform/audio/WavePlayer.h"

#include <QFileInfo>

#ifdef ORVANE_HAVE_QT_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#endif

namespace audio {

namespace {

class SilentOutput : public WaveOutput {
public:
    bool deviceAvailable() const override { return false; }
    bool load(const QString&, QString* error) override
    {
        if (error)
            *error = noAudioDeviceText();
        return false;
    }
    void unload() override {}
    void play() override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
};

#ifdef ORVANE_HAVE_QT_MULTIMEDIA
class QtOutput : public WaveOutput {
public:
    bool deviceAvailable() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    bool load(const QString& path, QString* error) override
    {
        if (!deviceAvailable()) {
            if (error)
                *error = noAudioDeviceText();
            return false;
        }
        effect_ = std::make_unique<QSoundEffect>(QMediaDevices::defaultAudioOutput());
        effect_->setSource(QUrl::fromLocalFile(path));
        if (effect_->status() == QSoundEffect::Error) {
            if (error)
                *error = QStringLiteral("The Wave File cannot be played: ") + QFileInfo(path).fileName();
            effect_.reset();
            return false;
        }
        return true;
    }
    void unload() override { effect_.reset(); }
    void play() override
    {
        if (effect_)
            effect_->play();
    }
    void stop() override
    {
        if (effect_)
            effect_->stop();
    }
    bool isPlaying() const override { return effect_ && effect_->isPlaying(); }

private:
    std::unique_ptr<QSoundEffect> effect_;
};
#endif

} // namespace

std::unique_ptr<WaveOutput> defaultWaveOutput()
{
#ifdef ORVANE_HAVE_QT_MULTIMEDIA
    return std::make_unique<QtOutput>();
#else
    return std::make_unique<SilentOutput>();
#endif
}

QString noAudioDeviceText()
{
    return QStringLiteral("No sound device was found, the Wave File cannot be played.");
}

WavePlayer::WavePlayer(std::unique_ptr<WaveOutput> output, QObject* parent)
    : QObject(parent), output_(output ? std::move(output) : defaultWaveOutput())
{}

WavePlayer::~WavePlayer()
{
    output_->stop();
    output_->unload();
}

bool WavePlayer::open(const QString& path)
{
    close();
    error_.clear();
    if (!QFileInfo(path).isFile()) {
        error_ = QStringLiteral("The Wave File was not found: ") + path;
        return false;
    }
    if (!output_->load(path, &error_))
        return false;
    path_ = path;
    open_ = true;
    emit stateChanged();
    return true;
}

void WavePlayer::close()
{
    if (!open_)
        return;
    output_->stop();
    output_->unload();
    open_ = false;
    path_.clear();
    emit stateChanged();
}

bool WavePlayer::play()
{
    if (!open_) {
        if (error_.isEmpty())
            error_ = output_->deviceAvailable() ? QStringLiteral("No Wave File is open.") : noAudioDeviceText();
        return false;
    }
    output_->play();
    emit stateChanged();
    return true;
}

void WavePlayer::stop()
{
    if (!open_)
        return;
    output_->stop();
    emit stateChanged();
}

void WavePlayer::rewind()
{
    stop();
}

bool WavePlayer::isPlaying() const
{
    return open_ && output_->isPlaying();
}

bool WavePlayer::deviceAvailable() const
{
    return output_->deviceAvailable();
}

} // namespace audio
