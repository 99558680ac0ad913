#include "pages/site_survey_tab.h"
