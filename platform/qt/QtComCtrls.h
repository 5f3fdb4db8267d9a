// The toolkit widgets that show tool buttons and list views. Included only
// by platform/qt/*.cpp.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "platform/Method.h"
#include "platform/qt/QtPrivate.h"

// A button inside the window of a tool bar (qtbackend::ToolButton).
struct NativeToolButton : QToolButton {
    NativeToolButton(NativeWindow* bar, WORD commandId);
    // The caption as the name accessibility gives the button without a hint.
    QString captionName;
};

namespace qtbackend {

// The toolkit's list of a list view: only captions can be edited in place,
// as in a native list view. Its keys reach the list view's control first,
// as a native list view's window procedure gets them.
struct ListTree : QTreeWidget {
    explicit ListTree(QWidget* parent);
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // A cell's new text repaints the cell, at most once a frame.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

private:
    void RepaintChangedCells();
    // Changed cells not yet repainted: rows and columns from first to last.
    int firstRow_ = -1, lastRow_ = -1, firstColumn_ = -1, lastColumn_ = -1;
    QTimer repaintTimer_;
    QElapsedTimer sinceRepaint_;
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
