#include "studio/shell/StartupChecks.h"

#include "studio/model/StudioState.h"

void CheckWindowsVersion(StudioState& /*state*/)
{
    // The versions the program refuses and the component it checks for exist
    // only on older Windows systems; on this platform there is nothing to refuse.
}
