#include "platform/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <climits>

#include "platform/internal.h"

namespace platform::detail {
namespace {

// On the widget a label names: the label's widget.
constexpr const char* kLabelProperty = "corvane.accessibleLabel";
// On a label's widget: it names another control.
constexpr const char* kIsLabelProperty = "corvane.isAccessibleLabel";
// On a hint under a field: the field it tells about.
constexpr const char* kDescribesProperty = "corvane.describes";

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
        // A list right before a field chooses what the field holds: its value names the field.
        const bool chooser = o.kind == ControlKind::DropDownList && tpl.kind == ControlKind::Edit;
        // A combo box's height includes its dropped list.
        if ((!IsLabel(o.kind) && !chooser) || o.y > middle || o.y + std::min(o.cy, 14) < middle ||
            o.x >= tpl.x) {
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

bool EndsWithColon(const ControlTemplate& tpl) {
    const std::string_view text = tpl.text;
    const size_t end = text.find_last_not_of(' ');
    return end != std::string_view::npos && text[end] == ':';
}

// The labels of a static that shows a value: the static nearest to its left on its line that
// reads as a label (its text ends with a colon) and labels no control, and one stacked right
// above or below that one within the value's height (a title over "Kbits:"); top first.
std::vector<WindowState*> ValueLabels(const WindowState& dialog, size_t index) {
    const ControlTemplate& tpl = *dialog.controls[index]->control;
    if (EndsWithColon(tpl)) {
        return {};
    }
    const int middle = LineMiddle(tpl);
    WindowState* best = nullptr;
    int bestGap = INT_MAX;
    for (const auto& other : dialog.controls) {
        const ControlTemplate& o = *other->control;
        if (o.kind != ControlKind::Static || !EndsWithColon(o) || o.y > middle ||
            o.y + o.cy < middle || o.x >= tpl.x || other->widget == nullptr ||
            other->widget->property(kIsLabelProperty).toBool()) {
            continue;
        }
        const int gap = tpl.x - (o.x + o.cx);
        if (gap >= -2 && gap < bestGap) {
            best = other.get();
            bestGap = gap;
        }
    }
    if (best == nullptr) {
        return {};
    }
    const ControlTemplate& b = *best->control;
    for (const auto& other : dialog.controls) {
        const ControlTemplate& o = *other->control;
        if (o.kind != ControlKind::Static || other.get() == best || EndsWithColon(o) ||
            std::abs(o.x - b.x) > 3 || o.y + o.cy < tpl.y || o.y > tpl.y + tpl.cy) {
            continue;
        }
        if (std::abs(o.y + o.cy - b.y) <= 4 && o.y < b.y) {
            return {other.get(), best};
        }
        if (std::abs(b.y + b.cy - o.y) <= 4 && o.y > b.y) {
            return {best, other.get()};
        }
    }
    return {best};
}

// A static right under a field, within its width, that names nothing: a hint about the field.
WindowState* FindHint(const WindowState& dialog, size_t index) {
    const ControlTemplate& tpl = *dialog.controls[index]->control;
    for (const auto& other : dialog.controls) {
        const ControlTemplate& o = *other->control;
        if (o.kind == ControlKind::Static && o.y >= tpl.y + tpl.cy - 1 &&
            o.y <= tpl.y + tpl.cy + 4 && o.x >= tpl.x - 2 && o.x + o.cx <= tpl.x + tpl.cx + 2 &&
            other->widget != nullptr && !other->widget->property(kIsLabelProperty).toBool()) {
            return other.get();
        }
    }
    return nullptr;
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

// A drop-down list says its value: as its text, and as the one selected item among its
// children, which the list's value changes hand the focus to while the box has it (screen
// readers of this desktop take a combo box's value change from its selected child, which this
// Qt cannot name otherwise). An editable box's value is its edit field, its only child.
class ComboBoxItem : public QAccessibleInterface {
public:
    ComboBoxItem(QComboBox* combo, int row) : combo_(combo), row_(row) {}

    bool isValid() const override { return combo_ != nullptr && row_ < combo_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return combo_ == nullptr ? nullptr : combo_->window()->windowHandle();
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(combo_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? combo_->itemText(row_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (combo_ == nullptr) {
            return {};
        }
        return {combo_->mapToGlobal(QPoint(0, 0)), combo_->size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        const bool current = isValid() && combo_->currentIndex() == row_;
        state.selected = current;
        state.focused = current && combo_->hasFocus();
        state.invisible = !current;
        return state;
    }

private:
    QPointer<QComboBox> combo_;
    int row_;
};

class ComboBoxWithValue : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxWithValue(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
        const auto forget = [this] { ForgetItems(); };
        QAbstractItemModel* model = combo->model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, combo, forget);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, combo, forget);
        QObject::connect(model, &QAbstractItemModel::modelReset, combo, forget);
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int row) {
            // While the list is dropped its own items have the focus.
            if (row < 0 || !combo->hasFocus() || combo->view()->isVisible()) {
                return;
            }
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(combo);
            if (QAccessibleInterface* item = box == nullptr ? nullptr : box->child(row)) {
                QAccessibleEvent focus(item, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
        });
    }
    ~ComboBoxWithValue() override { ForgetItems(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface && !combo()->isEditable()) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Value();
        }
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return combo()->isEditable() ? 1 : combo()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (combo()->isEditable()) {
            return index == 0 ? QAccessible::queryAccessibleInterface(combo()->lineEdit())
                              : nullptr;
        }
        if (index < 0 || index >= combo()->count()) {
            return nullptr;
        }
        if (size_t(index) >= items_.size()) {
            items_.resize(size_t(index) + 1, 0);
        }
        if (items_[size_t(index)] == 0) {
            items_[size_t(index)] =
                QAccessible::registerAccessibleInterface(new ComboBoxItem(combo(), index));
        }
        return QAccessible::accessibleInterface(items_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (combo()->isEditable()) {
            return child->object() == combo()->lineEdit() ? 0 : -1;
        }
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] != 0 && QAccessible::accessibleInterface(items_[i]) == child) {
                return int(i);
            }
        }
        return -1;
    }

    // The value as read-only text.
    QString text(int start, int end) const override { return Value().mid(start, end - start); }
    int characterCount() const override { return int(Value().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    QString Value() const {
        return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    }
    void ForgetItems() {
        for (QAccessible::Id id : items_) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
        items_.clear();
    }

    mutable std::vector<QAccessible::Id> items_;
};

// The buttons of a radio group are made independent (the dialog code sets the whole group),
// which Qt would present as check boxes.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(QRadioButton* radio)
        : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return StripMnemonic(radio()->text());
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = radio()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            radio()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QRadioButton* radio() const { return static_cast<QRadioButton*>(widget()); }
};

QTabBar* TabBarOf(const WindowState* dialog) {
    for (const auto& control : dialog->controls) {
        if (control->control->kind == ControlKind::TabControl && control->widget != nullptr) {
            return control->widget->findChild<QTabBar*>();
        }
    }
    return nullptr;
}

// A dialog window is a dialog to assistive tools, and its text (statics no control is named
// after) is read with it; a page over a tab control is a panel named after its tab.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override {
        const WindowState* state = StateOf(widget());
        if (state == nullptr || state->dialog == nullptr) {
            return QAccessibleWidget::role();
        }
        return widget()->isWindow() ? QAccessible::Dialog : QAccessible::Pane;
    }
    QString text(QAccessible::Text kind) const override {
        const WindowState* state = StateOf(widget());
        if (kind == QAccessible::Name && state != nullptr && state->dialog != nullptr &&
            !widget()->isWindow() && state->parent != nullptr) {
            if (QTabBar* bar = TabBarOf(state->parent);
                bar != nullptr && bar->currentIndex() >= 0) {
                return StripMnemonic(bar->tabText(bar->currentIndex()));
            }
        }
        return QAccessibleWidget::text(kind);
    }

    // A dialog's parts in the order it shows them: line by line from the top, each line from
    // the left (what a template lists column by column is read across).
    int childCount() const override { return int(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> children = Children();
        return index < 0 || size_t(index) >= children.size()
                   ? nullptr
                   : QAccessible::queryAccessibleInterface(children[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> children = Children();
        const auto it = child == nullptr
                            ? children.end()
                            : std::find(children.begin(), children.end(), child->object());
        return it == children.end() ? -1 : int(it - children.begin());
    }

private:
    std::vector<QWidget*> Children() const {
        std::vector<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child != nullptr && !child->isWindow()) {
                children.push_back(child);
            }
        }
        if (StateOf(widget()) == nullptr) {
            return children;
        }
        std::stable_sort(children.begin(), children.end(),
                         [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        // Tops within half a text line of a line's first make one line.
        const int tolerance = widget()->fontMetrics().height() / 2;
        for (auto line = children.begin(); line != children.end();) {
            const int top = (*line)->y();
            auto end = std::find_if(line, children.end(),
                                    [&](QWidget* w) { return w->y() > top + tolerance; });
            std::stable_sort(line, end, [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
            line = end;
        }
        return children;
    }
};

// On a static that shows a value: the statics that are its label, top first. On such a label:
// the value it names, which is read with it, so the label is not read on its own.
constexpr const char* kValueLabelsProperty = "corvane.valueLabels";
constexpr const char* kLabelsValueProperty = "corvane.labelsValue";
// On a control that draws its own text: that text, which is its name.
constexpr const char* kShownTextProperty = "corvane.shownText";

// A static text reads as it shows, a value after its label: "Transmit Kbits: 18".
class StaticAccessible : public QAccessibleWidget {
public:
    explicit StaticAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) {
            return QAccessibleWidget::text(kind);
        }
        if (!widget()->accessibleName().isEmpty()) {
            return widget()->accessibleName();
        }
        const QVariant shown = widget()->property(kShownTextProperty);
        if (shown.isValid()) {
            return shown.toString();
        }
        QString name;
        for (const QVariant& label : widget()->property(kValueLabelsProperty).toList()) {
            if (const auto* text = qobject_cast<QLabel*>(label.value<QObject*>())) {
                name += OneLine(*text) + u' ';
            }
        }
        return name + OneLine(*static_cast<QLabel*>(widget()));
    }
    // The label of a control says so: it is not read again as the dialog's own text.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto relations = QAccessibleWidget::relations(match);
        QWidget* buddy = static_cast<QLabel*>(widget())->buddy();
        if ((match & QAccessible::Labelled) != 0 && buddy != nullptr) {
            relations.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        }
        return relations;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->property(kLabelsValueProperty).isValid()) {
            state.invisible = true;
        }
        return state;
    }

private:
    // A value is read as it is; a label's '&' marks its mnemonic.
    static QString OneLine(const QLabel& label) {
        return (label.buddy() != nullptr ? StripMnemonic(label.text()) : label.text()).simplified();
    }
};

// Tells screen readers a change the focus does not show: a hidden child of the window that
// appears as a notification of that text. Screen readers of this desktop read out a
// notification that appears wherever the focus is.
constexpr const char* kAnnouncerName = "corvane.announcer";
// On an announcer: the control whose changes it tells.
constexpr const char* kAnnouncesProperty = "corvane.announces";
// On an announcer: a text is waiting to be told.
constexpr const char* kPendingProperty = "corvane.pending";
// On a control: its text's changes are announced, after the label this holds.
constexpr const char* kAnnounceProperty = "corvane.announceAfter";

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(QWidget* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}
    // Of the program rather than of its window: a screen reader reads a notification after
    // the window it is in, and would read the whole window before each one.
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(qApp);
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? widget()->accessibleName() : QString();
    }
};

// On a bar that draws its own text: a meter, whose position changes are not announced.
constexpr const char* kMeterProperty = "corvane.meter";
// On a meter: the word it shows instead of a level, if any.
constexpr const char* kMeterWordProperty = "corvane.meterWord";

// A bar with its position as value; a meter that shows a word instead of a level ("Ad-Hoc")
// has no value but says the word after its name.
class BarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BarAccessible(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return Word().isEmpty() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || Word().isEmpty()) {
            return text;
        }
        return text.isEmpty() ? Word() : text + u' ' + Word();
    }
    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }
    QString Word() const { return widget()->property(kMeterWordProperty).toString(); }
};

// Passes every change on to the desktop's bridge but a meter's position: a meter's changes
// that matter are announced with its name (AnnounceValue).
void QuietMeters(QAccessibleEvent* event) {
    if (event->type() == QAccessible::ValueChanged && event->object() != nullptr &&
        event->object()->property(kMeterProperty).toBool()) {
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(QuietMeters);
}

QAccessibleInterface* CorvaneControls(const QString& className, QObject* object) {
    if (auto* label = qobject_cast<QLabel*>(object)) {
        return new StaticAccessible(label);
    }
    if (auto* bar = qobject_cast<QProgressBar*>(object)) {
        return new BarAccessible(bar);
    }
    if (object->objectName() == QLatin1String(kAnnouncerName)) {
        return new AnnouncerAccessible(static_cast<QWidget*>(object));
    }
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        return new ComboBoxWithValue(combo);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(object)) {
        return new RadioButtonAccessible(radio);
    }
    // Dialogs and pages are plain widgets; what they are is looked up when asked.
    if (className == QLatin1String("QWidget") &&
        object->metaObject() == &QWidget::staticMetaObject) {
        return new WindowAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// On a dialog with pages: the next page shown takes the focus.
constexpr const char* kFocusNextPageProperty = "corvane.focusNextPage";
// On a list without a label: it is named after its page.
constexpr const char* kNamedAfterPageProperty = "corvane.namedAfterPage";

// The first control of a page that Tab stops at; else the tab strip above the page.
QWidget* FirstStop(const WindowState* page) {
    for (const auto& control : page->controls) {
        QWidget* widget = control->widget;
        if (widget != nullptr && widget->isVisibleTo(page->widget) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            return widget;
        }
    }
    return page->parent == nullptr ? nullptr : TabBarOf(page->parent);
}

void FocusFirstStop(const WindowState* page) {
    if (QWidget* stop = FirstStop(page)) {
        stop->setFocus(Qt::TabFocusReason);
    }
}

// Turns the tab control by `step` among its enabled tabs, as the user's choice; the focus goes
// into the new page.
void TurnTab(QTabBar* bar, int step) {
    const int count = bar->count();
    if (!bar->isEnabled() || !bar->isVisible() || count < 2) {
        return;
    }
    int index = bar->currentIndex();
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (bar->isTabEnabled(index)) {
            bar->window()->setProperty(kFocusNextPageProperty, true);
            bar->setCurrentIndex(index);
            bar->window()->setProperty(kFocusNextPageProperty, QVariant());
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

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(CorvaneControls);
        QAccessible::installUpdateHandler(QuietMeters);
        return true;
    }();
    (void)installed;
}

void PrepareAccessibility(WindowState* dialog) {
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
            if (kind == ControlKind::ListView && dialog->control == nullptr &&
                !dialog->widget->isWindow()) {
                widget->setProperty(kNamedAfterPageProperty, true);
            }
            continue;
        }
        label->widget->setProperty(kIsLabelProperty, true);
        widget->setProperty(kLabelProperty, QVariant::fromValue<QObject*>(label->widget.data()));
        if (widget->focusPolicy() == Qt::NoFocus) {
            // A meter: read with its name wherever one reads, so its label is not read again.
            label->widget->setProperty(kLabelsValueProperty, QVariant::fromValue<QObject*>(widget));
        }
        NameAfter(widget, label);
        if (auto* chooser = qobject_cast<QComboBox*>(label->widget.data())) {
            QObject::connect(chooser, &QComboBox::currentTextChanged, widget,
                             [widget, label] { NameAfter(widget, label); });
        }
        if (auto* text = qobject_cast<QLabel*>(label->widget.data());
            text != nullptr && widget->focusPolicy() != Qt::NoFocus) {
            text->setBuddy(widget);  // Alt plus the label's mnemonic focuses the control
        }
    }
    // Statics that show values, with their labels: the static nearest to the left on the
    // value's line, and a static stacked on it beside the value (a title over "Kbits:").
    for (size_t i = 0; i < dialog->controls.size(); ++i) {
        WindowState* value = dialog->controls[i].get();
        if (value->widget == nullptr || value->control->kind != ControlKind::Static ||
            value->widget->property(kIsLabelProperty).toBool()) {
            continue;
        }
        const std::vector<WindowState*> labels = ValueLabels(*dialog, i);
        if (labels.empty()) {
            continue;
        }
        QVariantList list;
        for (WindowState* label : labels) {
            list.append(QVariant::fromValue<QObject*>(label->widget.data()));
            label->widget->setProperty(kLabelsValueProperty,
                                       QVariant::fromValue<QObject*>(value->widget.data()));
        }
        value->widget->setProperty(kValueLabelsProperty, list);
    }
    // Hints once all labels are known: a label is no hint.
    for (size_t i = 0; i < dialog->controls.size(); ++i) {
        WindowState* control = dialog->controls[i].get();
        if (control->widget == nullptr || control->control->kind != ControlKind::Edit) {
            continue;
        }
        if (const WindowState* hint = FindHint(*dialog, i)) {
            hint->widget->setProperty(kDescribesProperty,
                                      QVariant::fromValue<QObject*>(control->widget.data()));
            control->widget->setAccessibleDescription(StripMnemonic(ToQ(WidgetText(hint))));
        }
    }
}

void Announce(QWidget* near, const QString& text) {
    QWidget* window = near->window();
    if (text.isEmpty() || !window->isVisible()) {
        return;
    }
    // One for each control that announces: a screen reader reads the text when it gets to
    // the notification, after what another control announced at the same moment.
    QWidget* announcer = nullptr;
    for (QWidget* child : window->findChildren<QWidget*>(QLatin1String(kAnnouncerName),
                                                         Qt::FindDirectChildrenOnly)) {
        if (child->property(kAnnouncesProperty).value<QObject*>() == near) {
            announcer = child;
        }
    }
    if (announcer == nullptr) {
        announcer = new QWidget(window);
        announcer->setObjectName(QLatin1String(kAnnouncerName));
        announcer->setProperty(kAnnouncesProperty, QVariant::fromValue<QObject*>(near));
        announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
        announcer->setFocusPolicy(Qt::NoFocus);
        announcer->hide();
        // Gone with the control (a page's, when the page goes).
        QObject::connect(near, &QObject::destroyed, announcer, &QObject::deleteLater);
    }
    // Told once the change is done: after the events of what else changed with it (a list
    // refilled), which a screen reader flooded with them would drop it among. A later change
    // of the same control before then is told instead.
    const bool pending = announcer->property(kPendingProperty).toBool();
    announcer->setProperty(kPendingProperty, true);
    announcer->setAccessibleName(text);
    if (pending) {
        return;
    }
    QTimer::singleShot(0, announcer, [announcer] {
        announcer->setProperty(kPendingProperty, QVariant());
        if (testHooks.hearAnnouncement != nullptr) {
            testHooks.hearAnnouncement(FromQ(announcer->accessibleName()));
        }
        QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    });
}

void AccessibleLabelChanged(WindowState* control) {
    QWidget* label = control->widget;
    if (label != nullptr) {
        if (auto* value =
                qobject_cast<QWidget*>(label->property(kLabelsValueProperty).value<QObject*>())) {
            QAccessibleEvent renamed(value, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
    }
    if (label != nullptr && label->property(kAnnounceProperty).isValid()) {
        const auto* after =
            qobject_cast<QWidget*>(label->property(kAnnounceProperty).value<QObject*>());
        const WindowState* afterState = after == nullptr ? nullptr : StateOf(after);
        const QString text = StripMnemonic(ToQ(WidgetText(control)));
        Announce(label, afterState == nullptr
                            ? text
                            : StripMnemonic(ToQ(WidgetText(afterState))) + u' ' + text);
    }
    if (label != nullptr) {
        if (auto* described =
                qobject_cast<QWidget*>(label->property(kDescribesProperty).value<QObject*>())) {
            described->setAccessibleDescription(StripMnemonic(ToQ(WidgetText(control))));
        }
    }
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

void DialogShown(WindowState* dialog) {
    QWidget* widget = dialog->widget;
    if (widget == nullptr) {
        return;
    }
    if (!widget->isWindow()) {
        // A page: named after its tab, which is chosen once the page is made.
        QPointer<QWidget> page = widget;
        QTimer::singleShot(0, widget, [page] {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(page.data());
            const QString name = accessible->text(QAccessible::Name);
            for (QWidget* child : page->findChildren<QWidget*>()) {
                if (child->property(kNamedAfterPageProperty).toBool()) {
                    child->setAccessibleName(name);
                }
            }
        });
        if (widget->window()->property(kFocusNextPageProperty).toBool()) {
            widget->window()->setProperty(kFocusNextPageProperty, QVariant());
            FocusFirstStop(dialog);
        }
        return;
    }
    // A window opens with the focus in its page.
    for (const WindowState* page : dialog->childDialogs) {
        if (page->widget != nullptr && page->widget->isVisibleTo(widget)) {
            FocusFirstStop(page);
            return;
        }
    }
}

void DialogClosing(WindowState* dialog) {
    QWidget* widget = dialog->widget;
    QWidget* focus = QApplication::focusWidget();
    if (widget != nullptr && !widget->isWindow() && focus != nullptr &&
        widget->isAncestorOf(focus)) {
        widget->window()->setProperty(kFocusNextPageProperty, true);
    }
}

}  // namespace platform::detail

void platform::AnnounceChanges(CWnd& control) {
    detail::WindowState* state = detail::StateOf(&control);
    if (state == nullptr || state->widget == nullptr || state->parent == nullptr) {
        return;
    }
    const auto& controls = state->parent->controls;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].get() == state) {
            const detail::WindowState* label = detail::FindLabel(*state->parent, i);
            state->widget->setProperty(
                detail::kAnnounceProperty,
                QVariant::fromValue<QObject*>(label == nullptr ? nullptr : label->widget.data()));
        }
    }
}

void platform::SetMeterText(CWnd& meter, const std::string& text, bool isLevel) {
    QWidget* widget = detail::WidgetOf(&meter);
    if (widget == nullptr) {
        return;
    }
    widget->setProperty(detail::kMeterProperty, true);
    widget->setProperty(detail::kMeterWordProperty, isLevel ? QString() : detail::ToQ(text));
    SetAccessibleDescription(meter, text);
}

void platform::AnnounceValue(CWnd& control, const std::string& text) {
    QWidget* widget = detail::WidgetOf(&control);
    // Only for the user in this window: elsewhere it would interrupt what he does.
    if (widget == nullptr || !widget->isActiveWindow()) {
        return;
    }
    const QString name = widget->accessibleName();
    detail::Announce(widget, name.isEmpty() ? detail::ToQ(text) : name + u' ' + detail::ToQ(text));
}

void platform::SetShownText(CWnd& control, const std::string& text) {
    QWidget* widget = detail::WidgetOf(&control);
    const QString shown = detail::ToQ(text);
    if (widget == nullptr || widget->property(detail::kShownTextProperty).toString() == shown) {
        return;
    }
    widget->setProperty(detail::kShownTextProperty, shown);
    QAccessibleEvent renamed(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void platform::SetAccessibleDescription(CWnd& control, const std::string& text) {
    QWidget* widget = detail::WidgetOf(&control);
    const QString description = detail::ToQ(text);
    if (widget != nullptr && widget->accessibleDescription() != description) {
        widget->setAccessibleDescription(description);
    }
}
