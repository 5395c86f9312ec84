#include "programinfo.h"

// The build passes the project's own values to this file alone, so a new
// version rebuilds nothing else.
QString ProgramVersion()
{
    return QStringLiteral(QUORVANE_VERSION);
}

QString ProgramDescription()
{
    return QStringLiteral(QUORVANE_DESCRIPTION);
}

QString ProgramCopyright()
{
    return QStringLiteral(QUORVANE_COPYRIGHT);
}
