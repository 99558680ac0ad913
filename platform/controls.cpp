/*
 * Makes the Qt widgets behind the controls of a dialog template and carries out the control
 * classes' calls on them. CreateControlWidget builds a widget, ties it to its WindowState and
 * gives it the template's font; from then on what the user does comes back through NotifyFrom as a
 * notification code. The C... methods look their widget up through the CWnd and answer with a
 * fallback value when there is none of the right type. What Qt has no member for is kept on the
 * widget, in dynamic properties or in small subclasses. A shared proxy style and a shared event
 * filter hold sizes, drawing and fonts to the template against the desktop's theme.
 */
#include "platform/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QTableWidget>
#include <QValidator>

#include <algorithm>

#include "platform/accessibility.h"
#include "platform/internal.h"

namespace platform::detail {
namespace {

// Dynamic properties live on the widget and go with it. One that was never set reads as an empty
// text or 0, which the readers below take as "nothing set". This one holds the text of controls
// that show none, such as a list or a bitmap.
constexpr const char* kTextProperty = "corvane.text";
// The password character's code as an int, 0 for an edit that shows its text.
constexpr const char* kPasswordProperty = "corvane.passwordChar";
// How far StepIt moves a progress bar; MakeWidget starts it at 10.
constexpr const char* kStepProperty = "corvane.step";
// The extended style bits as last set, so that GetExtendedStyle can return them whole, also those
// that change nothing in the widget.
constexpr const char* kExStyleProperty = "corvane.exStyle";
// The most characters that can be typed into an edit, also the one inside a combo box; 0 or unset
// is no limit.
constexpr const char* kLimitProperty = "corvane.limit";

// The most characters a user can type; text the program sets is not cut, and a longer text
// can still be shortened. The edit's text has already changed when the validator runs, so
// the length before the change is kept here.
class LimitValidator : public QValidator {
public:
    // The edit is the validator's parent and deletes it, so edit_ needs no guard.
    explicit LimitValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {
        // QLineEdit emits textChanged after it has run the validator, so during validate this
        // still holds the length before the change.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { lastLength_ = text.size(); });
        // The edit may already hold text when its first limit is set, and no signal will tell of
        // that text.
        lastLength_ = edit->text().size();
    }
    // With a limit of 5 and 5 characters there, a sixth is refused. With 8 characters set by the
    // program, typing gives 9 and is refused, while deleting gives 7, which is over the limit but
    // shorter than before, and passes.
    State validate(QString& input, int& /*pos*/) const override {
        const int limit = edit_->property(kLimitProperty).toInt();
        return limit > 0 && input.size() > limit && input.size() > lastLength_ ? Invalid
                                                                               : Acceptable;
    }

private:
    QLineEdit* edit_;
    qsizetype lastLength_ = 0;
};

// The validator is installed with the first limit and stays. Later calls change just the property,
// which validate reads anew at each run, so a limit of 0 lets everything through again.
void SetLimit(QLineEdit* edit, int limit) {
    edit->setProperty(kLimitProperty, limit);
    if (edit->validator() == nullptr) {
        edit->setValidator(new LimitValidator(edit));
    }
}

// A widget gets its state only after MakeWidget has returned, so signals that fire while it is
// being built find no state here and reach no handler.
void NotifyFrom(QWidget* widget, UINT code) {
    if (WindowState* state = StateOf(widget)) {
        WindowState::Notify(state, code);
    }
}

// A radio button checks itself when clicked and unchecks the other radio buttons of its
// dialog; it is never unchecked by a click.
class RadioWidget : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // Qt calls this before it emits clicked, so a BN_CLICKED handler already finds the new choice
    // in place. Unchecking the others emits no clicked, hence one click sends one BN_CLICKED.
    void nextCheckState() override {
        setChecked(true);
        WindowState* state = StateOf(this);
        if (state == nullptr || state->parent == nullptr) {
            return;
        }
        for (const auto& sibling : state->parent->controls) {
            if (sibling.get() != state && sibling->control->kind == ControlKind::RadioButton &&
                sibling->widget != nullptr) {
                // The cast holds because MakeWidget makes a RadioWidget for this kind.
                static_cast<QAbstractButton*>(sibling->widget.data())->setChecked(false);
            }
        }
    }
};

// Adds to QComboBox what the dialogs ask for: word of the list opening and closing, and whether it
// is open now.
class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override {
        NotifyFrom(this, CBN_DROPDOWN);  // the handler may refill the list first
        // If the control has lost its state during the handler, the list stays shut and dropped_
        // stays false, so no CBN_CLOSEUP follows.
        if (StateOf(this) == nullptr) {
            return;
        }
        dropped_ = true;
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // hidePopup can also be called while no list is down; the flag pairs each CBN_CLOSEUP with
        // an opening. It is cleared before the handler runs, so GetDroppedState already answers
        // FALSE there.
        if (dropped_) {
            dropped_ = false;
            NotifyFrom(this, CBN_CLOSEUP);
        }
    }
    bool dropped() const { return dropped_; }

private:
    bool dropped_ = false;
};

// A table shown as a report list. It turns keys, clicks and loss of focus into NM_ codes and keeps
// the selection mark that CListCtrl reads and, when rows come and go, shifts.
class ListWidget : public QTableWidget {
public:
    explicit ListWidget(QWidget* parent) : QTableWidget(0, 0, parent) {
        connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
            const QModelIndexList rows = selectionModel()->selectedRows();
            // An emptied selection leaves the mark on the row chosen last.
            if (!rows.isEmpty()) {
                // The current row need not be selected: with rows 2 and 5 chosen, Ctrl+click on 5
                // leaves 5 current but unselected, and the mark becomes 2.
                mark = selectionModel()->isRowSelected(currentRow(), QModelIndex())
                           ? currentRow()
                           : rows.first().row();
            }
        });
    }
    // The row GetSelectionMark returns, -1 for none. Inserting and deleting rows must move it
    // along, as the selection signal does not report a mere shift of rows.
    int mark = -1;

protected:
    // The keyboard chooses as the mouse does: a row chosen with the keys is a click on it, and
    // Enter a double click.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // The Enter key of the number pad carries KeypadModifier, which is masked out here; with
        // Ctrl, Shift or Alt the key goes the usual way.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // An accepted key does not travel on to the parent, so the dialog does not act on the
            // same Enter.
            event->accept();
            NotifyFrom(this, NM_DBLCLK);
            return;
        }
        // Kept to compare with afterwards: a key that leaves the selection as it was, such as Up
        // on the first row, sends no NM_CLICK.
        const QModelIndexList before = selectionModel()->selectedRows();
        // The focus marks the first row current without choosing it: the first arrow key
        // chooses that row rather than the one after it.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && before.isEmpty() && currentRow() >= 0 &&
            event->modifiers() == Qt::NoModifier) {
            // Made current anew, so that the row is told as the focus moving to it.
            const QModelIndex row = currentIndex();
            // The index was copied first, as clearing the current one would lose it. Without the
            // clearing, setting the same index again would be no change of the current row.
            selectionModel()->clearCurrentIndex();
            selectionModel()->setCurrentIndex(
                row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            QTableWidget::keyPressEvent(event);
        }
        if (selectionModel()->selectedRows() != before) {
            NotifyFrom(this, NM_CLICK);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        // If the NM_DBLCLK handler opened a window that took the release of the button, the flag
        // is still set; cleared here, it cannot swallow the next click.
        afterDoubleClick_ = false;
        QTableWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QTableWidget::mouseReleaseEvent(event);
        // Qt sends a double click as press, release, double click, release. The first release has
        // sent NM_CLICK, so the second one sends nothing.
        if (afterDoubleClick_) {
            afterDoubleClick_ = false;  // one double click is NM_CLICK, NM_DBLCLK
            return;
        }
        if (event->button() == Qt::LeftButton) {
            NotifyFrom(this, NM_CLICK);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTableWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton) {
            // Set before the handler runs, because a handler with a message loop of its own may
            // let the release arrive while it is still busy.
            afterDoubleClick_ = true;
            NotifyFrom(this, NM_DBLCLK);
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        QTableWidget::focusOutEvent(event);
        NotifyFrom(this, NM_KILLFOCUS);
    }

private:
    bool afterDoubleClick_ = false;
};

// A group box as the desktop's dialogs draw it: the frame's top line half a text height
// below the control's top, the title on that line over the dialog colour. (The desktop
// style puts the title above the frame, which pushes the frame down into the controls.)
class GroupBoxWidget : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const QPalette& colours = palette();
        // A text height of 16 puts the top line at 8. Right and bottom are drawn in by one because
        // drawRect paints one pixel past a QRect's right and bottom edge.
        const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
        // Etched: a highlight line inside and below a shadow line.
        painter.setPen(colours.color(QPalette::Light));
        // In a control 100 pixels wide the light rectangle runs from column 1 to 99 and the dark
        // one from 0 to 98, so both stay inside the widget.
        painter.drawRect(frame.adjusted(1, 1, 0, 0));
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        if (title().isEmpty()) {
            return;
        }
        const int indent = metrics.averageCharWidth() + 2;
        // Four pixels more than the title needs: centred, it keeps two clear on each side, where
        // the fill below interrupts the frame line.
        const QRect text(indent, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(text, colours.color(QPalette::Window));
        painter.setPen(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::WindowText));
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, title());
    }
};

// ---- the templates' geometry and font -------------------------------------------------------
// A template fixes each control's rectangle and font; the desktop's style and platform theme
// choose only colours and drawing. Left alone, themes hand widgets fonts of their own (per
// class, and to popups, which inherit nothing) and styles pad tabs, combo boxes and their
// arrows to sizes the rectangles do not have.

constexpr int kTabPadding = 12;       // both sides of a tab's caption together
constexpr int kComboArrowWidth = 17;  // a combo box's button, as wide as a scroll bar
constexpr int kIndicatorSize = 13;    // a check box's box, a radio button's circle
constexpr int kIndicatorSpacing = 3;  // between the box or circle and the text
// The font a widget must keep. KeepFont stores it, and TemplateFontKeeper reads it back whenever
// something may have replaced the font.
constexpr const char* kFontProperty = "corvane.templateFont";

// A proxy over the application's style. Colours and shapes still come from that style; where a
// check box's box, a caption or a combo box's arrow goes is answered here. It takes effect on
// widgets it is set on with setStyle, not on the whole application.
class TemplateStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_TabBarTabHSpace:
                return kTabPadding;
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
                return kIndicatorSize;
            case PM_CheckBoxLabelSpacing:
            case PM_RadioButtonLabelSpacing:
                return kIndicatorSpacing;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        if (element == SE_TabBarTabText) {
            // Half of the padding on each side: a caption 40 wide has a tab of 52 from
            // tabSizeHint, and this gives the 40 back.
            return option->rect.adjusted(kTabPadding / 2, 0, -kTabPadding / 2, 0);
        }
        if (element == SE_CheckBoxIndicator || element == SE_RadioButtonIndicator) {
            const QRect all = option->rect;
            // Centred in height: in a control 17 high the box of 13 starts 2 below the top.
            return QRect(all.left(), all.top() + (all.height() - kIndicatorSize) / 2,
                         kIndicatorSize, kIndicatorSize);
        }
        if (element == SE_CheckBoxContents || element == SE_RadioButtonContents) {
            // The text starts 13 + 3 = 16 pixels from the left edge, whatever the style would
            // leave.
            return option->rect.adjusted(kIndicatorSize + kIndicatorSpacing, 0, 0, 0);
        }
        if (element == SE_LineEditContents && widget != nullptr &&
            qobject_cast<const QComboBox*>(widget->parentWidget()) != nullptr) {
            return option->rect;  // a combo box's edit field: the combo box draws the frame
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }
    // The style draws the tab; its caption is drawn here, in the tab bar's font and centred
    // in the tab's padding, as some styles draw it larger or with padding of their own.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button != nullptr && (element == CE_CheckBox || element == CE_RadioButton)) {
            DrawIndicatorButton(element == CE_CheckBox, *button, painter, widget);
            return;
        }
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        // Everything but tabs, check boxes and radio buttons is passed on unchanged.
        if (tab == nullptr || (element != CE_TabBarTab && element != CE_TabBarTabLabel)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionTab shape = *tab;
        // The style gets a copy without text, so it draws the shape but no caption of its own; the
        // caption further down comes from the unchanged option.
        shape.text.clear();
        QProxyStyle::drawControl(element, &shape, painter, widget);
        // A style may draw the label as a step of the whole tab. With the caption drawn for the
        // whole tab alone, it does not appear twice.
        if (element == CE_TabBarTab) {
            painter->save();
            if (widget != nullptr) {
                painter->setFont(widget->font());
            }
            drawItemText(painter, subElementRect(SE_TabBarTabText, tab, widget),
                         Qt::AlignCenter | Qt::TextShowMnemonic, tab->palette,
                         (tab->state & State_Enabled) != 0, tab->text, QPalette::WindowText);
            painter->restore();
        }
    }
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control == CC_ComboBox) {
            const QRect all = option->rect;
            // Half the width at most, so a very narrow box keeps some room for text: one 20 wide
            // gets an arrow of 10, not 17.
            const int arrow = std::min(kComboArrowWidth, all.width() / 2);
            switch (sub) {
                case SC_ComboBoxArrow:
                    // QRect's right is its last column: in a box of columns 0 to 99 the arrow
                    // takes 83 to 99.
                    return QRect(all.right() - arrow + 1, all.top(), arrow, all.height());
                case SC_ComboBoxEditField:
                    // In the same box the text gets columns 3 to 81, ending one short of the
                    // arrow; EditField may shorten it further.
                    return EditField(*option, all.adjusted(3, 2, -arrow - 1, -2), widget);
                case SC_ComboBoxFrame:
                case SC_ComboBoxListBoxPopup:
                    return all;
                default:
                    break;
            }
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // Drop-down lists always go to the style. An editable box goes there too if the style
        // really paints an arrow in the template's place.
        if (control != CC_ComboBox || combo == nullptr || !combo->editable ||
            DrawsEditableArrow(*combo, widget)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Some styles draw an edit field as low as the template's flat, with neither frame
        // nor arrow: it is drawn as a line edit, with the style's frame and arrow.
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(*combo);
        frame.lineWidth = pixelMetric(PM_DefaultFrameWidth, &frame, widget);
        // The frame goes first, as it also fills the field's background and would cover an arrow
        // drawn before it.
        drawPrimitive(PE_PanelLineEdit, &frame, painter, widget);
        QStyleOption arrow = *combo;
        arrow.rect =
            subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget).adjusted(2, 2, -3, -2);
        drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }

private:
    // Whether the style draws an edit field's arrow where the template puts it: the arrow's
    // place is not of one colour in the style's own picture of the box.
    bool DrawsEditableArrow(const QStyleOptionComboBox& option, const QWidget* widget) const {
        // A copy moved to the origin, without text or icon, so that differing pixels in the
        // arrow's place come from the style alone.
        QStyleOptionComboBox probe = option;
        probe.rect = QRect(QPoint(), option.rect.size());
        probe.currentText.clear();
        probe.currentIcon = QIcon();
        QImage image(probe.rect.size(), QImage::Format_ARGB32_Premultiplied);
        // Pixels the style leaves alone stay transparent and so compare as equal.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            // Drawn by the base style directly: going through this class's drawComplexControl
            // would lead back into this function without end.
            baseStyle()->drawComplexControl(CC_ComboBox, &probe, &painter, widget);
        }
        // Two pixels are left off at each side so that the box's frame does not pass for an arrow.
        // The intersection keeps the reads inside the image; if nothing is left, the loops do not
        // run and the answer is no.
        const QRect arrow = subControlRect(CC_ComboBox, &probe, SC_ComboBoxArrow, widget)
                                .adjusted(2, 2, -2, -2)
                                .intersected(image.rect());
        for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
            for (int x = arrow.left(); x <= arrow.right(); ++x) {
                if (image.pixel(x, y) != image.pixel(arrow.topLeft())) {
                    return true;
                }
            }
        }
        return false;
    }
    // A list's text is drawn clear of the style's own arrow, where the style draws it wider
    // than the template's, yet keeps room for the whole text where the box has it.
    QRect EditField(const QStyleOptionComplex& option, QRect field, const QWidget* widget) const {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(&option);
        // An editable box keeps the template's field; only a list's text can meet an arrow that
        // the style places for itself.
        if (combo == nullptr || combo->editable || widget == nullptr) {
            return field;
        }
        const QRect styleArrow =
            baseStyle()->subControlRect(CC_ComboBox, &option, SC_ComboBoxArrow, widget);
        // The style's arrow begins right of the field, so nothing overlaps.
        if (!styleArrow.isValid() || styleArrow.left() > field.right()) {
            return field;
        }
        const int text = widget->fontMetrics().horizontalAdvance(combo->currentText) + 1;
        // With a field of 3 to 81 and the style's arrow from 75, a text 60 wide gives max(73, 63),
        // so the field ends at 73. A text 75 wide gives max(73, 78): the field ends at 78 and the
        // whole text is shown, though it reaches under the arrow.
        const int clear = std::max(styleArrow.left() - 2, field.left() + text - 1);
        // The field can shrink but not grow: a text too wide for the box still ends where the
        // template's field does.
        field.setRight(std::min(field.right(), clear));
        return field;
    }

    // The style draws the box or circle; where it goes and where the text goes is the
    // template's, as styles place both with margins of their own.
    void DrawIndicatorButton(bool checkBox, const QStyleOptionButton& button, QPainter* painter,
                             const QWidget* widget) const {
        QStyleOptionButton indicator = button;
        const QRect box = subElementRect(checkBox ? SE_CheckBoxIndicator : SE_RadioButtonIndicator,
                                         &button, widget);
        // A style that draws its box much larger rounds its corners for that size: at the
        // template's size a box would turn into a circle. It is drawn at its own size, scaled.
        const int own = baseStyle()->pixelMetric(
            checkBox ? PM_IndicatorWidth : PM_ExclusiveIndicatorWidth, &button, widget);
        painter->save();
        // A difference of up to two pixels is ignored and the style draws straight into the box.
        // Above that, a style whose box is 20 wide draws 20 by 20 at the origin, scaled by 13/20
        // to fill the template's 13.
        if (own > kIndicatorSize + 2) {
            painter->translate(box.topLeft());
            painter->scale(qreal(box.width()) / own, qreal(box.height()) / own);
            indicator.rect = QRect(0, 0, own, own);
        } else {
            indicator.rect = box;
        }
        drawPrimitive(checkBox ? PE_IndicatorCheckBox : PE_IndicatorRadioButton, &indicator,
                      painter, widget);
        // Undoes the scaling before the text is drawn, which must keep its full size.
        painter->restore();
        const QRect contents = subElementRect(
            checkBox ? SE_CheckBoxContents : SE_RadioButtonContents, &button, widget);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        drawItemText(painter, contents, flags, button.palette, (button.state & State_Enabled) != 0,
                     button.text, QPalette::WindowText);
        // The focus rectangle goes round the text rather than the control, one pixel wider on each
        // side and cut at the button's edges.
        if ((button.state & State_HasFocus) != 0) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(button);
            focus.rect = painter->fontMetrics()
                             .boundingRect(contents, flags, button.text)
                             .adjusted(-1, 0, 1, 0)
                             .intersected(button.rect);
            drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

// One for all controls, over the application's style, gone with the application.
QStyle* TemplateStyleInstance() {
    // The QPointer turns null when the application deletes its child, so a later application gets
    // a new style instead of a dangling one.
    static QPointer<TemplateStyle> style;
    if (style == nullptr) {
        style = new TemplateStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// Sets the font on a widget and all its descendants. An equal font that is merely inherited is set
// as well, since WA_SetFont marks it as the widget's own. Where both already hold nothing is set,
// so the repeated calls from TemplateFontKeeper cause no needless font changes.
void SetTemplateFont(QWidget* widget, const QFont& font) {
    if (widget->font() != font || !widget->testAttribute(Qt::WA_SetFont)) {
        widget->setFont(font);
    }
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (child->font() != font || !child->testAttribute(Qt::WA_SetFont)) {
            child->setFont(font);
        }
    }
}

// Sets the font again after a style's polish or a theme's change, and on children a control
// creates later (a combo box's popup).
class TemplateFontKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Polish || type == QEvent::ChildAdded ||
            type == QEvent::ApplicationFontChange || type == QEvent::StyleChange) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const QVariant font = watched->property(kFontProperty);
            // A combo box's edit field is watched too but carries no font property: its font comes
            // with the combo box's, and only its margins are dealt with below.
            if (widget != nullptr && font.isValid()) {
                SetTemplateFont(widget, font.value<QFont>());
            }
            // Some styles pad a combo box's edit field on polish, scrolling its text away.
            if (auto* edit = qobject_cast<QLineEdit*>(watched);
                edit != nullptr && qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr) {
                edit->setTextMargins(QMargins());
            }
        }
        // The event is only observed; the widget still handles it.
        return false;
    }
};

}  // namespace

// Gives a control the template's font and keeps it. One event filter serves all widgets, with the
// font stored on each. A combo box must already be editable at this call, or its edit field does
// not exist yet and is not watched.
void KeepFont(QWidget* widget, const QFont& templateFont) {
    static QPointer<TemplateFontKeeper> keeper;
    if (keeper == nullptr) {
        keeper = new TemplateFontKeeper(QCoreApplication::instance());
    }
    QFont font = templateFont;
    font.setResolveMask(QFont::AllPropertiesResolved);  // nothing of a theme's font shows through
    widget->setProperty(kFontProperty, font);
    SetTemplateFont(widget, font);
    widget->installEventFilter(keeper);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The list drops down in a window of its own, which inherits no font.
        QWidget* popup = combo->view()->window();
        popup->setProperty(kFontProperty, font);
        SetTemplateFont(popup, font);
        popup->installEventFilter(keeper);
        // Watched for its margins, which some styles set at polish.
        if (QLineEdit* edit = combo->lineEdit()) {
            edit->installEventFilter(keeper);
        }
    }
}

namespace {

// Tabs as wide as their caption in the template font and one padding: all of them fit the
// tab control, whatever the style would pad them to.
class TemplateTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(tabText(index)) + kTabPadding, metrics.height() + 8};
    }
    // The same as the full size, so the bar does not squeeze tabs when room is short.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

// Tab captions over a frame; pages are separate windows placed over the frame.
class TabControlWidget : public QWidget {
public:
    // The bar is a child widget with the template's style. Base line, stretching, scroll buttons
    // and shortened captions are switched off, so each tab keeps just the size TemplateTabBar
    // gives it.
    explicit TabControlWidget(QWidget* parent) : QWidget(parent), bar(new TemplateTabBar(this)) {
        bar->setStyle(TemplateStyleInstance());
        bar->setDrawBase(false);
        bar->setExpanding(false);
        bar->setUsesScrollButtons(false);
        bar->setElideMode(Qt::ElideNone);
        connect(bar, &QTabBar::currentChanged, this, [this] {
            // currentChanged also fires when the program inserts, removes or turns tabs; the flag
            // lets only the user's choice through.
            if (!programmatic) {
                NotifyFrom(this, TCN_SELCHANGE);
            }
        });
    }
    QTabBar* bar;
    // Set through Quietly for as long as the program itself changes the tabs.
    bool programmatic = false;

protected:
    void resizeEvent(QResizeEvent*) override {
        // The bar spans the control's width at its own height, and is placed anew at each resize
        // because no layout does it.
        bar->setGeometry(0, 0, width(), bar->sizeHint().height());
    }
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        // The frame starts two pixels above the bar's lower edge, so tabs and frame meet without a
        // gap.
        frame.rect = rect().adjusted(0, bar->sizeHint().height() - 2, 0, 0);
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    }
};

// Program changes to a tab control or a list send no notification.
struct Quietly {
    // The flag is false afterwards whatever it was before, so a second Quietly inside the first
    // would end the silence early. The tab control must exist and outlive it.
    explicit Quietly(TabControlWidget* tab) : tab_(tab) { tab_->programmatic = true; }
    ~Quietly() { tab_->programmatic = false; }
    TabControlWidget* tab_;
};

Qt::Alignment StaticAlignment(unsigned style) {
    Qt::Alignment alignment = (style & kAlignCenter) != 0  ? Qt::AlignHCenter
                              : (style & kAlignRight) != 0 ? Qt::AlignRight
                                                           : Qt::AlignLeft;
    return alignment | ((style & kVCenter) != 0 ? Qt::AlignVCenter : Qt::AlignTop);
}

// Makes the widget for a template entry and connects its signals, with the widget itself as
// context, so that the connections end with it. Where Qt has a signal for user actions alone
// (activated, textEdited), that one is used, and setChecked does not emit clicked. An edit's
// textChanged is the exception: EN_CHANGE is also sent for text the program sets.
QWidget* MakeWidget(const ControlTemplate& tpl, QWidget* parent) {
    const QString text = ToQ(std::string(tpl.text));
    switch (tpl.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(false);  // the dialog decides what Enter does
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [button] { NotifyFrom(button, BN_CLICKED); });
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, parent);
            box->setStyle(TemplateStyleInstance());
            QObject::connect(box, &QAbstractButton::clicked, box,
                             [box] { NotifyFrom(box, BN_CLICKED); });
            return box;
        }
        case ControlKind::RadioButton: {
            auto* radio = new RadioWidget(text, parent);
            radio->setStyle(TemplateStyleInstance());
            // Qt's own exclusive grouping refuses to uncheck the checked button, which would stop
            // both RadioWidget's unchecking of the others and SetCheck(BST_UNCHECKED).
            radio->setAutoExclusive(false);
            QObject::connect(radio, &QAbstractButton::clicked, radio,
                             [radio] { NotifyFrom(radio, BN_CLICKED); });
            return radio;
        }
        case ControlKind::GroupBox: {
            auto* group = new GroupBoxWidget(text, parent);
            // The box covers the area it frames, so the mouse has to pass through it to reach what
            // lies beneath.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            return group;
        }
        case ControlKind::Static: {
            auto* label = new QLabel(text, parent);
            // Otherwise QLabel guesses the format, and a text that looks like markup would be
            // shown as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(StaticAlignment(tpl.style));
            label->setWordWrap((tpl.style & kWordWrap) != 0);
            if ((tpl.style & kBorder) != 0) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            }
            return label;
        }
        case ControlKind::BitmapStatic: {
            auto* label = new QLabel(parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // The text names a picture in the resources: "#130" loads ":/bitmaps/130.png". Without
            // the '#' the label stays empty.
            if (text.startsWith('#')) {
                label->setPixmap(QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(text.mid(1))));
            }
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            edit->setReadOnly((tpl.style & kReadOnly) != 0);
            edit->setProperty(kPasswordProperty, 0);
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [edit] { NotifyFrom(edit, EN_CHANGE); });
            return edit;
        }
        case ControlKind::DropDownList:
        case ControlKind::DropDownCombo: {
            auto* combo = new ComboWidget(parent);
            if (tpl.kind == ControlKind::DropDownCombo) {
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->setCompleter(nullptr);  // no inline completion while typing
                // When its edit field loses focus or takes Enter, QComboBox selects the entry
                // whose text was typed and reports it as activated: a choice the user never
                // made from the list. Only the list (and its keys) may select.
                QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
                QObject::disconnect(combo->lineEdit(), &QLineEdit::returnPressed, combo, nullptr);
                QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                                 [combo] { NotifyFrom(combo, CBN_EDITCHANGE); });
            }
            // The template's height counts the dropped list, at 8 units a line: 80 shows up to 10
            // entries at once. A height under 8 still shows one.
            combo->setMaxVisibleItems(std::max(1, tpl.cy / 8));
            combo->setStyle(TemplateStyleInstance());
            combo->setMinimumSize(0, 0);
            if (combo->lineEdit() != nullptr) {
                combo->lineEdit()->setStyle(TemplateStyleInstance());
            }
            // activated comes from the user's choice, also when the same entry is chosen again,
            // and not from setCurrentIndex; so SetCurSel sends no CBN_SELCHANGE.
            QObject::connect(combo, &QComboBox::activated, combo,
                             [combo] { NotifyFrom(combo, CBN_SELCHANGE); });
            return combo;
        }
        case ControlKind::ListView: {
            auto* list = new ListWidget(parent);
            list->verticalHeader()->hide();
            list->setEditTriggers(QAbstractItemView::NoEditTriggers);
            list->setSelectionBehavior(QAbstractItemView::SelectRows);
            list->setSelectionMode((tpl.style & kSingleSelect) != 0
                                       ? QAbstractItemView::SingleSelection
                                       : QAbstractItemView::ExtendedSelection);
            list->setShowGrid(false);
            list->setWordWrap(false);
            list->horizontalHeader()->setSectionsClickable((tpl.style & kNoSortHeader) == 0);
            list->horizontalHeader()->setHighlightSections(false);
            list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
            list->setProperty(kExStyleProperty, 0u);
            return list;
        }
        case ControlKind::TabControl:
            return new TabControlWidget(parent);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            // Range 0 to 100, position 0 and step 10 hold until the program sets others. The value
            // is set at once because a new QProgressBar starts below its minimum.
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setProperty(kStepProperty, 10);
            return bar;
        }
        case ControlKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setRange(0, 100);
            slider->setPageStep(20);
            if ((tpl.style & kTicksTop) != 0) {
                slider->setTickPosition(QSlider::TicksAbove);
            }
            return slider;
        }
    }
    // A kind the switch does not know still gets a window, with no behaviour of its own.
    return new QWidget(parent);
}

// The widget as a T, or null when the control has no widget or one of another type, so callers
// need a single check.
template <typename T>
T* As(const CWnd* wnd) {
    return qobject_cast<T*>(WidgetOf(wnd));
}

// Changes a combo box's items without selecting one, as the list of a Windows combo box
// does; a combo box's edit field keeps its text.
template <typename Change>
void KeepingSelection(QComboBox* combo, Change change) {
    // Saved before the change: inserting may move the current index and rewrite the edit field's
    // text.
    const int current = combo->currentIndex();
    const QString text = combo->isEditable() ? combo->lineEdit()->text() : QString();
    change();
    // QComboBox makes the first item put into an empty box current; that is undone. A selection
    // that was there needs no care, as it moves along with its item.
    if (current == -1 && combo->currentIndex() != -1) {
        combo->setCurrentIndex(-1);
    }
    // Set again only if it differs, since setText moves the cursor to the end.
    if (combo->isEditable() && combo->lineEdit()->text() != text) {
        combo->lineEdit()->setText(text);
    }
}

}  // namespace

// The order counts: the state is set first so that events and signals find it, and the font comes
// after MakeWidget because a combo box's edit field must exist by then. A control without a dialog
// above it keeps the style's font.
QWidget* CreateControlWidget(const ControlTemplate& tpl, QWidget* parent, WindowState* state) {
    QWidget* widget = MakeWidget(tpl, parent);
    SetState(widget, state);
    widget->installEventFilter(WindowEventFilter());
    if (state != nullptr && state->parent != nullptr && state->parent->dialog != nullptr) {
        KeepFont(widget, TemplateFont(*state->parent->dialog));
    }
    if ((tpl.style & kDisabled) != 0) {
        widget->setEnabled(false);
    }
    if ((tpl.style & kHidden) != 0) {
        // A child hidden explicitly stays hidden when its dialog is shown.
        widget->hide();
    }
    if (tpl.kind == ControlKind::Edit && (tpl.style & kPassword) != 0) {
        auto* edit = static_cast<QLineEdit*>(widget);
        // Stored along with the echo mode so that GetPasswordChar returns '*'; the 42 in the style
        // sheet is the same character's code.
        edit->setProperty(kPasswordProperty, int('*'));
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    return widget;
}

// The control class that fits each kind. All buttons, also check boxes and group boxes, share
// CButton, both kinds of static share CStatic and both kinds of combo box share CComboBox.
std::unique_ptr<CWnd> CreateDefaultObject(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox:
            return std::make_unique<CButton>();
        case ControlKind::Static:
        case ControlKind::BitmapStatic:
            return std::make_unique<CStatic>();
        case ControlKind::Edit:
            return std::make_unique<CEdit>();
        case ControlKind::DropDownList:
        case ControlKind::DropDownCombo:
            return std::make_unique<CComboBox>();
        case ControlKind::ListView:
            return std::make_unique<CListCtrl>();
        case ControlKind::TabControl:
            return std::make_unique<CTabCtrl>();
        case ControlKind::ProgressBar:
            return std::make_unique<CProgressCtrl>();
        case ControlKind::Slider:
            return std::make_unique<CSliderCtrl>();
    }
    return std::make_unique<CWnd>();
}

void SetWidgetText(WindowState* state, const std::string& text) {
    QWidget* widget = state->widget;
    const QString qtext = ToQ(text);
    if (widget == nullptr) {
        return;
    }
    // The pages set their value fields on every refresh: an unchanged text renames nothing.
    bool changed = true;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        changed = button->text() != qtext;
        button->setText(qtext);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        changed = group->title() != qtext;
        group->setTitle(qtext);
    } else if (auto* label = qobject_cast<QLabel*>(widget);
               label != nullptr && state->control->kind == ControlKind::Static) {
        // Only a text static gets here. A bitmap static is a QLabel as well, but setting its text
        // would replace the picture, so it falls through to the property.
        changed = label->text() != qtext;
        label->setText(qtext);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // From here on changed stays true: edits, combo boxes and controls that show no text
        // report a change at every call.
        edit->setText(qtext);  // EN_CHANGE, when the text changes
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A drop-down list ignores the text, as its text is that of the selected entry.
        if (combo->isEditable()) {
            combo->lineEdit()->setText(qtext);
        }
    } else {
        widget->setProperty(kTextProperty, qtext);
    }
    if (changed) {
        AccessibleLabelChanged(state);
    }
}

// Reads from the same places SetWidgetText writes to, except that a drop-down list answers with
// its selected entry's text. Without a widget the text is empty.
std::string WidgetText(const WindowState* state) {
    QWidget* widget = state->widget;
    if (widget == nullptr) {
        return {};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return FromQ(button->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return FromQ(group->title());
    }
    if (auto* label = qobject_cast<QLabel*>(widget);
        label != nullptr && state->control->kind == ControlKind::Static) {
        return FromQ(label->text());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return FromQ(edit->text());
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return FromQ(combo->isEditable() ? combo->lineEdit()->text() : combo->currentText());
    }
    return FromQ(widget->property(kTextProperty).toString());
}

}  // namespace platform::detail

using platform::detail::As;
using platform::detail::FromQ;
using platform::detail::ToQ;
using platform::detail::WidgetOf;

// ---- CButton ------------------------------------------------------------------------------

int CButton::GetCheck() const {
    auto* button = As<QAbstractButton>(this);
    // A push button is not checkable and always reads as BST_UNCHECKED.
    return button != nullptr && button->isCheckable() && button->isChecked() ? BST_CHECKED
                                                                             : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (auto* button = As<QAbstractButton>(this); button != nullptr && button->isCheckable()) {
        // Any value but BST_CHECKED unchecks. No BN_CLICKED is sent, and a radio button checked
        // this way leaves the others as they are: only a click goes through RadioWidget's
        // unchecking, so the caller has to uncheck them.
        button->setChecked(check == BST_CHECKED);
    }
}

// ---- CEdit --------------------------------------------------------------------------------

void CEdit::SetLimitText(UINT maxChars) {
    if (auto* edit = As<QLineEdit>(this)) {
        platform::detail::SetLimit(edit, static_cast<int>(maxChars));
    }
}

UINT CEdit::GetLimitText() const {
    auto* edit = As<QLineEdit>(this);
    return edit == nullptr ? 0 : edit->property(platform::detail::kLimitProperty).toUInt();
}

void CEdit::SetPasswordChar(char ch) {
    auto* edit = As<QLineEdit>(this);
    if (edit == nullptr) {
        return;
    }
    edit->setProperty(platform::detail::kPasswordProperty, static_cast<int>(ch));
    // 0 shows the text plainly and drops the style sheet that chose the character.
    if (ch == 0) {
        edit->setEchoMode(QLineEdit::Normal);
        edit->setStyleSheet(QString());
    } else {
        // Password mode alone would show the style's own character; the style sheet sets the
        // wanted one by its code. The cast to unsigned char keeps that code positive where char is
        // signed: -73 becomes 183.
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                .arg(static_cast<int>(static_cast<unsigned char>(ch))));
    }
}

void CEdit::SetReadOnly(BOOL readOnly) {
    if (auto* edit = As<QLineEdit>(this)) {
        edit->setReadOnly(readOnly != FALSE);
    }
}

void CEdit::GetRect(LPRECT rect) const {
    auto* edit = As<QLineEdit>(this);
    if (rect == nullptr) {
        return;
    }
    *rect = RECT{};
    if (edit == nullptr) {
        // Without an edit the caller gets an empty rectangle, not an untouched one.
        return;
    }
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    // The line edit keeps a small margin each side of the text, and room for the cursor.
    constexpr int kInnerMargins = 2;
    // RECT's right and bottom lie one past the last pixel. Contents of columns 1 to 98 become 3 to
    // 95 after the margins, so left is 3 and right is 96.
    const QRect text = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(edit->textMargins())
                           .adjusted(kInnerMargins, 0, -kInnerMargins - 1, 0);
    *rect = RECT{text.left(), text.top(), text.right() + 1, text.bottom() + 1};
}

char CEdit::GetPasswordChar() const {
    auto* edit = As<QLineEdit>(this);
    return edit == nullptr
               ? '\0'
               : static_cast<char>(edit->property(platform::detail::kPasswordProperty).toInt());
}

void CEdit::OnChar(UINT /*ch*/, UINT /*repeatCount*/, UINT /*flags*/) {
    // Records that the character reached the base class. An override that keeps a character to
    // itself does not call this, and the flag stays as it was.
    platform::detail::WndData::Of(*this).baseHandlerRan = true;
}

// ---- CComboBox ------------------------------------------------------------------------------

int CComboBox::AddString(const char* text) {
    auto* combo = As<QComboBox>(this);
    platform::detail::WindowState* state = platform::detail::StateOf(this);
    if (combo == nullptr) {
        return CB_ERR;
    }
    const QString item = ToQ(text);
    int index = combo->count();
    // Without kSort the entry goes to the end. With it, it goes before the first entry that sorts
    // after it, case ignored: "banana" between "apple" and "Cherry" gets index 1. Equal entries
    // stay in the order they were added.
    if ((state->control->style & platform::kSort) != 0) {
        index = 0;
        while (index < combo->count() &&
               QString::compare(combo->itemText(index), item, Qt::CaseInsensitive) <= 0) {
            ++index;
        }
    }
    platform::detail::KeepingSelection(combo, [&] { combo->insertItem(index, item); });
    return index;
}

// A negative index appends, and one past the end is refused, while the count itself is accepted.
// The place is the caller's choice even in a box with kSort, so a later AddString may find the
// entries out of order.
int CComboBox::InsertString(int index, const char* text) {
    auto* combo = As<QComboBox>(this);
    if (combo == nullptr || index > combo->count()) {
        return CB_ERR;
    }
    const int at = index < 0 ? combo->count() : index;
    platform::detail::KeepingSelection(combo, [&] { combo->insertItem(at, ToQ(text)); });
    return at;
}

void CComboBox::ResetContent() {
    if (auto* combo = As<QComboBox>(this)) {
        combo->clear();
        // The edit field's text is not an item, so it is cleared on its own.
        if (combo->isEditable()) {
            combo->lineEdit()->clear();
        }
    }
}

int CComboBox::GetCount() const {
    auto* combo = As<QComboBox>(this);
    return combo == nullptr ? CB_ERR : combo->count();
}

int CComboBox::GetCurSel() const {
    auto* combo = As<QComboBox>(this);
    return combo == nullptr ? CB_ERR : combo->currentIndex();
}

int CComboBox::SetCurSel(int index) {
    auto* combo = As<QComboBox>(this);
    if (combo == nullptr) {
        return CB_ERR;
    }
    // An index out of range, -1 included, clears the selection and the edit field. The CB_ERR then
    // returned is also the answer to a deliberate -1.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) {
            combo->lineEdit()->clear();
        }
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    if (combo->isEditable()) {
        // When the index is already current, setCurrentIndex does nothing and a text typed by the
        // user would remain; this puts the entry's text back.
        combo->lineEdit()->setText(combo->itemText(index));
    }
    return index;
}

// Returns the length of the converted text in chars, not counting an end mark. On failure the
// caller's text is left alone.
int CComboBox::GetLBText(int index, std::string& text) const {
    auto* combo = As<QComboBox>(this);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return CB_ERR;
    }
    text = FromQ(combo->itemText(index));
    return static_cast<int>(text.size());
}

int CComboBox::FindStringExact(int startAfter, const char* text) const {
    auto* combo = As<QComboBox>(this);
    if (combo == nullptr) {
        return CB_ERR;
    }
    const QString wanted = ToQ(text);
    const int count = combo->count();
    for (int step = 1; step <= count; ++step) {
        // The search starts after startAfter, wraps round and ends with startAfter itself: with 4
        // entries and 2 it visits 3, 0, 1, 2; with -1 it visits 0 to 3. In an empty box the loop
        // does not run, so there is no division by 0.
        const int index = ((startAfter < 0 ? -1 : startAfter) + step) % count;
        if (QString::compare(combo->itemText(index), wanted, Qt::CaseInsensitive) == 0) {
            return index;
        }
    }
    return CB_ERR;
}

BOOL CComboBox::LimitText(int maxChars) {
    auto* combo = As<QComboBox>(this);
    // A drop-down list has nothing to type into, hence FALSE.
    if (combo == nullptr || !combo->isEditable()) {
        return FALSE;
    }
    platform::detail::SetLimit(combo->lineEdit(), maxChars);
    return TRUE;
}

BOOL CComboBox::GetDroppedState() const {
    auto* combo = dynamic_cast<platform::detail::ComboWidget*>(WidgetOf(this));
    return combo != nullptr && combo->dropped();
}

// ---- CListCtrl ------------------------------------------------------------------------------

namespace {
// ListWidget has no Q_OBJECT, so qobject_cast cannot tell it from QTableWidget; dynamic_cast can.
platform::detail::ListWidget* ListOf(const CWnd* wnd) {
    return dynamic_cast<platform::detail::ListWidget*>(WidgetOf(wnd));
}
}  // namespace

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
    auto* list = ListOf(this);
    if (list == nullptr || column < 0) {
        return -1;
    }
    // A column past the end is appended, and the index returned is where it really went.
    const int at = std::min(column, list->columnCount());
    list->insertColumn(at);
    auto* header = new QTableWidgetItem(ToQ(heading));
    header->setTextAlignment((format == LVCFMT_RIGHT    ? Qt::AlignRight
                              : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                        : Qt::AlignLeft) |
                             Qt::AlignVCenter);
    list->setHorizontalHeaderItem(at, header);
    // A negative width asks for one that fits the heading, with 12 pixels to spare.
    list->setColumnWidth(
        at, width >= 0 ? width : list->fontMetrics().horizontalAdvance(header->text()) + 12);
    return at;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    auto* list = ListOf(this);
    if (list == nullptr || column < 0 || column >= list->columnCount() || width < 0) {
        return FALSE;
    }
    list->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const {
    auto* list = ListOf(this);
    return list == nullptr || column < 0 || column >= list->columnCount()
               ? 0
               : list->columnWidth(column);
}

int CListCtrl::InsertItem(int item, const char* text) {
    auto* list = ListOf(this);
    if (list == nullptr || item < 0) {
        return -1;
    }
    const int at = std::min(item, list->rowCount());
    list->insertRow(at);
    // The mark stays with its row: a mark of 3 becomes 4 when a row is inserted at 3 or above it.
    if (list->mark >= at) {
        ++list->mark;
    }
    // A column has to exist by now, or SetItemText finds no cell to write to.
    SetItemText(at, 0, text);
    return at;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
    auto* list = ListOf(this);
    if (list == nullptr || item < 0 || item >= list->rowCount() || subItem < 0 ||
        subItem >= list->columnCount()) {
        return FALSE;
    }
    auto* cell = list->item(item, subItem);
    // Cells are made when first written, selectable but not editable; GetItemText reads one never
    // written as an empty text.
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        list->setItem(item, subItem, cell);
    }
    cell->setText(ToQ(text));
    return TRUE;
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
    auto* list = ListOf(this);
    QTableWidgetItem* cell = list == nullptr ? nullptr : list->item(item, subItem);
    return cell == nullptr ? std::string() : FromQ(cell->text());
}

BOOL CListCtrl::DeleteItem(int item) {
    auto* list = ListOf(this);
    if (list == nullptr || item < 0 || item >= list->rowCount()) {
        return FALSE;
    }
    // Read before the row goes, because removing a selected row can change the selection, and that
    // handler writes the mark.
    const int mark = list->mark;
    list->removeRow(item);
    // With a mark of 5, deleting row 2 gives 4, deleting row 5 gives -1 and deleting row 7 leaves
    // 5.
    list->mark = mark == item ? -1 : mark > item ? mark - 1 : mark;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    auto* list = ListOf(this);
    if (list == nullptr) {
        return FALSE;
    }
    list->setRowCount(0);
    // Set after the rows are gone, so that a change of selection on the way cannot leave a mark
    // behind.
    list->mark = -1;
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    auto* list = ListOf(this);
    return list == nullptr ? 0 : list->rowCount();
}

int CListCtrl::GetSelectionMark() const {
    auto* list = ListOf(this);
    return list == nullptr ? -1 : list->mark;
}

DWORD CListCtrl::GetExtendedStyle() const {
    auto* list = ListOf(this);
    return list == nullptr ? 0 : list->property(platform::detail::kExStyleProperty).toUInt();
}

// Replaces all the bits rather than adding to them, and returns the former ones. Of the bits,
// LVS_EX_GRIDLINES is the one acted on here.
DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    auto* list = ListOf(this);
    if (list == nullptr) {
        return 0;
    }
    const DWORD previous = GetExtendedStyle();
    list->setProperty(platform::detail::kExStyleProperty, style);
    list->setShowGrid((style & LVS_EX_GRIDLINES) != 0);
    return previous;
}

// ---- CTabCtrl -------------------------------------------------------------------------------

namespace {
platform::detail::TabControlWidget* TabOf(const CWnd* wnd) {
    return dynamic_cast<platform::detail::TabControlWidget*>(WidgetOf(wnd));
}
}  // namespace

LONG CTabCtrl::InsertItem(int item, const char* text) {
    auto* tab = TabOf(this);
    if (tab == nullptr || item < 0) {
        return -1;
    }
    // The first tab put into an empty bar becomes the current one, which would otherwise look like
    // the user's choice.
    platform::detail::Quietly quietly(tab);
    return tab->bar->insertTab(std::min(item, tab->bar->count()), ToQ(text));
}

BOOL CTabCtrl::DeleteAllItems() {
    auto* tab = TabOf(this);
    if (tab == nullptr) {
        return FALSE;
    }
    // Removing the current tab makes another one current; none of these changes is reported.
    platform::detail::Quietly quietly(tab);
    while (tab->bar->count() > 0) {
        tab->bar->removeTab(tab->bar->count() - 1);
    }
    return TRUE;
}

int CTabCtrl::GetItemCount() const {
    auto* tab = TabOf(this);
    return tab == nullptr ? 0 : tab->bar->count();
}

int CTabCtrl::GetCurSel() const {
    auto* tab = TabOf(this);
    return tab == nullptr ? -1 : tab->bar->currentIndex();
}

// Returns the tab that was current, or -1 when nothing was done. As no TCN_SELCHANGE follows, what
// depends on the chosen tab is left to the caller.
int CTabCtrl::SetCurSel(int item) {
    auto* tab = TabOf(this);
    if (tab == nullptr || item < 0 || item >= tab->bar->count()) {
        return -1;
    }
    const int previous = tab->bar->currentIndex();
    platform::detail::Quietly quietly(tab);
    tab->bar->setCurrentIndex(item);
    return previous;
}

// ---- CProgressCtrl --------------------------------------------------------------------------

void CProgressCtrl::SetRange(short lower, short upper) {
    SetRange32(lower, upper);
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    if (auto* bar = As<QProgressBar>(this)) {
        // Read first, because QProgressBar resets a value that falls outside its new range. The
        // position moves to the nearest end instead: 80 in a new range of 0 to 50 becomes 50. The
        // min and max are there because std::clamp needs its bounds in order.
        const int pos = bar->value();
        bar->setRange(lower, upper);
        bar->setValue(std::clamp(pos, std::min(lower, upper), std::max(lower, upper)));
    }
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    auto* bar = As<QProgressBar>(this);
    lower = bar == nullptr ? 0 : bar->minimum();
    upper = bar == nullptr ? 0 : bar->maximum();
}

int CProgressCtrl::SetPos(int pos) {
    auto* bar = As<QProgressBar>(this);
    if (bar == nullptr) {
        return 0;
    }
    const int previous = bar->value();
    // A position outside the range stops at its end: 130 in 0 to 100 is shown as 100, and setting
    // 130 again then counts as unchanged.
    const int value = std::clamp(pos, bar->minimum(), bar->maximum());
    if (value == previous) {
        return previous;  // the same picture: a poll that changes nothing costs no paint
    }
    if (!bar->updatesEnabled()) {
        bar->setValue(value);  // SetRedraw(FALSE): painted when redrawing is back on
        return previous;
    }
    // Exactly one paint, now: the bar's own repaint would come on top of it, or not at all.
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);
    bar->repaint();
    return previous;
}

int CProgressCtrl::GetPos() const {
    auto* bar = As<QProgressBar>(this);
    return bar == nullptr ? 0 : bar->value();
}

// The step is only stored, with no check of its sign or size, and the former one is returned.
int CProgressCtrl::SetStep(int step) {
    auto* bar = As<QProgressBar>(this);
    if (bar == nullptr) {
        return 0;
    }
    const int previous = bar->property(platform::detail::kStepProperty).toInt();
    bar->setProperty(platform::detail::kStepProperty, step);
    return previous;
}

int CProgressCtrl::StepIt() {
    auto* bar = As<QProgressBar>(this);
    if (bar == nullptr) {
        return 0;
    }
    const int lower = bar->minimum(), upper = bar->maximum();
    int next = bar->value() + bar->property(platform::detail::kStepProperty).toInt();
    // Past the end it starts over, keeping the rest: in 0 to 100, 95 and a step of 10 give 105 and
    // then 5; in 20 to 70, 65 gives 75 and then 25. Landing on the upper end does not wrap. The
    // second condition avoids a division by 0 in an empty range.
    if (next > upper && upper > lower) {
        next = lower + (next - lower) % (upper - lower);
    }
    // SetPos limits what is left, such as a negative step that goes below the lower end, and
    // returns the position before the step.
    return SetPos(next);
}

// ---- CSliderCtrl ------------------------------------------------------------------------------

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
    if (auto* slider = As<QSlider>(this)) {
        slider->setRange(minimum, maximum);
        if (redraw) {
            slider->update();
        }
    }
}

void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
    minimum = GetRangeMin();
    maximum = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const {
    auto* slider = As<QSlider>(this);
    return slider == nullptr ? 0 : slider->minimum();
}

int CSliderCtrl::GetRangeMax() const {
    auto* slider = As<QSlider>(this);
    return slider == nullptr ? 0 : slider->maximum();
}

void CSliderCtrl::SetPos(int pos) {
    if (auto* slider = As<QSlider>(this)) {
        // QSlider limits the value to its range itself, so set the range before the position.
        slider->setValue(pos);
    }
}

int CSliderCtrl::GetPos() const {
    auto* slider = As<QSlider>(this);
    return slider == nullptr ? 0 : slider->value();
}

void CSliderCtrl::SetTicFreq(int frequency) {
    if (auto* slider = As<QSlider>(this)) {
        // The marks show only on a slider whose template has kTicksTop; on others just the
        // interval is kept.
        slider->setTickInterval(frequency);
    }
}

// How far an arrow key moves the slider; returns the former size.
int CSliderCtrl::SetLineSize(int size) {
    auto* slider = As<QSlider>(this);
    if (slider == nullptr) {
        return 0;
    }
    const int previous = slider->singleStep();
    slider->setSingleStep(size);
    return previous;
}
