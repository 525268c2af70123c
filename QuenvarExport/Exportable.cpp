#include <QuenvarExport/Exportable.h>

namespace qvExport
{
    // Out of line so that the interface's type information lives in this library only.
    Exportable::~Exportable() = default;
}
