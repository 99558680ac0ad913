#pragma once

// For tests that need the Qt widget behind a window or a template control (QTest input,
// widget state that the Windows-style API does not show). Never for program code.
#include <QEvent>
#include <QWidget>

#include <map>
#include <vector>

#include "platform/wnd.h"

namespace platform::testing {

QWidget* WidgetOf(const CWnd& window);                      // null without a window
QWidget* ControlWidget(const CWnd& dialog, int controlId);  // null if there is none

// Counts the paint events of the widgets it watches while it lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const std::vector<QWidget*>& watched) {
        for (QWidget* widget : watched)
            widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    std::map<QObject*, int> paints;
};

}  // namespace platform::testing
