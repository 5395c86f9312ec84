#include "modifiedstate.h"

bool TModifiedState::Update(const SlotValues &controls, bool controlsFitBytes)
{
    // Values spelled otherwise ("5" and " 5") write the same record, so only
    // what the record would hold counts.
    Modified = Changed || (Shown && (!controlsFitBytes || !SameRecord(controls, *Shown)));
    return Modified;
}
