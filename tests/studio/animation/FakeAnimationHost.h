#pragma once
// A fake animation page: lists, fields and a recording of what the builder asked of the window.
#include "studio/animation/AnimationController.h"
#include "studio/animation/AnimationHost.h"
#include "studio/model/StudioState.h"

#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QStringList>

#include <array>
#include <functional>

class FakeAnimationHost : public AnimationHost {
public:
    explicit FakeAnimationHost(StudioState& state) : s(state) {}

    void addInvertSegmentButton() override { ++invertButtons; }
    void setAnimationPreviewVisible(bool visible) override { previewVisible = visible; }
    int animationListCount(AnimationList list) const override { return int(entries(list).size()); }
    void removeAnimationListItem(AnimationList list, int index) override { entries(list).removeAt(index); }
    void setAnimationListIndex(AnimationList list, int index) override
    {
        int& current = list == AnimationList::Fill ? fillIndex : keyIndex;
        if (current == index)
            return;
        current = index;
        if (onListChoice)
            onListChoice(list);
    }
    int animationListIndex(AnimationList list) const override
    {
        return list == AnimationList::Fill ? fillIndex : keyIndex;
    }
    void addAnimationListItem(AnimationList list, const QString& text) override { entries(list) << text; }
    void setAnimationListItems(AnimationList list, const QStringList& texts) override
    {
        entries(list) = texts;
        (list == AnimationList::Fill ? fillIndex : keyIndex) = -1;
    }
    // Accepts every picture Qt can read; a 32-bit one sets Is32Bit.
    void importFramePicture(const QString& path, const QString& kind) override
    {
        imports << kind + QLatin1Char(':') + QFileInfo(path).fileName();
        const QImage image(path);
        s.FrameAccepted = !image.isNull() && !refuse.contains(QFileInfo(path).fileName());
        s.Is32Bit = s.FrameAccepted && image.hasAlphaChannel();
    }
    bool loadFramePreview(const QString& path) override
    {
        if (s.ImagePreviewOn)
            previews << QFileInfo(path).fileName();
        return true;
    }
    void clearFramePreview() override { ++previewClears; }
    void showFrameMask(int red, int green, int blue) override { mask = {red, green, blue}; }
    std::optional<QStringList> chooseFramePictures(const QString& title, const QString&, const QString&) override
    {
        dialogTitles << title;
        return chosen;
    }
    void animationMessage(const QString& text) override { messages << text; }
    void setAnimationStatus(const QString& text, int) override { status = text; }
    QString animationSetting(const QString& section, const QString& key, const QString& fallback) const override
    {
        return settings.value(section + QLatin1Char('/') + key.toLower(), fallback);
    }
    void saveAnimationSetting(const QString& section, const QString& key, const QString& value) override
    {
        settings[section + QLatin1Char('/') + key.toLower()] = value;
    }
    int animationField(int index) const override { return fields[std::size_t(index)]; }
    void setAnimationField(int index, int value) override
    {
        int& field = fields[std::size_t(index)];
        value = std::clamp(value, minimum[std::size_t(index)], maximum[std::size_t(index)]);
        if (field == value)
            return;
        field = value;
        if (onFieldChange)
            onFieldChange(index);
    }
    void setAnimationFieldText(int index, const QString& text) override { texts[std::size_t(index)] = text; }

    QStringList& entries(AnimationList list) { return list == AnimationList::Fill ? fills : keys; }
    const QStringList& entries(AnimationList list) const { return list == AnimationList::Fill ? fills : keys; }

    StudioState& s;
    QStringList fills{"Not Selected"};
    QStringList keys{"None", "Key Signal"};
    int fillIndex = 0;
    int keyIndex = 0;
    int invertButtons = 0;
    bool previewVisible = false;
    QStringList imports;
    QStringList previews;
    int previewClears = 0;
    std::array<int, 3> mask{-1, -1, -1};
    std::optional<QStringList> chosen;
    QStringList dialogTitles;
    QStringList refuse;
    QStringList messages;
    QString status;
    QMap<QString, QString> settings;
    std::array<int, 7> fields{1, 1, 1, 1, 0, 1, 0};
    std::array<int, 7> minimum{1, 1, 1, 1, 0, 1, 0};
    std::array<int, 7> maximum{32, 65535, 32, 65535, 65535, 65535, 100};
    std::array<QString, 7> texts;
    std::function<void(int)> onFieldChange;
    std::function<void(AnimationList)> onListChoice;
};
