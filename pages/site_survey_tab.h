#pragma once

#include <vector>

#include "adapter/adapter.h"
#include "pages/tab_page.h"

class CSiteSurveyTab : public CTabPage {
public:
    CSiteSurveyTab();

    // Sorts the first m_nSurveyCount entries of g_surveyEntries into the ad hoc and the
    // infrastructure table, in survey order.
    void SplitResults();

    int m_nSurveyCount = 0;
    std::vector<SurveyEntry> m_adHocResults;
    std::vector<SurveyEntry> m_infrastructureResults;
};

extern CSiteSurveyTab g_siteSurveyTab;
