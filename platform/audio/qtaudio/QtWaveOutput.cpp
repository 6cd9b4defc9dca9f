// The wave output on Qt Multimedia, in a module of its own: the player loads it on its first
// use, so that Qt Multimedia and the sound and codec libraries under it are not loaded with
// every program that could play a wave file.
#include "platform/audio/WavePlayer.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

class QtOutput : public audio::WaveOutput {
public:
    bool deviceAvailable() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    // The player has found a device before it loads.
    bool load(const QString& path, QString* error) override
    {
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

} // namespace

// The one entry of the module; the caller owns the output.
extern "C" Q_DECL_EXPORT audio::WaveOutput* orvaneCreateWaveOutput()
{
    return new QtOutput;
}
