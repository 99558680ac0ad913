#pragma once

// For tests that need the Qt widget behind a window or a template control (QTest input,
// widget state that the Windows-style API does not show). Never for program code.
#include <QWidget>

#include "platform/wnd.h"

namespace platform::testing {

QWidget* WidgetOf(const CWnd& window);                      // null without a window
QWidget* ControlWidget(const CWnd& dialog, int controlId);  // null if there is none

}  // namespace platform::testing
