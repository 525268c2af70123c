/*
 * Defines the one shared instance behind the physically based materials' program tracker.
 */
#include <QuenvarCalverin/PbsProgramTracker.h>

QV_DEFINE_SINGLETON(qvCalverin::PbsProgramTracker);
