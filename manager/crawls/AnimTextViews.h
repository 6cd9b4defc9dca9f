#pragma once
// The two views of the animated text window: the tree of text groups and the list of the
// lines of one group. They hold no data of their own beyond their controls; the groups live
// in the animated text manager.
#include "manager/crawls/AnimTextModel.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

namespace crawls {

// Images by key, as an image list holds them.
using AnimTextImages = QHash<QString, QIcon>;

// Roles of the key and the tag of a node or row.
inline constexpr int AnimTextKeyRole = Qt::UserRole;
inline constexpr int AnimTextTagRole = Qt::UserRole + 1;

// The group tree: root "Text Groups" (key "Root", tag "0") and at most four group nodes
// "Group n" (tag n) below it.
class clsAnimTextGroupTree : public QObject {
    Q_OBJECT
public:
    enum NodeKind : int { RootNode = 0, GroupNode = 4 };
    static constexpr int MaxGroupNodes = 4;

    explicit clsAnimTextGroupTree(QObject* parent = nullptr);

    void setImageList(const AnimTextImages& images) { images_ = images; }
    const AnimTextImages& ImageList() const { return images_; }

    // Prepares the tree view and adds the root node.
    void setGroupTreeView(QTreeWidget* tree);
    QTreeWidget* GroupTreeView() const { return tree_; }

    // 0 adds the root, 4 the next group node (raising NodeClicked with it); anything that
    // cannot be added (a second root, a fifth group) is left out without a word.
    void AddNode(int kind);
    // Every node removed, then the root added again.
    void RemoveAll();

    // The node with the key, or none.
    QTreeWidgetItem* node(const QString& key) const;
    int nodeCount() const;

signals:
    void NodeClicked(QTreeWidgetItem* node);

private:
    QPointer<QTreeWidget> tree_;
    AnimTextImages images_;
};

// The lines of one group, five rows each (keys "Key" + line key + "A" to "E", tag the line
// key): "Line# n" in bold red, the text, size and font, H and V, and a blank separator.
class clsAnimTextList {
public:
    // Prepares the list: one report column with an empty header.
    void setMyList(QTreeWidget* list);
    QTreeWidget* myList() const { return list_; }

    void AddElement(const clsAnimTextElement& element, const QString& key, int16_t number);
    void AddGroupElemnts(const clsAnimTextElements& elements);
    void ModfiyElement(const clsAnimTextElement& element, const QString& key);
    void RemoveElement(const QString& key);
    void clearAll();
    // The line key of the selected row; empty with no rows, no selection or a separator row.
    QString SelectedLine() const;

private:
    QTreeWidgetItem* row(const QString& itemKey) const;
    void RenumberLines();

    QPointer<QTreeWidget> list_;
};

// The texts of a line's rows B, C and D.
QString animTextRowText(const clsAnimTextElement& element);
QString animTextFontRowText(const clsAnimTextElement& element);
QString animTextPositionRowText(const clsAnimTextElement& element);

} // namespace crawls
