#include "pages/site_survey_tab.h"

#include <algorithm>

#include "resources/dialog_templates.h"

CSiteSurveyTab::CSiteSurveyTab() : CTabPage(res::IDD_SITE_SURVEY_TAB) {}

void CSiteSurveyTab::SplitResults() {
    m_adHocResults.clear();
    m_infrastructureResults.clear();
    const int count = std::clamp(m_nSurveyCount, 0, kSurveyCapacity);
    for (int i = 0; i < count; ++i) {
        const SurveyEntry& entry = g_surveyEntries[size_t(i)];
        (entry.bssType == 0 ? m_adHocResults : m_infrastructureResults).push_back(entry);
    }
}
