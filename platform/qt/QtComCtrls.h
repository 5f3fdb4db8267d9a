// The toolkit widgets that show tool buttons and list views. Included only
// by platform/qt/*.cpp.
#pragma once

#include <QToolButton>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "platform/Method.h"
#include "platform/qt/QtPrivate.h"

namespace qtbackend {

struct ToolButton : QToolButton {
    ToolButton(Widget* bar, WORD commandId);
    // The caption as the name accessibility gives the button without a hint.
    QString captionName;
};

// The toolkit's list of a list view: only captions can be edited in place,
// as in a native list view. Its keys reach the list view's control first,
// as a native list view's window procedure gets them.
struct ListTree : QTreeWidget {
    explicit ListTree(QWidget* parent) : QTreeWidget(parent) {}
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The window of a list view: the toolkit's list fills it.
struct ListViewWindow : Widget {
    ListViewWindow(TWinControl* control, TMethod<void(int, const std::string&)> captionEdited);
    ~ListViewWindow() override;
    bool event(QEvent* e) override;

    ListTree* tree;
    std::vector<int> minWidths;
    TMethod<void(int, const std::string&)> captionEdited;
    // Set while the layer itself changes a cell, which is no user's edit.
    bool updating = false;
};

}  // namespace qtbackend
