/*
 * Defines the mouse manager's singleton, which its header declares extern.
 */
#include <QuenvarInputs/MouseDeviceManager.h>

QV_DEFINE_SINGLETON(qvInputs::MouseDeviceManager);
