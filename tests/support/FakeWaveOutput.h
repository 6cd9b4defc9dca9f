#pragma once
// A wave output without sound: records what it was given to play.
#include "platform/audio/WavePlayer.h"

namespace testsupport {

class FakeWaveOutput : public audio::WaveOutput {
public:
    // device: whether there is a sound device; loads: whether a file loads on it.
    explicit FakeWaveOutput(bool device = true, bool loads = true) : device_(device), loads_(loads) {}
    bool deviceAvailable() const override { return device_; }
    bool load(const QString& path, QString* error) override
    {
        if (!device_) {
            *error = audio::noAudioDeviceText();
            return false;
        }
        if (!loads_) {
            *error = QStringLiteral("cannot play");
            return false;
        }
        loaded = path;
        return true;
    }
    void unload() override { loaded.clear(); }
    void play() override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }

    QString loaded;
    bool playing = false;

private:
    bool device_;
    bool loads_;
};

} // namespace testsupport
