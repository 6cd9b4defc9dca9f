#include "platform/audio/WavePlayer.h"

#include <QFileInfo>

#ifdef ORVANE_QT_AUDIO_MODULE
#include "platform/log/Logging.h"

#include <QCoreApplication>
#include <QLibrary>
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

#ifdef ORVANE_QT_AUDIO_MODULE
// The output of the Qt Multimedia module, loaded on the first question about a device or the
// first file loaded; where the module does not load, an output without any device.
class ModuleOutput : public WaveOutput {
public:
    explicit ModuleOutput(QStringList places) : places_(std::move(places)) {}
    bool deviceAvailable() const override { return output().deviceAvailable(); }
    bool load(const QString& path, QString* error) override
    {
        if (!output().deviceAvailable()) {
            if (error)
                *error = noAudioDeviceText();
            return false;
        }
        return output().load(path, error);
    }
    void unload() override
    {
        if (loaded_)
            output().unload();
    }
    void play() override
    {
        if (loaded_)
            output().play();
    }
    void stop() override
    {
        if (loaded_)
            output().stop();
    }
    bool isPlaying() const override { return loaded_ && output().isPlaying(); }

private:
    WaveOutput& output() const
    {
        if (!loaded_) {
            loaded_ = true;
            for (const QString& place : places_) {
                // Never unloaded: the output's code stays while the program runs.
                QLibrary module(place);
                using Create = WaveOutput* (*)();
                if (auto create = reinterpret_cast<Create>(module.resolve("orvaneCreateWaveOutput"))) {
                    module_.reset(create());
                    break;
                }
                qCDebug(lcPlatformAudio) << "the sound module did not load:" << module.errorString();
            }
        }
        return module_ ? *module_ : silent_;
    }

    QStringList places_;
    mutable bool loaded_ = false;
    mutable std::unique_ptr<WaveOutput> module_;
    mutable SilentOutput silent_;
};
#endif

} // namespace

std::unique_ptr<WaveOutput> waveOutputModule(const QStringList& places)
{
#ifdef ORVANE_QT_AUDIO_MODULE
    return std::make_unique<ModuleOutput>(places);
#else
    Q_UNUSED(places);
    return std::make_unique<SilentOutput>();
#endif
}

QString waveOutputModulePath()
{
#ifdef ORVANE_QT_AUDIO_MODULE
    return QStringLiteral(ORVANE_QT_AUDIO_MODULE);
#else
    return {};
#endif
}

std::unique_ptr<WaveOutput> defaultWaveOutput()
{
#ifdef ORVANE_QT_AUDIO_MODULE
    // Beside the program, else where the build puts it.
    return waveOutputModule(
        {QCoreApplication::applicationDirPath() + QStringLiteral("/liborvane_qtaudio.so"), waveOutputModulePath()});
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
