#pragma once

// The shader panel's edits of one shader, each a request to the graphics thread whose reply brings the
// shader's description in step.
#include <qvEditor/resourcePanels/ShaderBindingMessages.h>
#include <qvEditor/resourcePanels/ShaderPassSlotValues.h>
#include <qvEditor/resourcePanels/ShaderSettingMessages.h>
#include <qvEditor/resourcePanels/ShaderSlotMessages.h>
