/* The interface headers are plain C; compiling them as C also runs their layout checks. */
#include "wlandll/wlandll.h"
#include "wlandll/wlansim_control.h"

int WlanDllSurveyEntrySizeInC(void) {
    return (int)sizeof(WlanSurveyEntry);
}
