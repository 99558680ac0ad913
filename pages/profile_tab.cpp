#include "pages/profile_tab.h"

#include "resources/dialog_templates.h"

CProfileTab::CProfileTab() : CTabPage(res::IDD_PROFILE_TAB) {}
