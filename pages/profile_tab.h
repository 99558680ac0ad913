#pragma once

#include "pages/tab_page.h"
#include "settings/profile_store.h"

// The page also carries the profile store, which works with or without the window.
class CProfileTab : public CTabPage, public CProfileStore {
public:
    CProfileTab();
};

extern CProfileTab g_profileTab;
