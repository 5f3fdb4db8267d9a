// List views over the toolkit: a standard tree widget without branches inside
// the control's window, so that the toolkit draws the rows and header and
// accessibility reports every cell.
#include <QAccessible>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>

#include "platform/qt/Backend.h"
#include "platform/qt/QtComCtrls.h"

namespace qtbackend {

namespace {

// One frame of the list's screen: the least time between two repaints of
// changed cells, so that a burst of changes costs no repaint each.
int FrameMs(const QWidget* widget) {
    QScreen* screen = widget->screen();
    qreal rate = screen ? screen->refreshRate() : 60;
    if (!(rate >= 24 && rate <= 500)) rate = 60;
    return std::max(1, qRound(1000 / rate));
}

}  // namespace

ListTree::ListTree(QWidget* parent) : QTreeWidget(parent) {
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&repaintTimer_, &QTimer::timeout, this, [this] { RepaintChangedCells(); });
}

void ListTree::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    bool textOnly = !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
        return role == Qt::DisplayRole || role == Qt::EditRole;
    });
    // The toolkit's way measures the first row again, laying out its texts,
    // whenever it changes; a new text leaves the rows as high as they are,
    // as a native list view's rows stay. An open editor takes the new text.
    if (!textOnly || topLeft != bottomRight || !topLeft.isValid() || topLeft.parent().isValid() ||
        state() == EditingState) {
        QTreeWidget::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent changed(this, QAccessibleTableModelChangeEvent::DataChanged);
        changed.setFirstRow(topLeft.row());
        changed.setFirstColumn(topLeft.column());
        changed.setLastRow(topLeft.row());
        changed.setLastColumn(topLeft.column());
        QAccessible::updateAccessibility(&changed);
    }
    if (!isVisible()) return;  // it is painted whole when shown
    int row = topLeft.row(), column = topLeft.column();
    bool none = firstRow_ < 0;
    firstRow_ = none ? row : std::min(firstRow_, row);
    lastRow_ = none ? row : std::max(lastRow_, row);
    firstColumn_ = none ? column : std::min(firstColumn_, column);
    lastColumn_ = none ? column : std::max(lastColumn_, column);
    if (repaintTimer_.isActive()) return;
    // A frame after the last repaint, or at the event loop's next turn when
    // that has passed: the cells that change until then go with it.
    int frame = FrameMs(this);
    qint64 since = sinceRepaint_.isValid() ? sinceRepaint_.elapsed() : frame;
    repaintTimer_.start(static_cast<int>(std::max<qint64>(0, frame - since)));
}

// Asks for the repaint of the changed cells. Their places are found now:
// the rows may have scrolled since they changed.
void ListTree::RepaintChangedCells() {
    if (firstRow_ < 0) return;
    QAbstractItemModel* cells = model();
    int lastRow = std::min(lastRow_, cells->rowCount() - 1);
    int lastColumn = std::min(lastColumn_, cells->columnCount() - 1);
    if (firstRow_ <= lastRow && firstColumn_ <= lastColumn)
        viewport()->update(visualRect(cells->index(firstRow_, firstColumn_)) |
                           visualRect(cells->index(lastRow, lastColumn)));
    firstRow_ = lastRow_ = firstColumn_ = lastColumn_ = -1;
    sinceRepaint_.restart();
}

bool ListTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    return index.column() == 0 && QTreeWidget::edit(index, trigger, event);
}

void ListTree::keyPressEvent(QKeyEvent* event) {
    QPointer<ListTree> self(this);
    // The control may free the list view in its handler.
    if (auto* window = dynamic_cast<Widget*>(parentWidget())) window->event(event);
    if (!self) return;
    // A native list view copies nothing: what Ctrl+C copies is the program's
    // to say, from its key handler.
    if (!event->matches(QKeySequence::Copy)) QTreeWidget::keyPressEvent(event);
    // The control had the key already; its parents get nothing more.
    event->accept();
}

void ListTree::keyReleaseEvent(QKeyEvent* event) {
    QPointer<ListTree> self(this);
    if (auto* window = dynamic_cast<Widget*>(parentWidget())) window->event(event);
    if (!self) return;
    QTreeWidget::keyReleaseEvent(event);
    event->accept();
}

ListViewWindow::ListViewWindow(TWinControl* control, TMethod<void(int, const std::string&)> edited)
    : Widget(control, false), tree(new ListTree(this)), captionEdited(edited) {
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setAllColumnsShowFocus(true);
    tree->setColumnCount(0);
    QHeaderView* header = tree->header();
    // A list view's columns keep the widths they are given, in their order.
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(0);
    QObject::connect(header, &QHeaderView::sectionResized, tree, [this](int column, int, int width) {
        if (column < static_cast<int>(minWidths.size()) && width < minWidths[static_cast<std::size_t>(column)])
            tree->header()->resizeSection(column, minWidths[static_cast<std::size_t>(column)]);
    });
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [this](QTreeWidgetItem* item, int column) {
        if (updating || column != 0 || !captionEdited) return;
        captionEdited(tree->indexOfTopLevelItem(item), item->text(0).toStdString());
    });
    tree->show();
}

// The list is this window's own, not left to the toolkit's parent-child deletion.
ListViewWindow::~ListViewWindow() { delete tree; }

bool ListViewWindow::event(QEvent* e) {
    bool handled = Widget::event(e);
    if (e->type() == QEvent::Resize) tree->setGeometry(rect());
    return handled;
}

namespace {

ListViewWindow* ViewOf(Widget* widget) { return static_cast<ListViewWindow*>(widget); }

QTreeWidgetItem* ItemAt(ListViewWindow* view, int row) {
    return row >= 0 && row < view->tree->topLevelItemCount() ? view->tree->topLevelItem(row) : nullptr;
}

}  // namespace

Widget* CreateListView(TWinControl* control, TMethod<void(int row, const std::string& utf8)> captionEdited) {
    return new ListViewWindow(control, captionEdited);
}

void SetListViewColumnCount(Widget* widget, int count) {
    ListViewWindow* view = ViewOf(widget);
    view->tree->setColumnCount(count);
    view->minWidths.resize(static_cast<std::size_t>(count), 0);
}

void SetListViewColumn(Widget* widget, int column, const std::string& utf8Caption, int width, int minWidth) {
    ListViewWindow* view = ViewOf(widget);
    if (column < 0 || column >= view->tree->columnCount()) return;
    view->tree->headerItem()->setText(column, QString::fromStdString(utf8Caption));
    view->minWidths[static_cast<std::size_t>(column)] = minWidth;
    view->tree->header()->resizeSection(column, width > minWidth ? width : minWidth);
}

int ListViewColumnWidth(Widget* widget, int column) {
    ListViewWindow* view = ViewOf(widget);
    return column >= 0 && column < view->tree->columnCount() ? view->tree->header()->sectionSize(column) : 0;
}

void InsertListViewRow(Widget* widget, int row) {
    ListViewWindow* view = ViewOf(widget);
    auto* item = new QTreeWidgetItem();
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    view->updating = true;
    view->tree->insertTopLevelItem(row, item);
    view->updating = false;
}

void DeleteListViewRow(Widget* widget, int row) {
    ListViewWindow* view = ViewOf(widget);
    QTreeWidgetItem* item = ItemAt(view, row);
    if (!item) return;
    bool selected = item->isSelected();
    delete item;
    // The toolkit would select a neighbour; a native list keeps none.
    if (selected) view->tree->clearSelection();
}

void SetListViewCell(Widget* widget, int row, int column, const std::string& utf8) {
    ListViewWindow* view = ViewOf(widget);
    QTreeWidgetItem* item = ItemAt(view, row);
    if (!item) return;
    view->updating = true;
    item->setText(column, QString::fromStdString(utf8));
    view->updating = false;
    // Screen readers say a cell's text as its name: a new text is news to announce.
    if (!AccessibilityListening()) return;
    view->tree->doItemsLayout();  // the cell is found through the rows as laid out
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->tree);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    if (QAccessibleInterface* cell = table ? table->cellAt(row, column) : nullptr) {
        QAccessibleEvent changed(cell, QAccessible::NameChanged);
        NotifyAccessibility(&changed);
    }
}

int ListViewSelectedRow(Widget* widget) {
    ListViewWindow* view = ViewOf(widget);
    QList<QTreeWidgetItem*> selected = view->tree->selectedItems();
    return selected.isEmpty() ? -1 : view->tree->indexOfTopLevelItem(selected.first());
}

void SetListViewSelectedRow(Widget* widget, int row) {
    ListViewWindow* view = ViewOf(widget);
    QTreeWidgetItem* item = ItemAt(view, row);
    if (item)
        view->tree->setCurrentItem(item);
    else
        view->tree->clearSelection();
}

void SetListViewOptions(Widget* widget, bool report, bool readOnly, bool rowSelect) {
    QTreeWidget* tree = ViewOf(widget)->tree;
    // Only the report style has a header and columns after the captions.
    tree->setHeaderHidden(!report);
    for (int column = 1; column < tree->columnCount(); ++column) tree->setColumnHidden(column, !report);
    tree->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tree->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

}  // namespace qtbackend
