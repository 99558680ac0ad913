/*
 * Finds a control's Qt widget by its template id and feeds it input: synthetic mouse and key
 * events, a clipboard paste or a sequence of drag events. The control functions share one path:
 * Control looks the widget up, KeyTarget swaps in the edit field where keys are concerned, and the
 * event then goes to that widget. The keyboard functions call FocusControl first. When a lookup
 * fails or the widget has the wrong type, the call returns without sending anything, so a test
 * notices only by the missing effect and, for an unknown id, a warning in the log.
 */
#include "platform/testing_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include "platform/testing_qt.h"

namespace platform::testing {
namespace {

// Callers still have to test the result for null; the warning only makes a wrong id visible in the
// test output.
QWidget* Control(CWnd& dialog, int controlId) {
    QWidget* widget = ControlWidget(dialog, controlId);
    if (widget == nullptr) {
        qWarning("testing: dialog has no control %d", controlId);
    }
    return widget;
}

// Where keys go: a combo box's edit field, or the control itself.
QWidget* KeyTarget(QWidget* widget) {
    // A null widget passes through, because qobject_cast of null is null; PasteText and DropText
    // rely on this. A combo box that is not editable has no edit field and takes the keys itself.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->isEditable()) {
        return combo->lineEdit();
    }
    return widget;
}

// The default case passes the code on unchanged, so letters must be given in upper case: 'A' is
// 0x41 in both sets of codes.
Qt::Key KeyOf(int virtualKey) {
    switch (virtualKey) {
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_DELETE:
            return Qt::Key_Delete;
        default:
            return static_cast<Qt::Key>(virtualKey);  // letters and digits share their codes
    }
}

}  // namespace

void FocusControl(CWnd& dialog, int controlId) {
    QWidget* widget = Control(dialog, controlId);
    if (widget == nullptr) {
        return;
    }
    QWidget* window = widget->window();
    window->activateWindow();
    // Qt delivers focus to a widget only while its window is the active one, so the window is made
    // active before setFocus.
    QApplication::setActiveWindow(window);
    KeyTarget(widget)->setFocus(Qt::OtherFocusReason);
}

void Click(CWnd& dialog, int controlId) {
    QWidget* widget = Control(dialog, controlId);
    if (widget == nullptr) {
        return;
    }
    // The middle suits controls that react over their whole area; check boxes and radio buttons
    // replace this point below.
    QPoint at = widget->rect().center();
    // A check box or radio button takes clicks on its box and label only.
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        qobject_cast<QCheckBox*>(widget) != nullptr ||
        qobject_cast<QRadioButton*>(widget) != nullptr) {
        QStyleOptionButton option;
        // The style computes the indicator's place from the option, so the option must first hold
        // the button's rectangle and state.
        option.initFrom(button);
        const auto element = qobject_cast<QCheckBox*>(widget) != nullptr
                                 ? QStyle::SE_CheckBoxIndicator
                                 : QStyle::SE_RadioButtonIndicator;
        at = button->style()->subElementRect(element, &option, button).center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void TypeText(CWnd& dialog, int controlId, const std::string& text) {
    QWidget* widget = Control(dialog, controlId);
    if (widget == nullptr) {
        return;
    }
    FocusControl(dialog, controlId);
    // The bytes are read in the local 8-bit encoding, and c_str() ends the text at the first zero
    // byte.
    for (const QChar ch : QString::fromLocal8Bit(text.c_str())) {
        // The test library knows keys for ASCII only; other characters come as text alone,
        // as from a keyboard layout or an input method.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(KeyTarget(widget), ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, KeyTarget(widget), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        }
    }
}

void PressKey(CWnd& dialog, int controlId, int virtualKey) {
    QWidget* widget = Control(dialog, controlId);
    if (widget == nullptr) {
        return;
    }
    FocusControl(dialog, controlId);
    QTest::keyClick(KeyTarget(widget), KeyOf(virtualKey));
}

void SelectAllText(CWnd& dialog, int controlId) {
    QWidget* widget = Control(dialog, controlId);
    if (widget == nullptr) {
        return;
    }
    FocusControl(dialog, controlId);
    // Home drops an earlier selection and moves the cursor to the start, so Shift+End covers
    // everything wherever the cursor stood.
    QTest::keyClick(KeyTarget(widget), Qt::Key_Home);
    QTest::keyClick(KeyTarget(widget), Qt::Key_End, Qt::ShiftModifier);
}

void PasteText(CWnd& dialog, int controlId, const std::string& text) {
    // A missing control and one without a line edit both end up as null here.
    auto* edit = qobject_cast<QLineEdit*>(KeyTarget(Control(dialog, controlId)));
    if (edit == nullptr) {
        return;
    }
    FocusControl(dialog, controlId);
    // This replaces the clipboard's content, and the text stays there after the call.
    QGuiApplication::clipboard()->setText(QString::fromLocal8Bit(text.c_str()));
    edit->paste();  // what the menu's Paste does
}

void DropText(CWnd& dialog, int controlId, const std::string& text) {
    QWidget* target = KeyTarget(Control(dialog, controlId));
    if (target == nullptr) {
        return;
    }
    // The events hold only a pointer to this object. sendEvent returns after the event was
    // handled, so a local object lives long enough.
    QMimeData data;
    data.setText(QString::fromLocal8Bit(text.c_str()));
    const QPointF at = QRectF(target->rect()).center();
    // Enter, move and drop come in the order of a real drag, so the target can accept or refuse
    // the data before the drop arrives.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

void OpenComboList(CWnd& dialog, int controlId) {
    if (auto* combo = qobject_cast<QComboBox*>(Control(dialog, controlId))) {
        combo->showPopup();
    }
}

void CloseComboList(CWnd& dialog, int controlId) {
    if (auto* combo = qobject_cast<QComboBox*>(Control(dialog, controlId))) {
        // The open list takes the keys, so Escape goes to the view and not to the combo box.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
    }
}

void ChooseComboEntry(CWnd& dialog, int controlId, int index) {
    auto* combo = qobject_cast<QComboBox*>(Control(dialog, controlId));
    if (combo == nullptr) {
        return;
    }
    combo->showPopup();
    // The list is already open at this point, so a bad index closes it again with Escape. With 3
    // entries, 0 to 2 are valid and 3 warns.
    if (index < 0 || index >= combo->count()) {
        qWarning("testing: combo box %d has no entry %d", controlId, index);
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        return;
    }
    // Return chooses the list's current entry, so the wanted one has to be made current first.
    combo->view()->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
    QTest::keyClick(combo->view(), Qt::Key_Return);
}

namespace {
// The point is in viewport coordinates. A row out of range gives a spot near the lower left
// corner, (4, 197) in a viewport 200 high, which is empty only if the rows do not reach that far
// down.
QPoint RowPoint(QTableWidget* list, int row) {
    if (row >= 0 && row < list->rowCount()) {
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    return QPoint(4, list->viewport()->height() - 3);
}
}  // namespace

void ClickListItem(CWnd& dialog, int controlId, int row) {
    if (auto* list = qobject_cast<QTableWidget*>(Control(dialog, controlId))) {
        // In an item view the viewport receives the mouse, not the table widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(list, row));
    }
}

void DoubleClickListItem(CWnd& dialog, int controlId, int row) {
    auto* list = qobject_cast<QTableWidget*>(Control(dialog, controlId));
    if (list == nullptr) {
        return;
    }
    // Through the window, so that Qt makes the double click from press, release, press as a
    // desktop would; the widget-level helper sends a lone double-click event.
    QWidget* window = list->window();
    const QPoint at = RowPoint(list, row);
    // A widget has a window handle only once its native window exists; the point is then
    // translated from the viewport to the window.
    if (QWindow* handle = window->windowHandle()) {
        QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier,
                           list->viewport()->mapTo(window, at));
    } else {
        // Without a native window the viewport gets the click, the double click and the closing
        // release directly.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
}

void ClickTab(CWnd& dialog, int controlId, int index) {
    QWidget* widget = Control(dialog, controlId);
    // The tab bar is a child of the tab control's widget and has no template id of its own.
    auto* bar = widget == nullptr ? nullptr : widget->findChild<QTabBar*>();
    if (bar != nullptr && index >= 0 && index < bar->count()) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    }
}

void CloseWindow(CWnd& window) {
    if (QWidget* widget = WidgetOf(window)) {
        // For windows made by CreateWindowWidget this ends in WM_CLOSE, so the window's handler
        // decides whether it really goes.
        widget->close();
    }
}

}  // namespace platform::testing
