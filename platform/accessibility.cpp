#include "platform/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTabBar>

#include <climits>

#include "platform/internal.h"

namespace platform::detail {
namespace {

// On the widget a label names: the label's widget.
constexpr const char* kLabelProperty = "corvane.accessibleLabel";
// On a label's widget: it names another control.
constexpr const char* kIsLabelProperty = "corvane.isAccessibleLabel";

bool NeedsLabel(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
        case ControlKind::DropDownList:
        case ControlKind::DropDownCombo:
        case ControlKind::ListView:
        case ControlKind::Slider:
        case ControlKind::ProgressBar:
            return true;
        default:
            return false;
    }
}

bool IsLabel(ControlKind kind) {
    return kind == ControlKind::Static || kind == ControlKind::CheckBox ||
           kind == ControlKind::RadioButton;
}

// Template rectangles in dialog units. A combo box's height includes its dropped list, so a
// control's line is taken from its first text line's height at most.
int LineMiddle(const ControlTemplate& tpl) {
    return tpl.y + std::min(tpl.cy, 14) / 2;
}

bool Inside(const ControlTemplate& inner, const ControlTemplate& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

// The label nearest to the control's left on its line; else the innermost group box with a
// caption around it; else a static text right before it in the template and above it (a
// slider under its title).
WindowState* FindLabel(const WindowState& dialog, size_t index) {
    const ControlTemplate& tpl = *dialog.controls[index]->control;
    const int middle = LineMiddle(tpl);
    WindowState* best = nullptr;
    int bestGap = INT_MAX;
    for (const auto& other : dialog.controls) {
        const ControlTemplate& o = *other->control;
        if (!IsLabel(o.kind) || o.y > middle || o.y + o.cy < middle || o.x >= tpl.x) {
            continue;
        }
        const int gap = tpl.x - (o.x + o.cx);
        if (gap >= -2 && gap < bestGap) {
            best = other.get();
            bestGap = gap;
        }
    }
    if (best != nullptr) {
        return best;
    }
    for (const auto& other : dialog.controls) {
        const ControlTemplate& o = *other->control;
        if (o.kind == ControlKind::GroupBox && !WidgetText(other.get()).empty() && Inside(tpl, o) &&
            (best == nullptr || Inside(o, *best->control))) {
            best = other.get();
        }
    }
    if (best != nullptr || index == 0) {
        return best;
    }
    WindowState* before = dialog.controls[index - 1].get();
    const ControlTemplate& b = *before->control;
    const bool above = b.y + b.cy <= tpl.y + 2 && b.x < tpl.x + tpl.cx && tpl.x < b.x + b.cx;
    return b.kind == ControlKind::Static && above ? before : nullptr;
}

// The text without the mnemonic marks: "&&" is a plain '&'.
QString StripMnemonic(const QString& text) {
    QString stripped;
    stripped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 >= text.size()) {
                break;
            }
            ++i;
        }
        stripped.append(text[i]);
    }
    return stripped;
}

void NameAfter(QWidget* named, const WindowState* label) {
    named->setAccessibleName(StripMnemonic(ToQ(WidgetText(label))));
}

// A combo box named after its label. Qt's own names a combo box on this system by its current
// text, for a label found through a relation, which only a static label can give; the text
// here is the value instead, as for an edit. Children as Qt's: the list, then the edit field.
class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return combo()->lineEdit() != nullptr ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(combo()->view());
        }
        if (index == 1 && combo()->lineEdit() != nullptr) {
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == combo()->view()) {
            return 0;
        }
        return child->object() == combo()->lineEdit() && combo()->lineEdit() != nullptr ? 1 : -1;
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* LabelledControls(const QString& /*className*/, QObject* object) {
    auto* combo = qobject_cast<QComboBox*>(object);
    if (combo != nullptr && combo->property(kLabelProperty).isValid()) {
        return new LabelledComboBox(combo);
    }
    return nullptr;
}

// Turns the tab control by `step` among its enabled tabs, as the user's choice.
void TurnTab(QTabBar* bar, int step) {
    const int count = bar->count();
    if (!bar->isEnabled() || !bar->isVisible() || count < 2) {
        return;
    }
    int index = bar->currentIndex();
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (bar->isTabEnabled(index)) {
            bar->setCurrentIndex(index);
            return;
        }
    }
}

void AddTabKeys(QWidget* tabControl) {
    auto* bar = tabControl->findChild<QTabBar*>();
    if (bar == nullptr) {
        return;
    }
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [sequence, step] : keys) {
        auto* shortcut = new QShortcut(sequence, tabControl);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, bar, [bar, step] { TurnTab(bar, step); });
    }
}

}  // namespace

void PrepareAccessibility(WindowState* dialog) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LabelledControls);
        return true;
    }();
    (void)factoryInstalled;
    for (size_t i = 0; i < dialog->controls.size(); ++i) {
        WindowState* control = dialog->controls[i].get();
        QWidget* widget = control->widget;
        if (widget == nullptr) {
            continue;
        }
        const ControlKind kind = control->control->kind;
        if (kind == ControlKind::TabControl) {
            AddTabKeys(widget);
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            view->setTabKeyNavigation(false);  // Tab leaves the list rather than walk its cells
        }
        if (!NeedsLabel(kind)) {
            continue;
        }
        const WindowState* label = FindLabel(*dialog, i);
        if (label == nullptr || label->widget == nullptr) {
            continue;
        }
        label->widget->setProperty(kIsLabelProperty, true);
        widget->setProperty(kLabelProperty, QVariant::fromValue<QObject*>(label->widget.data()));
        NameAfter(widget, label);
        if (auto* text = qobject_cast<QLabel*>(label->widget.data());
            text != nullptr && widget->focusPolicy() != Qt::NoFocus) {
            text->setBuddy(widget);  // Alt plus the label's mnemonic focuses the control
        }
    }
}

void AccessibleLabelChanged(WindowState* control) {
    QWidget* label = control->widget;
    if (label == nullptr || control->parent == nullptr ||
        !label->property(kIsLabelProperty).toBool()) {
        return;
    }
    for (const auto& other : control->parent->controls) {
        QWidget* named = other->widget;
        if (named != nullptr && named->property(kLabelProperty).value<QObject*>() == label) {
            NameAfter(named, control);
        }
    }
}

}  // namespace platform::detail

void platform::SetAccessibleDescription(CWnd& control, const std::string& text) {
    QWidget* widget = detail::WidgetOf(&control);
    const QString description = detail::ToQ(text);
    if (widget != nullptr && widget->accessibleDescription() != description) {
        widget->setAccessibleDescription(description);
    }
}
