/*
 * Defines the keyboard manager's singleton, which its header declares extern.
 */
#include <QuenvarInputs/KeyboardDeviceManager.h>

QV_DEFINE_SINGLETON(qvInputs::KeyboardDeviceManager);
