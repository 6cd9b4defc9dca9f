#pragma once
// A small tool-bar strip whose buttons are addressed by position, numbered
// from 1 with separators counted. Buttons are plain (spring back), check
// (stay down until clicked again) or group (one of the group is down). A
// user's click changes the state first and then raises ButtonClick with the
// position; setting a state from code raises nothing.
#include <QIcon>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QToolButton;

class ToolStrip : public QWidget {
    Q_OBJECT
public:
    enum class Style { Plain, Check, Group, Separator };

    explicit ToolStrip(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // The strip's picture list, numbered from 1.
    void setPictures(std::vector<QIcon> pictures) { pictures_ = std::move(pictures); }

    // Appends a button; returns its position.
    int addButton(const QString& caption, Style style, int picture = 0, const QString& toolTip = {}, bool down = false);
    int addSeparator();

    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    QString caption(int position) const;
    Style style(int position) const;
    // Pressed (value 1) or released (value 0).
    bool value(int position) const;
    void setValue(int position, bool down);
    bool buttonEnabled(int position) const;
    void setButtonEnabled(int position, bool enabled);
    int picture(int position) const;
    void setPicture(int position, int picture);
    QString toolTipOf(int position) const;
    // The button widget, for tests and for clicking (null for a separator).
    QToolButton* button(int position) const;
    // Position of the first button with this caption, 0 when none.
    int find(const QString& caption) const;

signals:
    void ButtonClick(int position);

private:
    struct Entry {
        Style style = Style::Plain;
        QString caption;
        int picture = 0;
        QToolButton* button = nullptr;
        QWidget* separator = nullptr;
    };
    const Entry* entry(int position) const;
    QIcon pictureIcon(int picture) const;

    Qt::Orientation orientation_;
    std::vector<Entry> buttons_;
    std::vector<QIcon> pictures_;
    QButtonGroup* group_ = nullptr;
};
